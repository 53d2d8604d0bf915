#include "pc/mouse.h"

#include "pc/clock.h"
#include "pc/idle.h"
#include "pc/video.h"

namespace pc {

Mouse::Mouse(Clock& clock, Video& video, WaitPolicy& wait, bool installed)
    : clock_(clock), video_(video), wait_(wait), installed_(installed) {}

void Mouse::MoveTo(int column, int row) {
  if (column < 1) column = 1;
  if (column > 80) column = 80;
  if (row < 1) row = 1;
  if (row > 50) row = 50;
  x_ = (column - 1) * 8;
  y_ = (row - 1) * 8;
  wait_.Activity();
  video_.Touch();
}

bool Mouse::Waiting(int button) const {
  for (const Pending& p : pending_)
    if (p.button == button) return true;
  return false;
}

void Mouse::Press(int button) {
  if (button < 0 || button > 2) return;
  ApplyPending();
  // A second click before the program looked: its press waits for the first one's release.
  if (Waiting(button)) {
    pending_.push_back({button, true});
    return;
  }
  ApplyPress(button);
}

void Mouse::Release(int button) {
  if (button < 0 || button > 2) return;
  if (press_unseen_[button] || Waiting(button)) {
    // The press has not been seen by a position call yet: hold the release back, so that a
    // program that polls the buttons sees every click, and sees it held for a while.
    pending_.push_back({button, false});
    return;
  }
  ApplyRelease(button);
}

void Mouse::ApplyPress(int button) {
  if (buttons_ & (1 << button)) return;
  buttons_ |= 1 << button;
  ++press_count_[button];
  press_x_[button] = x_;
  press_y_[button] = y_;
  press_unseen_[button] = true;
  wait_.Activity();
}

void Mouse::ApplyRelease(int button) {
  if (!(buttons_ & (1 << button))) return;
  buttons_ &= ~(1 << button);
  release_unseen_[button] = true;
  ++release_count_[button];
  release_x_[button] = x_;
  release_y_[button] = y_;
  wait_.Activity();
}

// A program often finds a button down in one place and acts on it in another that reads the
// buttons again: a main loop sees the button down on the menu bar and calls the menu engine,
// which reads the buttons and clears their counts, and waits for the release. A release that
// came with its press therefore waits as long as a short click of a hand lasts, counted from
// the first position call that saw the press.
bool Mouse::PressStillShown(int button) {
  return press_unseen_[button] || clock_.SteadyMicros() - press_seen_at_[button] < kShortestClickMicros;
}

// Only a release still to come in its time: one already due waits for the program's next
// position call, which no wait brings sooner.
int64_t Mouse::WakeAt() const {
  const int64_t now = clock_.SteadyMicros();
  int64_t at = -1;
  for (const Pending& p : pending_) {
    if (p.press || press_unseen_[p.button]) continue;
    const int64_t due = press_seen_at_[p.button] + kShortestClickMicros;
    if (due > now && (at < 0 || due < at)) at = due;
  }
  return at;
}

void Mouse::ApplyPending() {
  // Each button's events keep their order; a release stops its button's queue until a
  // position call has seen the press before it and the press has been shown long enough, and
  // a press until a position call has seen the release.
  bool blocked[3] = {};
  for (auto it = pending_.begin(); it != pending_.end();) {
    const int b = it->button;
    if (blocked[b] || (it->press ? release_unseen_[b] : PressStillShown(b))) {
      blocked[b] = true;
      ++it;
      continue;
    }
    if (it->press) ApplyPress(b);
    else ApplyRelease(b);
    it = pending_.erase(it);
  }
}

}  // namespace pc
