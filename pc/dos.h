// DOS: INT 21h, the drive mapping, the runtime's file channels and program starts.
#pragma once
#include "pc/types.h"

namespace pc {

class Machine;

class Dos {
 public:
  explicit Dos(Machine& m);
  ~Dos();
  void Interrupt21(Regs& r);

 private:
  Machine& m_;
};

}  // namespace pc
