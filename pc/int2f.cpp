#include "pc/machine.h"
#include "pc/spooler.h"

namespace pc {

Spooler::Spooler(Machine& m) : m_(m) {}
Spooler::~Spooler() = default;

void Spooler::Interrupt2F(Regs&) {}
void Spooler::Background() {}

}  // namespace pc
