#include "pc/disk.h"
#include "pc/machine.h"

namespace pc {

Disk::Disk(Machine& m) : m_(m) {}
Disk::~Disk() = default;

void Disk::Interrupt13(Regs& r) {
  r.set_ah(0x01);
  r.set_carry(true);
}

}  // namespace pc
