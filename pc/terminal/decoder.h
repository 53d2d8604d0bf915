// The terminal's input decoder: raw bytes from the terminal in, PC keyboard and mouse events
// out. Pure: it knows nothing of the machine, and time comes in with every call, so that tests
// feed byte strings and clock readings and compare the events.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pc/keyboard.h"

namespace pc {

struct InputEvent {
  enum class Kind {
    Key,         // scan + ascii; alt: typed with Alt in the ESC-prefixed form
    AltTap,      // Alt pressed and released with no key (F10 in a terminal)
    Modifier,    // a real modifier press or release (kitty keyboard protocol)
    MouseMove,   // column, row: 1-based cells
    MousePress,  // button: 0 left, 1 right, 2 middle
    MouseRelease,
    KittyFlags,      // the terminal answered the kitty protocol query; value = its flags
    DeviceAttributes,  // the terminal answered the primary device attributes query
  };
  Kind kind = Kind::Key;
  uint8_t scan = 0, ascii = 0;
  bool alt = false;
  Modifier modifier = Modifier::Alt;
  bool down = false;
  int column = 0, row = 0, button = 0;
  int value = 0;

  bool operator==(const InputEvent&) const = default;
};

// One line per event, for tests and diagnostics: "key 1E61", "alt-key 2166", "alt-tap",
// "alt down", "move 10,5", "press 0", "release 0", "kitty 31", "attributes".
std::string Describe(const InputEvent& e);

class Decoder {
 public:
  // A lone ESC (or ESC [ , ESC O) left unfinished this long is the Esc key (or Alt+[, Alt+O);
  // any other unfinished sequence is dropped.
  static constexpr int64_t kEscTimeoutMicros = 50000;
  // The longest parameter text of a control sequence kept; longer ones are dropped whole.
  static constexpr size_t kMaxSequence = 64;

  // Decodes bytes that arrived at `now_micros` (any monotonic clock).
  void Feed(std::string_view bytes, int64_t now_micros);
  // Ends a sequence that has waited too long by `now_micros`.
  void Tick(int64_t now_micros);
  // When Tick must be called at the latest; -1 when nothing waits.
  int64_t deadline() const;

  // The events decoded so far, oldest first; taking them empties the list.
  std::vector<InputEvent> Take();
  bool has_events() const { return !events_.empty(); }

 private:
  // What has just been read.
  enum class State {
    Ground,    // a whole key or report, or nothing yet
    Esc,       // ESC: the Esc key, Alt+key, or a sequence to come
    EscEsc,    // ESC ESC: Esc, or an Alt-prefixed sequence (rxvt)
    Csi,       // ESC [ and parameter bytes
    CsiBracket,  // ESC [ [: the Linux console's F1 to F5 are ESC [ [ A to ESC [ [ E
    Ss3,       // ESC O
    Utf8,      // the first bytes of a UTF-8 character
    X10Mouse,  // ESC [ M and up to three raw bytes of an old mouse report
  };

  void Byte(uint8_t b);
  void Expire();
  void Ground(uint8_t b);
  void ControlKey(uint8_t b, bool alt);
  void CharKey(uint8_t ch, bool alt);
  void Codepoint(char32_t cp, bool alt);
  void DispatchCsi(uint8_t final);
  void DispatchSs3(uint8_t final);
  void KittyKey(const std::vector<std::vector<int>>& params);
  void FunctionKey(uint8_t scan, int modifiers, int event_type);
  void X10Mouse();
  void Mouse(int code, int column, int row, bool release);
  void SyncModifiers(int modifiers);
  void Emit(const InputEvent& e) { events_.push_back(e); }
  void Key(uint8_t scan, uint8_t ascii, bool alt);

  State state_ = State::Ground;
  int64_t last_byte_ = 0;
  bool seq_alt_ = false;     // the sequence followed a second ESC: Alt held with it
  std::string seq_;          // parameter and intermediate bytes of the sequence
  bool seq_overflow_ = false;
  char32_t utf8_ = 0;
  int utf8_left_ = 0;
  bool utf8_alt_ = false;
  char32_t utf8_min_ = 0;
  // The modifiers the kitty protocol last reported held.
  bool alt_down_ = false, ctrl_down_ = false, lshift_down_ = false, rshift_down_ = false;
  int mouse_buttons_ = 0;  // held, as the mouse driver numbers them
  std::vector<InputEvent> events_;
};

}  // namespace pc
