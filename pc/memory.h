// The 1 MiB real-mode address space. Every address wraps inside it, so nothing the suite
// computes can reach host memory.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

class Memory {
 public:
  static constexpr uint32_t kSize = 0x100000;
  static constexpr uint32_t kMask = kSize - 1;

  Memory() { bytes_.fill(0); }

  static uint32_t Linear(uint16_t seg, uint16_t off) { return (uint32_t(seg) * 16 + off) & kMask; }

  uint8_t Read8(uint32_t linear) const { return bytes_[linear & kMask]; }
  void Write8(uint32_t linear, uint8_t v) { bytes_[linear & kMask] = v; }
  uint16_t Read16(uint32_t linear) const { return uint16_t(Read8(linear) | (Read8(linear + 1) << 8)); }
  void Write16(uint32_t linear, uint16_t v) {
    Write8(linear, uint8_t(v));
    Write8(linear + 1, uint8_t(v >> 8));
  }
  uint32_t Read32(uint32_t linear) const { return Read16(linear) | (uint32_t(Read16(linear + 2)) << 16); }
  void Write32(uint32_t linear, uint32_t v) {
    Write16(linear, uint16_t(v));
    Write16(linear + 2, uint16_t(v >> 16));
  }

  // Segment:offset forms. The offset wraps inside its segment as on the 8086.
  uint8_t Get8(uint16_t seg, uint16_t off) const { return Read8(Linear(seg, off)); }
  void Set8(uint16_t seg, uint16_t off, uint8_t v) { Write8(Linear(seg, off), v); }
  uint16_t Get16(uint16_t seg, uint16_t off) const {
    return uint16_t(Get8(seg, off) | (Get8(seg, uint16_t(off + 1)) << 8));
  }
  void Set16(uint16_t seg, uint16_t off, uint16_t v) {
    Set8(seg, off, uint8_t(v));
    Set8(seg, uint16_t(off + 1), uint8_t(v >> 8));
  }

  // Bytes from seg:off, the offset wrapping inside the segment.
  std::string ReadBytes(uint16_t seg, uint16_t off, size_t n) const;
  void WriteBytes(uint16_t seg, uint16_t off, std::string_view bytes);
  // A text ending at the first byte `terminator` (not included), at most `limit` bytes.
  std::string ReadUntil(uint16_t seg, uint16_t off, char terminator, size_t limit = 65536) const;

 private:
  std::array<uint8_t, kSize> bytes_;
};

}  // namespace pc
