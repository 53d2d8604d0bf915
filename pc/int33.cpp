// INT 33h, the mouse driver: the register interface of the mouse in mouse.cpp.
#include "pc/mouse.h"

#include "pc/clock.h"
#include "pc/idle.h"
#include "pc/video.h"

namespace pc {

void Mouse::Interrupt33(Regs& r) {
  MouseCallRecord rec{r.ax, r.bx, r.cx, r.dx, 0, 0, 0, 0};
  if (!installed_) {
    // No driver: the vector points at an IRET, so every register comes back as it went in,
    // and a program that reads buttons from BX sees none only if it passed none. Report
    // "no button" explicitly for the position call, as a harmless stub does.
    if (r.ax == 3 || r.ax == 5 || r.ax == 6) r.bx = 0;
    if (r.ax == 0) r.ax = 0;
  } else {
    switch (r.ax) {
      case 0x0000:  // reset: the pointer hidden, in the middle of the screen
        r.ax = 0xFFFF;
        r.bx = 2;
        show_count_ = -1;
        x_ = 39 * 8;
        y_ = (video_.rows() / 2) * 8;
        for (int i = 0; i < 3; ++i) press_count_[i] = release_count_[i] = 0;
        video_.Touch();
        break;
      case 0x0001:
        if (show_count_ < 0) ++show_count_;
        video_.Touch();
        break;
      case 0x0002:
        --show_count_;
        video_.Touch();
        break;
      case 0x0003: {
        ApplyPending();
        r.bx = uint16_t(buttons_);
        r.cx = uint16_t(x_);
        r.dx = uint16_t(y_);
        for (int b = 0; b < 3; ++b) {
          if (press_unseen_[b]) press_seen_at_[b] = clock_.SteadyMicros();
          press_unseen_[b] = release_unseen_[b] = false;
        }
        // What this call let go of takes effect at once; while nothing can, the program waits
        // as it polls, so that a held-back release comes in its time.
        const size_t waiting = pending_.size();
        ApplyPending();
        if (pending_.size() == waiting) wait_.IdlePoll();
        ApplyPending();
        break;
      }
      case 0x0005:
      case 0x0006: {
        // Press (5) or release (6) count of one button, and where it last happened; reading
        // the count clears it.
        ApplyPending();
        const bool presses = r.ax == 0x0005;
        int b = r.bx < 3 ? r.bx : 0;
        int& count = presses ? press_count_[b] : release_count_[b];
        r.ax = uint16_t(buttons_);
        r.bx = uint16_t(count);
        r.cx = uint16_t(presses ? press_x_[b] : release_x_[b]);
        r.dx = uint16_t(presses ? press_y_[b] : release_y_[b]);
        count = 0;
        if (r.bx == 0) wait_.IdlePoll();
        break;
      }
      default: break;
    }
  }
  rec.rax = r.ax, rec.rbx = r.bx, rec.rcx = r.cx, rec.rdx = r.dx;
  if (log_.size() < 100000) log_.push_back(rec);
}

}  // namespace pc
