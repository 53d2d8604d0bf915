// Register records and far addresses of the virtual PC.
#pragma once
#include <cstdint>

namespace pc {

// The record handed to the software-interrupt call. Every field carries a 16-bit register;
// values are taken modulo 65536 on the way in and come back as 0..65535.
struct InterruptRegisters {
  int ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0;
};

// The extended record: DS and ES follow. A segment of -1 keeps the current segment register.
struct InterruptRegistersEx {
  int ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, flags = 0;
  int ds = -1, es = -1;
};

// The full register set a BIOS or DOS service sees.
struct Regs {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, bp = 0, si = 0, di = 0, ds = 0, es = 0, flags = 0;

  uint8_t ah() const { return ax >> 8; }
  uint8_t al() const { return ax & 0xFF; }
  uint8_t bh() const { return bx >> 8; }
  uint8_t bl() const { return bx & 0xFF; }
  uint8_t ch() const { return cx >> 8; }
  uint8_t cl() const { return cx & 0xFF; }
  uint8_t dh() const { return dx >> 8; }
  uint8_t dl() const { return dx & 0xFF; }
  void set_ah(uint8_t v) { ax = uint16_t((ax & 0x00FF) | (v << 8)); }
  void set_al(uint8_t v) { ax = uint16_t((ax & 0xFF00) | v); }
  void set_bh(uint8_t v) { bx = uint16_t((bx & 0x00FF) | (v << 8)); }
  void set_bl(uint8_t v) { bx = uint16_t((bx & 0xFF00) | v); }
  void set_ch(uint8_t v) { cx = uint16_t((cx & 0x00FF) | (v << 8)); }
  void set_cl(uint8_t v) { cx = uint16_t((cx & 0xFF00) | v); }
  void set_dh(uint8_t v) { dx = uint16_t((dx & 0x00FF) | (v << 8)); }
  void set_dl(uint8_t v) { dx = uint16_t((dx & 0xFF00) | v); }

  static constexpr uint16_t kCarry = 0x0001;
  static constexpr uint16_t kZero = 0x0040;
  bool carry() const { return flags & kCarry; }
  void set_carry(bool on) { flags = on ? (flags | kCarry) : (flags & ~kCarry); }
  bool zero() const { return flags & kZero; }
  void set_zero(bool on) { flags = on ? (flags | kZero) : (flags & ~kZero); }
  // DOS's way of failing: carry set, the error code in AX.
  void Fail(uint16_t code) { set_carry(true); ax = code; }
  void Ok() { set_carry(false); }
};

struct FarPtr {
  uint16_t seg = 0;
  uint16_t off = 0;
  uint32_t linear() const { return (uint32_t(seg) * 16 + off) & 0xFFFFF; }
};

}  // namespace pc
