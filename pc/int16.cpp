// INT 16h, the keyboard BIOS: the register interface of the keyboard buffer in keyboard.cpp.
#include "pc/keyboard.h"

#include "pc/bda.h"
#include "pc/idle.h"
#include "pc/memory.h"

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
        wait_.Activity();
      } else {
        r.set_zero(true);
        wait_.IdlePoll();
      }
      break;
    }
    case 0x02:
    case 0x12:
      wait_.IdlePoll();  // a read of the flags is a poll, as a program's PEEK of them is
      r.set_al(memory_.Get8(bda::kSegment, bda::kKbdFlags));
      break;
    case 0x05:
      r.set_al(PushWord(r.cx) ? 0 : 1);
      break;
    default: break;
  }
}

}  // namespace pc
