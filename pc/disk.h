// The hard disk BIOS, INT 13h, for drive 80h: the drive parameters (08h) and the seek (0Ch).
// The drive has one cylinder past the last the BIOS reports: its landing zone.
#pragma once
#include <optional>

#include "pc/types.h"

namespace pc {

struct DiskConfig;
class StateStore;

class Disk {
 public:
  // The heads' last place is kept in `state`.
  Disk(const DiskConfig& config, StateStore& state);
  ~Disk();
  void Interrupt13(Regs& r);

  struct Position {
    int cylinder = 0, head = 0, sector = 0;
  };
  // Where the last seek of any program left the heads; nullopt before the first.
  std::optional<Position> last_seek() const;

  // Tests: the farthest cylinder a seek reaches (the landing zone unless set).
  void set_seek_limit(int cylinder) { seek_limit_ = cylinder; }

  static constexpr int kMaxCylinder = 1023;  // what the 10-bit cylinder field carries

 private:
  StateStore& state_;
  bool present_;
  int last_cylinder_ = 0, last_head_ = 0, last_sector_ = 0;  // as the BIOS reports them
  std::optional<Position> seek_;
  std::optional<int> seek_limit_;

  void SeekTo(const Position& p);  // written through, so the next program finds the heads there
};

}  // namespace pc
