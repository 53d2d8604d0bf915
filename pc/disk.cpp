#include "pc/disk.h"

#include <algorithm>
#include <sstream>

#include "pc/config.h"
#include "pc/state.h"

namespace pc {

namespace {
constexpr const char* kState = "disk";
}  // namespace

Disk::Disk(const DiskConfig& d, StateStore& state) : state_(state) {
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
  auto s = state_.Read(kState);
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

void Disk::SeekTo(const Position& p) {
  seek_ = p;
  std::ostringstream out;
  out << p.cylinder << ' ' << p.head << ' ' << p.sector << '\n';
  state_.Write(kState, out.str());
}

}  // namespace pc
