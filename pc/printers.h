// The parallel adapters (378h, 278h, 3BCh) and their host sinks, INT 17h and the print screen.
#pragma once
#include <cstdint>

#include "pc/types.h"

namespace pc {

class Machine;

class Printers {
 public:
  explicit Printers(Machine& m);
  ~Printers();
  void Interrupt17(Regs& r);
  void Interrupt05(Regs& r);
  // INT 10h AH = 12h BL = 20h: the alternate print-screen routine.
  void SelectAltPrintScreen();
  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);

 private:
  Machine& m_;
};

}  // namespace pc
