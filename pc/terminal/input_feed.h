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
  // Delivers what it can. A key is translated when its turn comes, with the flag bytes as they
  // stand then; when the BIOS buffer is full it waits here, and the keys behind it wait after
  // it, moving into the buffer one by one as the program reads, so a paste longer than the
  // buffer loses nothing. Modifiers and the mouse never wait for keys. A program that empties
  // the buffer without reading it drops the keys waiting here too, as they would have been on
  // a PC.
  //
  // A terminal without the kitty protocol sends Alt+key as one ESC-prefixed chunk, so Alt is
  // pressed first and the key (and everything behind it) waits until the program has cleared
  // the Alt bit of 0040h:0017h, as the menu engine does when it opens, or until the hold has
  // run out; then the key is pressed and Alt released. F10 is the same with no key.
  void Deliver(Machine& m, int64_t now_micros);
  // When Deliver must run again at the latest; -1 when nothing waits on time.
  int64_t deadline() const { return holding_ ? hold_since_ + kAltHoldMicros : -1; }
  bool empty() const { return queue_.empty() && waiting_.empty(); }

 private:
  void DeliverEvents(Machine& m, int64_t now_micros);
  void Type(Machine& m, uint8_t scan_code, uint8_t ascii);

  std::deque<InputEvent> queue_;
  std::deque<uint16_t> waiting_;  // BIOS words that found the buffer full
  bool holding_ = false;
  int64_t hold_since_ = 0;
  // A hold ran out with Alt still set: the program is not looking at the flag byte now, so the
  // Alt keys already queued behind it go without a hold of their own, and a run of them (a key
  // held down) does not wait a hold's time a key. Over once the queue is empty.
  bool unlooked_ = false;
  // What the buffer held when Deliver last left it, and the reads counted by then.
  int buffered_ = 0;
  uint64_t taken_ = 0;
};

}  // namespace pc
