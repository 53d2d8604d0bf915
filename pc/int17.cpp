#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

Printers::Printers(Machine& m) : m_(m) {}
Printers::~Printers() = default;

void Printers::Interrupt17(Regs& r) { r.set_ah(0x01); }  // time-out: no printer yet
void Printers::Interrupt05(Regs&) {}
void Printers::SelectAltPrintScreen() {}
bool Printers::PortIn(uint16_t, uint8_t&) { return false; }
bool Printers::PortOut(uint16_t, uint8_t) { return false; }

}  // namespace pc
