/*
 * Moves keys left waiting into the BIOS buffer, then works through the queued events from the
 * front. An Alt hold ends the pass early with its event still queued, so a later Deliver resumes
 * there. Counts saved at the end let the next pass notice a flushed buffer.
 */
#include "pc/terminal/input_feed.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

void InputFeed::Deliver(Machine& m, int64_t now_micros) {
  Keyboard& kb = m.keyboard();
  // With 15 left and 2 read since, 13 should remain; fewer means the program discarded keys.
  if (!waiting_.empty() && kb.Count() < buffered_ - int(kb.taken() - taken_)) waiting_.clear();
  while (!waiting_.empty() && kb.HasRoom()) {
    kb.PushWord(waiting_.front());
    waiting_.pop_front();
  }
  DeliverEvents(m, now_micros);
  buffered_ = kb.Count();
  taken_ = kb.taken();
}

void InputFeed::Type(Machine& m, uint8_t scan_code, uint8_t ascii) {
  Keyboard& kb = m.keyboard();
  std::optional<uint16_t> word = kb.Translate(scan_code, ascii);
  if (!word) return;
  // Going straight in while others wait would overtake them.
  if (waiting_.empty() && kb.HasRoom()) kb.PushWord(*word);
  else waiting_.push_back(*word);
}

void InputFeed::DeliverEvents(Machine& m, int64_t now_micros) {
  Keyboard& kb = m.keyboard();
  while (!queue_.empty()) {
    const InputEvent& e = queue_.front();
    using Kind = InputEvent::Kind;
    if ((e.kind == Kind::Key && e.alt) || e.kind == Kind::AltTap) {
      if (!holding_) {
        kb.SetModifier(Modifier::Alt, true);
        holding_ = true;
        hold_since_ = now_micros;
        // the program gets its look at the flag byte first, unless it let the last look pass
        if (!unlooked_) return;
      }
      if (!unlooked_ && kb.AltHeld() && now_micros - hold_since_ < kAltHoldMicros) return;
      // Alt still set here means no look came; the key is typed before the release, so it
      // translates with Alt.
      if (kb.AltHeld()) unlooked_ = true;
      if (e.kind == Kind::Key) Type(m, e.scan, e.ascii);
      kb.SetModifier(Modifier::Alt, false);
      holding_ = false;
      queue_.pop_front();
      continue;
    }
    switch (e.kind) {
      case Kind::Key: Type(m, e.scan, e.ascii); break;
      case Kind::Modifier: kb.SetModifier(e.modifier, e.down); break;
      case Kind::MouseMove:
        m.mouse().MoveTo(std::clamp(e.column, 1, 80), std::clamp(e.row, 1, m.video().rows()));
        break;
      case Kind::MousePress: m.mouse().Press(e.button); break;
      case Kind::MouseRelease: m.mouse().Release(e.button); break;
      default: break;  // terminal replies are the front end's
    }
    queue_.pop_front();
  }
  // Reached only with the queue drained, not from a hold's early return.
  unlooked_ = false;
}

}  // namespace pc
