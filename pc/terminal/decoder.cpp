// Follows ECMA-48, xterm's ctlseqs (keys, SGR mouse) and the kitty keyboard protocol (CSI u).
#include "pc/terminal/decoder.h"

#include <cstdio>

#include "pc/terminal/cp437.h"

namespace pc {

namespace {

constexpr int kShiftBit = 1, kAltBit = 2, kCtrlBit = 4;

// The kitty protocol's numbers for keys that have no character.
constexpr int kKittyLeftShift = 57441, kKittyLeftCtrl = 57442, kKittyLeftAlt = 57443;
constexpr int kKittyRightShift = 57447, kKittyRightCtrl = 57448, kKittyRightAlt = 57449;
constexpr int kKittyKp0 = 57399, kKittyKpDecimal = 57409, kKittyKpDivide = 57410,
              kKittyKpMultiply = 57411, kKittyKpSubtract = 57412, kKittyKpAdd = 57413,
              kKittyKpEnter = 57414, kKittyKpEqual = 57415, kKittyKpLeft = 57417,
              kKittyKpBegin = 57427;
constexpr int kPrivateUseFirst = 57344, kPrivateUseLast = 63743;

// The scan codes of the numeric keypad, 0 to 9, and of its decimal point.
constexpr uint8_t kKeypadDigitScan[10] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
// The same keys without Num Lock: Ins, End, Down, PgDn, Left, Center, Right, Home, Up, PgUp.
constexpr uint8_t kKeypadNavScan[10] = {scan::kIns,  scan::kEnd,    scan::kDown,  scan::kPgDn,
                                        scan::kLeft, scan::kCenter, scan::kRight, scan::kHome,
                                        scan::kUp,   scan::kPgUp};
// KP_LEFT to KP_BEGIN in the kitty protocol's order.
constexpr uint8_t kKittyKpNav[11] = {scan::kLeft, scan::kRight, scan::kUp,  scan::kDown,
                                     scan::kPgUp, scan::kPgDn,  scan::kHome, scan::kEnd,
                                     scan::kIns,  scan::kDel,   scan::kCenter};

// What Ctrl does to the cursor block on an enhanced keyboard.
uint8_t CtrlScan(uint8_t s) {
  switch (s) {
    case scan::kLeft: return scan::kCtrlLeft;
    case scan::kRight: return scan::kCtrlRight;
    case scan::kEnd: return scan::kCtrlEnd;
    case scan::kPgDn: return scan::kCtrlPgDn;
    case scan::kHome: return scan::kCtrlHome;
    case scan::kPgUp: return scan::kCtrlPgUp;
    case scan::kUp: return 0x8D;
    case scan::kCenter: return 0x8F;
    case scan::kDown: return 0x91;
    case scan::kIns: return 0x92;
    case scan::kDel: return 0x93;
    default: return s;
  }
}

// Splits "1;5:3" into {{1},{5,3}}; an empty field is -1. False for anything but digits,
// ';' and ':'.
bool SplitParams(std::string_view text, std::vector<std::vector<int>>& out) {
  out.assign(1, std::vector<int>(1, -1));
  for (char c : text) {
    if (c == ';') {
      out.emplace_back(1, -1);
    } else if (c == ':') {
      out.back().push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& v = out.back().back();
      if (v < 0) v = 0;
      if (v < 1000000) v = v * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

int Param(const std::vector<std::vector<int>>& p, size_t i, size_t sub, int fallback) {
  if (i >= p.size() || sub >= p[i].size() || p[i][sub] < 0) return fallback;
  return p[i][sub];
}

}  // namespace

std::string Describe(const InputEvent& e) {
  char buf[48];
  switch (e.kind) {
    case InputEvent::Kind::Key:
      std::snprintf(buf, sizeof buf, "%s %02X%02X", e.alt ? "alt-key" : "key", e.scan, e.ascii);
      return buf;
    case InputEvent::Kind::AltTap: return "alt-tap";
    case InputEvent::Kind::Modifier: {
      const char* name = e.modifier == Modifier::Alt    ? "alt"
                         : e.modifier == Modifier::Ctrl ? "ctrl"
                         : e.modifier == Modifier::LeftShift ? "lshift"
                                                             : "rshift";
      return std::string(name) + (e.down ? " down" : " up");
    }
    case InputEvent::Kind::MouseMove:
      std::snprintf(buf, sizeof buf, "move %d,%d", e.column, e.row);
      return buf;
    case InputEvent::Kind::MousePress: return "press " + std::to_string(e.button);
    case InputEvent::Kind::MouseRelease: return "release " + std::to_string(e.button);
    case InputEvent::Kind::KittyFlags: return "kitty " + std::to_string(e.value);
    case InputEvent::Kind::DeviceAttributes: return "attributes";
  }
  return "?";
}

void Decoder::Feed(std::string_view bytes, int64_t now_micros) {
  Tick(now_micros);
  for (char c : bytes) Byte(uint8_t(c));
  if (!bytes.empty()) last_byte_ = now_micros;
}

void Decoder::Tick(int64_t now_micros) {
  if (state_ != State::Ground && now_micros - last_byte_ >= kEscTimeoutMicros) Expire();
}

int64_t Decoder::deadline() const {
  return state_ == State::Ground ? -1 : last_byte_ + kEscTimeoutMicros;
}

std::vector<InputEvent> Decoder::Take() {
  std::vector<InputEvent> out;
  out.swap(events_);
  return out;
}

void Decoder::Key(uint8_t scan_code, uint8_t ascii, bool alt) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.scan = scan_code;
  e.ascii = ascii;
  e.alt = alt;
  Emit(e);
}

// Nothing more came: what has been read so far is all the user typed.
void Decoder::Expire() {
  State s = state_;
  state_ = State::Ground;
  switch (s) {
    case State::Esc: Key(scan::kEsc, 0x1B, false); break;
    case State::EscEsc:
      Key(scan::kEsc, 0x1B, false);
      Key(scan::kEsc, 0x1B, false);
      break;
    case State::Csi:
    case State::Ss3:
      if (seq_.empty() && !seq_overflow_) {
        if (seq_alt_) Key(scan::kEsc, 0x1B, false);
        CharKey(s == State::Csi ? '[' : 'O', true);
      }
      break;
    case State::CsiBracket:
      if (seq_alt_) Key(scan::kEsc, 0x1B, false);
      CharKey('[', true);
      CharKey('[', false);
      break;
    default: break;  // a broken UTF-8 character or mouse report is dropped
  }
}

void Decoder::Byte(uint8_t b) {
  switch (state_) {
    case State::Ground: Ground(b); return;
    case State::Esc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        seq_.clear();
        seq_overflow_ = false;
        seq_alt_ = false;
      } else if (b == 0x1B) {
        state_ = State::EscEsc;
      } else {
        state_ = State::Ground;
        if (b >= 0x80) {
          Ground(b);
          utf8_alt_ = true;
        } else if (b < 0x20 || b == 0x7F) {
          ControlKey(b, true);
        } else {
          CharKey(b, true);
        }
      }
      return;
    case State::EscEsc:
      if (b == '[' || b == 'O') {
        state_ = b == '[' ? State::Csi : State::Ss3;
        seq_.clear();
        seq_overflow_ = false;
        seq_alt_ = true;
      } else {
        // The first ESC was the Esc key; the second starts over with this byte.
        Key(scan::kEsc, 0x1B, false);
        state_ = State::Esc;
        Byte(b);
      }
      return;
    case State::Csi:
    case State::Ss3:
      if (b >= 0x20 && b <= 0x3F && !(state_ == State::Ss3 && b < 0x30)) {
        if (seq_.size() < kMaxSequence) seq_.push_back(char(b));
        else seq_overflow_ = true;
      } else if (b >= 0x40 && b <= 0x7E) {
        State s = state_;
        state_ = State::Ground;
        if (seq_overflow_) return;
        if (s == State::Csi && b == '[' && seq_.empty()) {
          state_ = State::CsiBracket;
          return;
        }
        if (s == State::Csi && b == 'M' && seq_.empty()) {
          // An old-style mouse report: three raw bytes follow.
          state_ = State::X10Mouse;
          return;
        }
        if (s == State::Csi) DispatchCsi(b);
        else DispatchSs3(b);
      } else {
        // Broken off by a byte that cannot belong to it: the sequence is dropped and the byte
        // read afresh, so that a key typed after it is not lost.
        state_ = State::Ground;
        Ground(b);
      }
      return;
    case State::CsiBracket:
      state_ = State::Ground;
      if (b >= 'A' && b <= 'E') FunctionKey(uint8_t(scan::kF1 + (b - 'A')), seq_alt_ ? 1 + kAltBit : 1, 1);
      else if (b < 0x40 || b > 0x7E) Ground(b);  // not the end of a sequence: read afresh
      return;
    case State::Utf8:
      if ((b & 0xC0) == 0x80) {
        utf8_ = (utf8_ << 6) | (b & 0x3F);
        if (--utf8_left_ == 0) {
          state_ = State::Ground;
          bool valid = utf8_ >= utf8_min_ && utf8_ <= 0x10FFFF && !(utf8_ >= 0xD800 && utf8_ <= 0xDFFF);
          if (valid) Codepoint(utf8_, utf8_alt_);
        }
      } else {
        state_ = State::Ground;
        Ground(b);
      }
      return;
    case State::X10Mouse:
      seq_.push_back(char(b));
      if (seq_.size() == 3) {
        state_ = State::Ground;
        X10Mouse();
      }
      return;
  }
}

void Decoder::Ground(uint8_t b) {
  utf8_alt_ = false;
  if (b == 0x1B) {
    state_ = State::Esc;
  } else if (b < 0x20 || b == 0x7F) {
    ControlKey(b, false);
  } else if (b < 0x80) {
    CharKey(b, false);
  } else if (b >= 0xC2 && b <= 0xDF) {
    state_ = State::Utf8, utf8_ = b & 0x1F, utf8_left_ = 1, utf8_min_ = 0x80;
  } else if (b >= 0xE0 && b <= 0xEF) {
    state_ = State::Utf8, utf8_ = b & 0x0F, utf8_left_ = 2, utf8_min_ = 0x800;
  } else if (b >= 0xF0 && b <= 0xF4) {
    state_ = State::Utf8, utf8_ = b & 0x07, utf8_left_ = 3, utf8_min_ = 0x10000;
  }
  // Any other byte cannot start a character and is dropped.
}

void Decoder::ControlKey(uint8_t b, bool alt) {
  switch (b) {
    case 0x0D: Key(scan::kEnter, 0x0D, alt); return;
    case 0x0A: Key(scan::kEnter, 0x0A, alt); return;  // Ctrl+Enter
    case 0x09: Key(scan::kTab, 0x09, alt); return;
    case 0x08:
    case 0x7F: Key(scan::kBackspace, 0x08, alt); return;
    case 0x00: Key(0x03, 0x00, false); return;  // Ctrl+@, as Ctrl+2 on a PC
    case 0x1B: Key(0x1A, 0x1B, alt); return;    // Ctrl+[
    case 0x1C: Key(0x2B, 0x1C, alt); return;    // Ctrl+Backslash
    case 0x1D: Key(0x1B, 0x1D, alt); return;    // Ctrl+]
    case 0x1E: Key(0x07, 0x1E, alt); return;    // Ctrl+^
    case 0x1F: Key(0x0C, 0x1F, alt); return;    // Ctrl+_
    default: Key(ScanCodeOfChar(char('a' + b - 1)), b, alt); return;  // Ctrl+letter
  }
}

void Decoder::CharKey(uint8_t ch, bool alt) {
  uint8_t s = ScanCodeOfChar(char(ch));
  // Alt with a key that has no scan code of its own would give an empty key word.
  Key(s, ch, alt && s != 0);
}

void Decoder::Codepoint(char32_t cp, bool alt) {
  int c = UnicodeToCp437(cp);
  // A character the code page cannot hold comes as a key with neither a character nor a scan
  // code: no program takes it, and each refuses it the way it refuses any key it does not know.
  if (c < 0) return Key(0, 0, false);
  if (c < 0x80) CharKey(uint8_t(c), alt);
  else Key(0, uint8_t(c), false);
}

void Decoder::DispatchCsi(uint8_t final) {
  std::string_view body = seq_;
  char marker = 0;
  if (!body.empty() && body[0] >= 0x3C && body[0] <= 0x3F) {
    marker = body[0];
    body.remove_prefix(1);
  }
  if (!body.empty() && body.back() >= 0x20 && body.back() <= 0x2F) return;  // intermediates: none of ours
  std::vector<std::vector<int>> p;
  if (!SplitParams(body, p)) return;

  if (marker == '<') {
    if ((final == 'M' || final == 'm') && p.size() == 3) {
      int code = Param(p, 0, 0, -1), col = Param(p, 1, 0, -1), row = Param(p, 2, 0, -1);
      if (code >= 0 && col >= 1 && row >= 1) Mouse(code, col, row, final == 'm');
    }
    return;
  }
  if (marker == '?') {
    InputEvent e;
    if (final == 'u') {
      e.kind = InputEvent::Kind::KittyFlags;
      e.value = Param(p, 0, 0, 0);
      Emit(e);
    } else if (final == 'c') {
      e.kind = InputEvent::Kind::DeviceAttributes;
      Emit(e);
    }
    return;
  }
  if (marker != 0) return;

  int mods = Param(p, 1, 0, 1);
  int type = Param(p, 1, 1, 1);
  if (seq_alt_) mods = ((mods - 1) | kAltBit) + 1;
  if (final == 'u') {
    if (seq_alt_) {
      if (p.size() < 2) p.resize(2, std::vector<int>(1, -1));
      p[1][0] = mods;
    }
    KittyKey(p);
    return;
  }
  if (final == '~') {
    static constexpr struct {
      int number;
      uint8_t scan;
    } kTilde[] = {{1, scan::kHome},  {2, scan::kIns},  {3, scan::kDel},  {4, scan::kEnd},
                  {5, scan::kPgUp},  {6, scan::kPgDn}, {7, scan::kHome}, {8, scan::kEnd},
                  {11, scan::kF1},   {12, scan::kF2},  {13, scan::kF3},  {14, scan::kF4},
                  {15, scan::kF5},   {17, scan::kF6},  {18, scan::kF7},  {19, scan::kF8},
                  {20, scan::kF9},   {21, scan::kF10}, {23, scan::kF11}, {24, scan::kF12}};
    int n = Param(p, 0, 0, -1);
    for (const auto& t : kTilde)
      if (t.number == n) FunctionKey(t.scan, mods, type);
    return;
  }
  // The cursor keys and F1-F4 carry "1" (or nothing) as their first parameter; anything else
  // there (a cursor position report, say) is not a key.
  if (Param(p, 0, 0, 1) != 1) return;
  switch (final) {
    case 'A': FunctionKey(scan::kUp, mods, type); return;
    case 'B': FunctionKey(scan::kDown, mods, type); return;
    case 'C': FunctionKey(scan::kRight, mods, type); return;
    case 'D': FunctionKey(scan::kLeft, mods, type); return;
    case 'E': FunctionKey(scan::kCenter, mods, type); return;
    case 'H': FunctionKey(scan::kHome, mods, type); return;
    case 'F': FunctionKey(scan::kEnd, mods, type); return;
    case 'P': FunctionKey(scan::kF1, mods, type); return;
    case 'Q': FunctionKey(scan::kF2, mods, type); return;
    case 'R': FunctionKey(scan::kF3, mods, type); return;
    case 'S': FunctionKey(scan::kF4, mods, type); return;
    case 'Z':
      SyncModifiers(mods);
      Key(scan::kTab, 0x00, false);  // Shift+Tab
      return;
    default: return;  // focus reports and the rest: nothing for the PC
  }
}

void Decoder::DispatchSs3(uint8_t final) {
  std::vector<std::vector<int>> p;
  if (!SplitParams(seq_, p)) return;
  // Old xterms put the modifiers straight after SS3 ("ESC O 5 P").
  int mods = p.size() == 1 ? Param(p, 0, 0, 1) : Param(p, 1, 0, 1);
  if (seq_alt_) mods = ((mods - 1) | kAltBit) + 1;
  switch (final) {
    case 'A': FunctionKey(scan::kUp, mods, 1); return;
    case 'B': FunctionKey(scan::kDown, mods, 1); return;
    case 'C': FunctionKey(scan::kRight, mods, 1); return;
    case 'D': FunctionKey(scan::kLeft, mods, 1); return;
    case 'E': FunctionKey(scan::kCenter, mods, 1); return;
    case 'H': FunctionKey(scan::kHome, mods, 1); return;
    case 'F': FunctionKey(scan::kEnd, mods, 1); return;
    case 'P': FunctionKey(scan::kF1, mods, 1); return;
    case 'Q': FunctionKey(scan::kF2, mods, 1); return;
    case 'R': FunctionKey(scan::kF3, mods, 1); return;
    case 'S': FunctionKey(scan::kF4, mods, 1); return;
    case 'M': Key(scan::kEnter, 0x0D, seq_alt_); return;  // keypad Enter
    default: break;
  }
  // The keypad in application mode: ESC O j to ESC O y are * + , - . / and the digits.
  if (final >= 'j' && final <= 'y') {
    static constexpr char kKeypad[] = "*+,-./0123456789";
    char c = kKeypad[final - 'j'];
    if (c >= '0' && c <= '9') Key(kKeypadDigitScan[c - '0'], uint8_t(c), false);
    else CharKey(uint8_t(c), seq_alt_);
  }
}

void Decoder::FunctionKey(uint8_t s, int modifiers, int event_type) {
  SyncModifiers(modifiers);
  if (event_type == 3) return;  // releases matter only for the modifier keys
  int m = modifiers >= 1 ? modifiers - 1 : 0;
  bool shift = m & kShiftBit, ctrl = m & kCtrlBit;
  // Alt reported with the key but not held as a key of its own (the legacy forms): the key
  // goes the way of every ESC-prefixed Alt key.
  bool alt = (m & kAltBit) && !alt_down_;
  if (s == scan::kF10 && !shift && !ctrl && !(m & kAltBit)) {
    InputEvent e;
    e.kind = InputEvent::Kind::AltTap;
    Emit(e);
    return;
  }
  if (s >= scan::kF1 && s <= scan::kF10) {
    if (ctrl) s = uint8_t(s - scan::kF1 + 0x5E);
    else if (shift) s = uint8_t(s - scan::kF1 + 0x54);
    Key(s, 0, alt && !ctrl && !shift);
    return;
  }
  if (s == scan::kF11 || s == scan::kF12) {
    int i = s - scan::kF11;
    if (m & kAltBit) s = uint8_t(0x8B + i);
    else if (ctrl) s = uint8_t(0x89 + i);
    else if (shift) s = uint8_t(0x87 + i);
    Key(s, 0, false);
    return;
  }
  if (ctrl) s = CtrlScan(s);
  Key(s, 0, alt && !ctrl);
}

void Decoder::SyncModifiers(int modifiers) {
  // A key report tells which modifiers are held: one whose release went astray (the terminal
  // lost focus, say) is let go here.
  if (modifiers < 1) return;
  int m = modifiers - 1;
  auto release = [&](bool& down, Modifier mod) {
    if (!down) return;
    down = false;
    InputEvent e;
    e.kind = InputEvent::Kind::Modifier;
    e.modifier = mod;
    e.down = false;
    Emit(e);
  };
  if (!(m & kAltBit)) release(alt_down_, Modifier::Alt);
  if (!(m & kCtrlBit)) release(ctrl_down_, Modifier::Ctrl);
  if (!(m & kShiftBit)) {
    release(lshift_down_, Modifier::LeftShift);
    release(rshift_down_, Modifier::RightShift);
  }
}

void Decoder::KittyKey(const std::vector<std::vector<int>>& p) {
  int code = Param(p, 0, 0, -1);
  int shifted = Param(p, 0, 1, -1);
  int mods = Param(p, 1, 0, 1);
  int type = Param(p, 1, 1, 1);
  int text = Param(p, 2, 0, -1);
  if (code < 0) return;

  struct ModKey {
    int code;
    Modifier mod;
    bool Decoder::*down;
  };
  static constexpr ModKey kModKeys[] = {
      {kKittyLeftShift, Modifier::LeftShift, &Decoder::lshift_down_},
      {kKittyRightShift, Modifier::RightShift, &Decoder::rshift_down_},
      {kKittyLeftCtrl, Modifier::Ctrl, &Decoder::ctrl_down_},
      {kKittyRightCtrl, Modifier::Ctrl, &Decoder::ctrl_down_},
      {kKittyLeftAlt, Modifier::Alt, &Decoder::alt_down_},
      {kKittyRightAlt, Modifier::Alt, &Decoder::alt_down_},
  };
  for (const auto& k : kModKeys) {
    if (k.code != code) continue;
    bool down = type != 3;
    if (this->*k.down != down) {
      this->*k.down = down;
      InputEvent e;
      e.kind = InputEvent::Kind::Modifier;
      e.modifier = k.mod;
      e.down = down;
      Emit(e);
    }
    return;
  }

  SyncModifiers(mods);
  if (type == 3) return;
  int m = mods >= 1 ? mods - 1 : 0;
  bool shift = m & kShiftBit, ctrl = m & kCtrlBit;
  bool alt = (m & kAltBit) && !alt_down_;

  switch (code) {
    case 27: Key(scan::kEsc, 0x1B, alt); return;
    case 13: Key(scan::kEnter, ctrl ? 0x0A : 0x0D, alt); return;
    case 9: Key(scan::kTab, shift ? 0x00 : 0x09, alt && !shift); return;
    case 127: Key(scan::kBackspace, ctrl ? 0x7F : 0x08, alt); return;
    default: break;
  }
  if (code >= kKittyKp0 && code <= kKittyKpDecimal) {
    int i = code - kKittyKp0;
    uint8_t digit_scan = i < 10 ? kKeypadDigitScan[i] : scan::kDel;
    if (text >= 0x20 && text < 0x7F) Key(digit_scan, uint8_t(text), false);
    else FunctionKey(i < 10 ? kKeypadNavScan[i] : scan::kDel, mods, type);
    return;
  }
  switch (code) {
    case kKittyKpDivide: Key(0x35, '/', alt); return;
    case kKittyKpMultiply: Key(0x37, '*', alt); return;
    case kKittyKpSubtract: Key(0x4A, '-', alt); return;
    case kKittyKpAdd: Key(0x4E, '+', alt); return;
    case kKittyKpEnter: Key(scan::kEnter, 0x0D, alt); return;
    case kKittyKpEqual: CharKey('=', alt); return;
    default: break;
  }
  if (code >= kKittyKpLeft && code <= kKittyKpBegin) {
    FunctionKey(kKittyKpNav[code - kKittyKpLeft], mods, type);
    return;
  }
  if (code < 0x20 || (code >= kPrivateUseFirst && code <= kPrivateUseLast) || code > 0x10FFFF)
    return;  // lock keys, media keys, F13 and up: nothing on a PC keyboard

  if (ctrl) {
    if (code >= 'a' && code <= 'z') {
      Key(ScanCodeOfChar(char(code)), uint8_t(code - 'a' + 1), alt);
      return;
    }
    switch (code) {
      case '[': ControlKey(0x1B, alt); return;
      case '\\': ControlKey(0x1C, alt); return;
      case ']': ControlKey(0x1D, alt); return;
      case '6': ControlKey(0x1E, alt); return;
      case '-': ControlKey(0x1F, alt); return;
      case '2':
      case ' ':
      case '@': ControlKey(0x00, alt); return;
      default: break;
    }
  }
  char32_t cp = char32_t(code);
  if (text >= 0) cp = char32_t(text);
  else if (shift && shifted >= 0) cp = char32_t(shifted);
  else if (shift && code >= 'a' && code <= 'z') cp = char32_t(code - 'a' + 'A');
  Codepoint(cp, alt);
}

void Decoder::Mouse(int code, int column, int row, bool release) {
  if (code & 128) return;  // buttons 8 and up
  if (column > 999) column = 999;
  if (row > 999) row = 999;
  InputEvent e;
  e.kind = InputEvent::Kind::MouseMove;
  e.column = column;
  e.row = row;
  Emit(e);
  if (code & (32 | 64)) return;  // a drag or a wheel step moves the pointer only
  int b = code & 3;
  if (b == 3) {
    // The old report's release names no button: every button held is let go.
    for (int pc_button = 0; pc_button < 3; ++pc_button) {
      if (!(mouse_buttons_ & (1 << pc_button))) continue;
      mouse_buttons_ &= ~(1 << pc_button);
      InputEvent r;
      r.kind = InputEvent::Kind::MouseRelease;
      r.button = pc_button;
      Emit(r);
    }
    return;
  }
  // The terminal counts left, middle, right; the mouse driver left, right, middle.
  static constexpr int kPcButton[3] = {0, 2, 1};
  InputEvent p;
  p.kind = release ? InputEvent::Kind::MouseRelease : InputEvent::Kind::MousePress;
  p.button = kPcButton[b];
  if (release) mouse_buttons_ &= ~(1 << p.button);
  else mouse_buttons_ |= 1 << p.button;
  Emit(p);
}

void Decoder::X10Mouse() {
  int code = uint8_t(seq_[0]) - 32, column = uint8_t(seq_[1]) - 32, row = uint8_t(seq_[2]) - 32;
  if (code < 0 || column < 1 || row < 1) return;
  Mouse(code, column, row, false);
}

}  // namespace pc
