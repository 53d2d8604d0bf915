// Hands decoded terminal input to the machine's keyboard and mouse hardware, in order.
#pragma once
#include <cstdint>
#include <deque>

#include "pc/terminal/decoder.h"

namespace pc {

class Machine;

class InputFeed {
 public:
  // How long an ESC-prefixed Alt key is held back for a program that does not look at the
  // Alt bit (one busy in a dialog, say).
  static constexpr int64_t kAltHoldMicros = 100000;

  void Push(const InputEvent& e) { queue_.push_back(e); }
  // Delivers what it can. Keys move into the BIOS buffer one by one while it has room; the rest
  // wait here, so a paste longer than the buffer loses nothing. Everything else (a modifier, the
  // mouse, a held-back Alt) waits until the program has read the keys before it. A terminal without the kitty protocol sends Alt+key as one ESC-
  // prefixed chunk, so Alt is pressed first and the key (and everything behind it) waits until
  // the program has cleared the Alt bit of 0040h:0017h, as the menu engine does when it opens,
  // or until the hold has run out; then the key is pressed and Alt released. F10 is the same
  // with no key.
  void Deliver(Machine& m, int64_t now_micros);
  // When Deliver must run again at the latest; -1 when nothing waits on time.
  int64_t deadline() const { return holding_ && !stalled_ ? hold_since_ + kAltHoldMicros : -1; }
  bool empty() const { return queue_.empty(); }

 private:
  std::deque<InputEvent> queue_;
  bool holding_ = false;
  bool stalled_ = false;  // waiting for the program to read keys, which no time changes
  int64_t hold_since_ = 0;
};

}  // namespace pc
