#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {

Dos::Dos(Machine& m) : m_(m) {}
Dos::~Dos() = default;

void Dos::Interrupt21(Regs& r) { r.Fail(1); }  // invalid function

}  // namespace pc
