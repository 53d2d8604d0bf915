#include "pc/terminal/input_feed.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

void InputFeed::Deliver(Machine& m, int64_t now_micros) {
  Keyboard& kb = m.keyboard();
  stalled_ = false;
  while (!queue_.empty()) {
    const InputEvent& e = queue_.front();
    using Kind = InputEvent::Kind;
    const bool is_key = e.kind == Kind::Key && !e.alt;
    if (is_key ? !kb.HasRoom() : (!holding_ && !kb.Empty())) {
      stalled_ = true;
      return;
    }
    if ((e.kind == Kind::Key && e.alt) || e.kind == Kind::AltTap) {
      if (!holding_) {
        kb.SetModifier(Modifier::Alt, true);
        holding_ = true;
        hold_since_ = now_micros;
        return;  // the program gets its look at the flag byte first
      }
      if (kb.AltHeld() && now_micros - hold_since_ < kAltHoldMicros) return;
      if (e.kind == Kind::Key) {
        if (!kb.HasRoom()) {
          stalled_ = true;
          return;
        }
        kb.Press(e.scan, e.ascii);
      }
      kb.SetModifier(Modifier::Alt, false);
      holding_ = false;
      queue_.pop_front();
      continue;
    }
    switch (e.kind) {
      case Kind::Key: kb.Press(e.scan, e.ascii); break;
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
}

}  // namespace pc
