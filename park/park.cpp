#include "park/park.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "pc/access.h"
#include "pc/runtime.h"
#include "pc/types.h"

namespace kvy {

namespace {

constexpr int kFirstDisk = 0x80;
// The highest cylinder the BIOS cylinder field (10 bits) carries.
constexpr int kCylinderLimit = 1023;
constexpr size_t kLineWidth = 80;

// Indexed by BIOS drive 80h..81h; only the first disk is ever asked.
struct DiskGeometry {
  std::array<int16_t, 2> last_cylinder{}, last_sector{}, last_head{};
};

// What is shown when only one of "0:" and "1:" is given.
const std::array<std::string, 10> kUsageLines{};

struct ParkState {
  DiskGeometry geometry;
  std::optional<int> landing_asked;  // after "0:"
  pc::FarPtr line_buffer;
};

bool IsSkipped(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The message and CR LF, written to standard output from the program's line buffer.
void DosWriteLine(ParkState& s, const std::string& message) {
  std::string line = message.substr(0, kLineWidth - 2);
  size_t length = line.size();
  line += "\r\n";
  line.resize(kLineWidth, ' ');
  for (size_t i = 0; i < kLineWidth; ++i)
    pc::Poke(s.line_buffer.seg, uint16_t(s.line_buffer.off + i), uint8_t(line[i]));
  pc::InterruptRegistersEx in, out;
  in.ax = 0x4000;
  in.bx = 1;
  in.cx = int(length + 2);
  in.dx = s.line_buffer.off;
  in.ds = s.line_buffer.seg;
  pc::CallInterruptX(0x21, in, out);  // a failed write changes nothing here
}

void ParkFirstDisk(ParkState& s) {
  const size_t d = kFirstDisk - 0x80;
  int landing = s.geometry.last_cylinder[d] + 1;
  int sector = s.geometry.last_sector[d];
  int head = s.geometry.last_head[d];
  // Only a real cylinder short of the default counts: a negative one would be carried into the
  // register fields as some high cylinder and be reported as parked.
  if (s.landing_asked && *s.landing_asked > 0 && *s.landing_asked < landing)
    landing = *s.landing_asked;
  if (landing > kCylinderLimit) {
    DosWriteLine(s, "*");
    pc::Locate(24, 79);
    return;
  }
  pc::InterruptRegistersEx in, out;
  in.ax = 0x0C00;
  in.cx = ((landing & 0xFF) << 8) | (((landing >> 8) & 3) * 64 + sector);
  in.dx = (head << 8) | kFirstDisk;
  pc::CallInterruptX(0x13, in, out);
  std::string result = (out.flags & pc::Regs::kCarry) ? " ???" : pc::Str(landing);
  pc::Locate(4, 1);
  DosWriteLine(s, result);
}

}  // namespace

std::optional<int> ReadParkNumber(std::string_view text) {
  size_t i = 0;
  auto next = [&]() -> char {
    while (i < text.size() && IsSkipped(text[i])) ++i;
    return i < text.size() ? text[i] : '\0';
  };
  bool negative = false;
  if (char c = next(); c == '+' || c == '-') {
    negative = c == '-';
    ++i;
  }
  std::string digits;  // the mantissa as written, for an exact conversion
  bool point = false;
  for (char c = next(); IsDigit(c) || (c == '.' && !point); c = next()) {
    point = point || c == '.';
    digits += c;
    ++i;
  }
  long exponent = 0;
  if (char c = next(); !digits.empty() && (c == 'E' || c == 'D' || c == 'e' || c == 'd')) {
    ++i;
    bool exp_negative = false;
    if (char s = next(); s == '+' || s == '-') {
      exp_negative = s == '-';
      ++i;
    }
    for (char e = next(); IsDigit(e); e = next()) {
      if (exponent < 10000) exponent = exponent * 10 + (e - '0');
      ++i;
    }
    if (exp_negative) exponent = -exponent;
  }
  if (digits.empty() || digits == ".") return 0;
  double value;
  try {
    value = std::stod(digits + "e" + std::to_string(exponent));
  } catch (const std::out_of_range&) {
    if (exponent > 0) return std::nullopt;
    value = 0;  // too small to be anything but 0
  }
  value = std::nearbyint(negative ? -value : value);
  if (!(value >= -32768 && value <= 32767)) return std::nullopt;
  return int(value);
}

void ParkMain() {
  ParkState s;
  s.line_buffer = pc::AllocData(kLineWidth);

  pc::Cls();
  pc::Locate(2, 1);
  DosWriteLine(s, "\r\n       Park Utility.\r\n");

  std::string tail = pc::CommandTail();
  bool ignore_geometry = tail.find('?') != std::string::npos;
  size_t at0 = tail.find("0:");
  size_t at1 = tail.find("1:");
  bool has0 = at0 != std::string::npos, has1 = at1 != std::string::npos;
  if (has0) s.landing_asked = ReadParkNumber(std::string_view(tail).substr(at0 + 2));
  if (has1) ReadParkNumber(std::string_view(tail).substr(at1 + 2));  // read, and of no use

  pc::InterruptRegistersEx in, out;
  in.ax = 0x0800;
  in.dx = kFirstDisk;
  pc::CallInterruptX(0x13, in, out);
  if (!(out.flags & pc::Regs::kCarry) && !ignore_geometry) {
    const size_t d = kFirstDisk - 0x80;
    int ch = (out.cx >> 8) & 0xFF, cl = out.cx & 0xFF;
    s.geometry.last_cylinder[d] = int16_t(ch + 256 * (cl >> 6));
    s.geometry.last_sector[d] = int16_t(cl & 0x3F);
    s.geometry.last_head[d] = int16_t((out.dx >> 8) & 0xFF);
  }

  if (has0 == has1) {
    if (!has0 || at1 > at0) ParkFirstDisk(s);
  } else {
    for (const std::string& line : kUsageLines) DosWriteLine(s, line);
  }
}

}  // namespace kvy
