// INT 2Fh, function group 01h: the register interface of the resident print spooler in spooler.cpp.
#include "pc/machine.h"
#include "pc/spooler.h"

namespace pc {

void Spooler::Interrupt2F(Regs& r) {
  if (r.ah() != 0x01) return;  // another program's multiplex number
  if (!resident_) {
    // Nobody answers: the installation check reads "not installed", anything else fails.
    if (r.al() != 0x00) r.Fail(0x01);
    return;
  }
  Memory& mem = m_.memory();
  uint16_t err = 0;
  switch (r.al()) {
    case 0x00:
      r.set_al(0xFF);
      r.Ok();
      return;
    case 0x01: {
      // The submit packet: level 0, then a far pointer to the name.
      uint8_t level = mem.Get8(r.ds, r.dx);
      uint16_t off = mem.Get16(r.ds, uint16_t(r.dx + 1));
      uint16_t seg = mem.Get16(r.ds, uint16_t(r.dx + 3));
      err = level != 0 ? 0x01 : Submit(mem.ReadUntil(seg, off, '\0', 128));
      break;
    }
    case 0x02: err = Remove(mem.ReadUntil(r.ds, r.dx, '\0', 128)); break;
    case 0x03: err = Commit({}, frozen_, 0); break;
    case 0x04:
      // A freeze that could not be kept would let the queue print on in the next program.
      if ((err = Commit(queue_, true, offset_))) break;
      r.dx = uint16_t(std::min(errors_, 0xFFFF));
      r.ds = kImageSegment;
      r.si = 0;
      r.Ok();
      return;
    case 0x05: err = Commit(queue_, false, offset_); break;
    default: r.Fail(0x01); return;
  }
  // A change the machine state could not take is refused: nothing is kept that a later
  // program would not find.
  if (err) {
    r.Fail(err);
    return;
  }
  r.Ok();
}

}  // namespace pc
