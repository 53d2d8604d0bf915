// INT 16h, the keyboard BIOS: the register interface of the keyboard buffer in keyboard.cpp.
#include "pc/keyboard.h"

#include "pc/bda.h"
#include "pc/machine.h"

namespace pc {

void Keyboard::Interrupt16(Regs& r) {
  switch (r.ah()) {
    case 0x00:
    case 0x10:
      r.ax = WaitWord();
      break;
    case 0x01:
    case 0x11: {
      auto w = PeekWord();
      if (w) {
        r.ax = *w;
        r.set_zero(false);
        m_.wait().Activity();
      } else {
        r.set_zero(true);
        m_.wait().IdlePoll();
      }
      break;
    }
    case 0x02:
    case 0x12:
      r.set_al(m_.Peek(bda::kSegment, bda::kKbdFlags));
      break;
    case 0x05:
      r.set_al(PushWord(r.cx) ? 0 : 1);
      break;
    default: break;
  }
}

}  // namespace pc
