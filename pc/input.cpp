// The runtime's key and line input, pauses, the clock and sound.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "pc/console.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace pc {

namespace {

Machine& M() { return CurrentMachine(); }

std::string KeyText(uint16_t word) {
  uint8_t ch = uint8_t(word);
  if (ch == 0 || (ch == 0xE0 && (word >> 8) != 0)) return std::string(1, '\0') + char(word >> 8);
  return std::string(1, char(ch));
}

// Reads one line with echo at the cursor: Backspace takes back a character, Esc clears the
// line, Enter ends it.
std::string ReadLineEcho(bool newline) {
  std::string line;
  Keyboard& kb = M().keyboard();
  Locate(-1, -1, 1);
  for (;;) {
    uint16_t w = kb.WaitWord();
    uint8_t ch = uint8_t(w);
    if (ch == '\r') break;
    // Cursor and function keys are not part of a line; E0h with no scan code is the character.
    if (ch == 0 || (ch == 0xE0 && (w >> 8) != 0)) continue;
    if (ch == '\b' || ch == 0x1B) {
      // Backspace takes back one character, Esc the whole line.
      size_t n = ch == '\b' ? 1 : line.size();
      for (; n > 0 && !line.empty(); --n) {
        line.pop_back();
        Console& c = M().console();
        Video& v = M().video();
        int row = v.cursor_row(), col = v.cursor_col();
        if (c.wrap_pending) {
          c.wrap_pending = false;
        } else if (col > 0) {
          --col;
        } else if (row > 0) {
          --row;
          col = 79;
        }
        v.SetCursor(row, col);
        v.PutCell(row, col, ' ', uint8_t(CurrentAttribute()));
      }
      continue;
    }
    if (ch < 0x20 && ch != '\t') continue;
    if (line.size() >= 255) {
      ConsoleBell();
      continue;
    }
    line.push_back(char(ch));
    Print(std::string(1, char(ch)));
  }
  if (newline) PrintLine();
  return line;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The text of a number as the runtime reads it, blanks left out and letters upper-cased.
std::string NumberLetters(const std::string& text) {
  std::string t;
  for (char c : text)
    if (!IsBlank(c)) t.push_back(char(std::toupper(uint8_t(c))));
  return t;
}

// A decimal number in t from k: sign, digits, point, digits, then an exponent (E or D, sign,
// digits). num becomes its text for strtod and k the place after it; false when it holds no
// digit. An exponent letter without digits is not part of the number and stays at k.
bool ReadDecimal(const std::string& t, size_t& k, std::string& num) {
  num.clear();
  if (k < t.size() && (t[k] == '+' || t[k] == '-')) num.push_back(t[k++]);
  bool digits = false;
  while (k < t.size() && std::isdigit(uint8_t(t[k]))) num.push_back(t[k++]), digits = true;
  if (k < t.size() && t[k] == '.') {
    num.push_back(t[k++]);
    while (k < t.size() && std::isdigit(uint8_t(t[k]))) num.push_back(t[k++]), digits = true;
  }
  if (!digits) return false;
  if (k < t.size() && (t[k] == 'E' || t[k] == 'D')) {
    size_t e = k + 1;
    std::string exponent = "E";
    if (e < t.size() && (t[e] == '+' || t[e] == '-')) exponent.push_back(t[e++]);
    bool exponent_digits = false;
    while (e < t.size() && std::isdigit(uint8_t(t[e]))) exponent.push_back(t[e++]), exponent_digits = true;
    if (exponent_digits) {
      num += exponent;
      k = e;
    }
  }
  return true;
}

}  // namespace

double Val(const std::string& text) {
  const std::string t = NumberLetters(text);
  size_t k = 0;
  std::string num;
  return ReadDecimal(t, k, num) ? std::strtod(num.c_str(), nullptr) : 0;
}

std::string Inkey() {
  auto w = M().keyboard().PopWord();
  if (!w) {
    M().wait().IdlePoll();
    return "";
  }
  M().wait().Activity();
  return KeyText(*w);
}

std::string OneKey() {
  Console& c = M().console();
  if (!c.pending_key.empty()) {
    std::string k = c.pending_key;
    c.pending_key.clear();
    return k;
  }
  std::string k = KeyText(M().keyboard().WaitWord());
  if (k.size() == 2) {
    c.pending_key = k.substr(1);
    return k.substr(0, 1);
  }
  return k;
}

void WaitKey() {
  while (M().keyboard().Empty()) M().wait().IdlePoll();
}

bool ParseTypedValue(const std::string& line, std::string& value) {
  size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  size_t end;
  if (i < line.size() && line[i] == '"') {
    size_t close = line.find('"', i + 1);
    if (close == std::string::npos) {
      value = line.substr(i + 1);
      return true;
    }
    value = line.substr(i + 1, close - i - 1);
    end = close + 1;
  } else {
    size_t comma = line.find(',', i);
    size_t stop = comma == std::string::npos ? line.size() : comma;
    value = line.substr(i, stop - i);
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
    end = stop;
  }
  for (size_t j = end; j < line.size(); ++j)
    if (!IsBlank(line[j])) return false;
  return true;
}

bool ParseTypedNumber(const std::string& line, int& value) {
  std::string text;
  if (!ParseTypedValue(line, text)) return false;
  // Blanks inside a number are skipped, as the runtime's number reader does.
  const std::string t = NumberLetters(text);
  if (t.empty()) {
    value = 0;
    return true;
  }
  double v = 0;
  if (t.size() > 2 && t[0] == '&' && (t[1] == 'H' || t[1] == 'O')) {
    int base = t[1] == 'H' ? 16 : 8;
    long acc = 0;
    for (size_t k = 2; k < t.size(); ++k) {
      int d = std::isdigit(uint8_t(t[k])) ? t[k] - '0' : (t[k] >= 'A' && t[k] <= 'F') ? t[k] - 'A' + 10 : 99;
      if (d >= base) return false;
      acc = acc * base + d;
      if (acc > 0xFFFF) return false;
    }
    value = acc > 0x7FFF ? int(acc - 0x10000) : int(acc);
    return true;
  }
  size_t k = 0;
  std::string num;
  if (!ReadDecimal(t, k, num)) return false;
  if (k < t.size() && (t[k] == '%' || t[k] == '!' || t[k] == '#' || t[k] == '&')) ++k;
  if (k != t.size()) return false;
  v = std::strtod(num.c_str(), nullptr);
  double r = std::nearbyint(v);  // the runtime rounds halves to even
  if (!(r >= -32768 && r <= 32767)) return false;
  value = int(r);
  return true;
}

std::string InputValue() {
  for (;;) {
    std::string line = ReadLineEcho(true);
    std::string value;
    if (ParseTypedValue(line, value)) return value;
    PrintLine("Redo from start");
  }
}

int InputNumber() {
  for (;;) {
    std::string line = ReadLineEcho(true);
    int value;
    if (ParseTypedNumber(line, value)) return value;
    PrintLine("Redo from start");
  }
}

std::string LineInput(bool newline) { return ReadLineEcho(newline); }

double Timer() {
  Machine& m = M();
  m.wait().NoteClockReading(WaitPolicy::ClockReading::Ticks);
  m.wait().IdlePoll();
  return double(m.TicksSinceMidnight()) / kTicksPerSecond;
}

std::string DateText() {
  M().wait().NoteClockReading(WaitPolicy::ClockReading::Date);
  M().wait().IdlePoll();
  DateTime d = M().Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", d.month % 100, d.day % 100, d.year % 10000);
  return buf;
}

std::string TimeText() {
  M().wait().NoteClockReading(WaitPolicy::ClockReading::Seconds);
  M().wait().IdlePoll();
  DateTime d = M().Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", d.hour % 100, d.minute % 100, d.second % 100);
  return buf;
}

void Pause(double seconds) {
  Machine& m = M();
  // A message stays its seconds however the host's clock is set meanwhile.
  int64_t start = m.clock().SteadyMicros();
  int64_t length = int64_t(seconds * kMicrosPerSecond);
  while (m.clock().SteadyMicros() - start < length) {
    if (!m.keyboard().Empty()) return;
    m.wait().NoteDeadline(start + length);
    m.wait().IdlePoll();
  }
}

void Sound(double frequency, double ticks) {
  if (frequency < 37 || frequency > 32767 || ticks < 0 || ticks > 65535)
    Fail(ErrorCode::IllegalFunctionCall);
  M().speaker().Play(frequency, ticks);
}

void Beep() { M().speaker().Play(800, 0.25 * kTicksPerSecond); }

}  // namespace pc
