// The hard disk BIOS, INT 13h, for drive 80h.
#pragma once
#include "pc/types.h"

namespace pc {

class Machine;

class Disk {
 public:
  explicit Disk(Machine& m);
  ~Disk();
  void Interrupt13(Regs& r);

 private:
  Machine& m_;
};

}  // namespace pc
