// INT 17h, the printer BIOS: the register interface of the printers in printers.cpp. DX names
// LPT1 to LPT4, the entries of the BIOS printer table at 0040h:0008h.
#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

void Printers::Interrupt17(Regs& r) {
  ParallelPort* p = AdapterOf(r.dx > 3 ? -1 : r.dx);
  if (!p) {
    // As the BIOS does, a missing printer returns at once with AH as it came: a status query
    // then reads 02h, which no caller takes for ready. A byte to print times out.
    if (r.ah() == 0x00) r.set_ah(BiosPrint(r.dx > 3 ? -1 : r.dx, r.al()));
    return;
  }
  switch (r.ah()) {
    case 0x00: r.set_ah(BiosPrint(r.dx, r.al())); break;
    case 0x01: r.set_ah(p->Initialize()); break;
    case 0x02: r.set_ah(p->Status()); break;
    default: break;
  }
}

}  // namespace pc
