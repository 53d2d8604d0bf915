// The mouse driver (INT 33h functions 0, 1, 2, 3, 5, 6) and the mouse hardware it reads.
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

#include "pc/types.h"

namespace pc {

class Clock;
class Video;
class WaitPolicy;

struct MouseCallRecord {
  uint16_t ax, bx, cx, dx;       // as called
  uint16_t rax, rbx, rcx, rdx;   // as returned
};

class Mouse {
 public:
  // How long a press whose release came with it stays down after a position call first saw
  // it: about as long as a short click of a hand.
  static constexpr int64_t kShortestClickMicros = 100000;

  Mouse(Clock& clock, Video& video, WaitPolicy& wait, bool installed);

  bool installed() const { return installed_; }

  // Hardware events from a front end, in text cells (1-based) and buttons 0 left, 1 right, 2 middle.
  void MoveTo(int column, int row);
  void Press(int button);
  void Release(int button);

  // What the front end draws: the pointer's cell (0-based) while the driver shows it.
  bool pointer_visible() const { return installed_ && show_count_ == 0; }
  int pointer_col() const { return x_ / 8; }
  int pointer_row() const { return y_ / 8; }
  int buttons() const { return buttons_; }

  void Interrupt33(Regs& r);
  // When a release held back for a short click's time is due, in the clock's own time
  // (Clock::SteadyMicros), so that a waiting machine wakes for it; -1 for none.
  int64_t WakeAt() const;
  const std::vector<MouseCallRecord>& log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  void ApplyPending();
  bool PressStillShown(int button);
  bool Waiting(int button) const;
  void ApplyPress(int button);
  void ApplyRelease(int button);

  Clock& clock_;
  Video& video_;
  WaitPolicy& wait_;
  bool installed_;
  int show_count_ = -1;  // 0 = shown; never above 0
  // Pixels. The driver resets itself when it loads: the pointer starts in the middle.
  int x_ = 39 * 8, y_ = 12 * 8;
  int buttons_ = 0;
  int press_count_[3] = {}, release_count_[3] = {};
  int press_x_[3] = {}, press_y_[3] = {}, release_x_[3] = {}, release_y_[3] = {};
  // A release waits here until a function 3 call has seen the press it ends and the press has
  // lasted a short click; a press that comes after a waiting release of its button waits
  // behind it, until a function 3 call has seen that release too.
  struct Pending {
    int button;
    bool press;
  };
  bool press_unseen_[3] = {};
  int64_t press_seen_at_[3] = {};  // the clock's microseconds at the first call that saw it
  bool release_unseen_[3] = {};
  std::deque<Pending> pending_;
  std::vector<MouseCallRecord> log_;
};

}  // namespace pc
