// INT 13h, the hard disk BIOS: the register interface of the drive in disk.cpp.
#include "pc/disk.h"


namespace pc {

namespace {
constexpr uint8_t kFixedDisk = 0x80;
constexpr uint8_t kBadCommand = 0x01;
constexpr uint8_t kSeekFailed = 0x40;
}  // namespace

void Disk::Interrupt13(Regs& r) {
  auto fail = [&](uint8_t status) {
    r.set_ah(status);
    r.set_carry(true);
  };
  if (!present_ || r.dl() != kFixedDisk) return fail(kBadCommand);
  switch (r.ah()) {
    case 0x08:
      r.set_ch(uint8_t(last_cylinder_));
      r.set_cl(uint8_t(((last_cylinder_ >> 8) << 6) | last_sector_));
      r.set_dh(uint8_t(last_head_));
      r.set_dl(1);  // drives on the controller
      r.set_ah(0);
      r.set_carry(false);
      break;
    case 0x0C: {
      int cylinder = r.ch() | ((r.cl() & 0xC0) << 2);
      // The landing zone, one cylinder past the last reported, is as far as the heads go.
      if (cylinder > seek_limit_.value_or(last_cylinder_ + 1)) return fail(kSeekFailed);
      SeekTo(Position{cylinder, r.dh(), r.cl() & 0x3F});
      r.set_ah(0);
      r.set_carry(false);
      break;
    }
    default: fail(kBadCommand); break;
  }
}

}  // namespace pc
