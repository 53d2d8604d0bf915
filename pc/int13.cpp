#include <algorithm>
#include <sstream>

#include "pc/disk.h"
#include "pc/machine.h"

namespace pc {

namespace {
constexpr const char* kState = "disk";
constexpr uint8_t kFixedDisk = 0x80;
constexpr uint8_t kBadCommand = 0x01;
constexpr uint8_t kSeekFailed = 0x40;
}  // namespace

Disk::Disk(Machine& m) : m_(m) {
  const DiskConfig& d = m.config().disk;
  present_ = d.present && d.cylinders >= 1 && d.heads >= 1 && d.sectors >= 1;
  if (present_) {
    // A BIOS can report no more than its register fields carry.
    last_cylinder_ = std::min(d.cylinders - 1, kMaxCylinder);
    last_head_ = std::min(d.heads - 1, 255);
    last_sector_ = std::min(d.sectors, 63);
  }
}

Disk::~Disk() = default;

std::optional<Disk::Position> Disk::last_seek() const {
  if (seek_) return seek_;
  auto s = m_.state().Read(kState);
  if (!s) return std::nullopt;
  // What the register fields of a seek can carry; a record claiming more is no seek.
  std::istringstream in(*s);
  std::string c, h, sec;
  if (!(in >> c >> h >> sec)) return std::nullopt;
  auto cyl = StateNumber(c, 0, kMaxCylinder), head = StateNumber(h, 0, 255),
       sector = StateNumber(sec, 0, 63);
  if (!cyl || !head || !sector) return std::nullopt;
  return Position{int(*cyl), int(*head), int(*sector)};
}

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
      seek_ = Position{cylinder, r.dh(), r.cl() & 0x3F};
      std::ostringstream out;
      out << seek_->cylinder << ' ' << seek_->head << ' ' << seek_->sector << '\n';
      m_.state().Write(kState, out.str());
      r.set_ah(0);
      r.set_carry(false);
      break;
    }
    default: fail(kBadCommand); break;
  }
}

}  // namespace pc
