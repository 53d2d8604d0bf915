// The resident print spooler on the multiplex interrupt 2Fh, AH = 01h.
#pragma once
#include "pc/types.h"

namespace pc {

class Machine;

class Spooler {
 public:
  explicit Spooler(Machine& m);
  ~Spooler();
  void Interrupt2F(Regs& r);
  // Called as the machine's time goes on: prints queued files at a printer's pace.
  void Background();

 private:
  Machine& m_;
};

}  // namespace pc
