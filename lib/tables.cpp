// The charts' tables are plain text that the viewers show line by line: every line fits the
// 76 columns of the viewer, and no control byte stands in them (a 1Ah would end the file).
#include "lib/tables.h"

#include <cstdio>
#include <vector>

namespace kvy {

namespace {

std::string Join(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

std::string Fmt(const char* f, int a, int b) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, a, b);
  return buf;
}

// A run of one character, for the sample frames.
std::string Run(unsigned char c, int n) { return std::string(size_t(n), char(c)); }
std::string C(unsigned char c) { return std::string(1, char(c)); }

}  // namespace

std::string BoxTable() {
  std::vector<std::string> lines;
  lines.push_back("  Line and block characters (code page 437): code, hex, character");
  lines.push_back("");
  // B0h-DFh in six columns of eight, read downwards.
  for (int row = 0; row < 8; ++row) {
    std::string line = " ";
    for (int col = 0; col < 6; ++col) {
      int code = 0xB0 + col * 8 + row;
      line += Fmt("  %3d %02Xh ", code, code) + C(uint8_t(code));
    }
    lines.push_back(line);
  }
  lines.push_back("");
  lines.push_back("  The four frames            and their joints");
  const unsigned char kH[4] = {0xCD, 0xCD, 0xC4, 0xC4}, kV[4] = {0xBA, 0xB3, 0xBA, 0xB3};
  const unsigned char kTl[4] = {0xC9, 0xD5, 0xD6, 0xDA}, kTr[4] = {0xBB, 0xB8, 0xB7, 0xBF};
  const unsigned char kBl[4] = {0xC8, 0xD4, 0xD3, 0xC0}, kBr[4] = {0xBC, 0xBE, 0xBD, 0xD9};
  const char* kNames[4] = {" 1 ", " 2 ", " 3 ", " 4 "};
  std::string top = "  ", mid = "  ", bot = "  ";
  for (int i = 0; i < 4; ++i) {
    top += C(kTl[i]) + Run(kH[i], 3) + C(kTr[i]) + "  ";
    mid += C(kV[i]) + kNames[i] + C(kV[i]) + "  ";
    bot += C(kBl[i]) + Run(kH[i], 3) + C(kBr[i]) + "  ";
  }
  // Single and double frames with their tees and crossings.
  top += "  " + C(0xDA) + Run(0xC4, 2) + C(0xC2) + Run(0xC4, 2) + C(0xBF) + "  " + C(0xC9) +
         Run(0xCD, 2) + C(0xCB) + Run(0xCD, 2) + C(0xBB);
  mid += "  " + C(0xC3) + Run(0xC4, 2) + C(0xC5) + Run(0xC4, 2) + C(0xB4) + "  " + C(0xCC) +
         Run(0xCD, 2) + C(0xCE) + Run(0xCD, 2) + C(0xB9);
  bot += "  " + C(0xC0) + Run(0xC4, 2) + C(0xC1) + Run(0xC4, 2) + C(0xD9) + "  " + C(0xC8) +
         Run(0xCD, 2) + C(0xCA) + Run(0xCD, 2) + C(0xBC);
  lines.push_back(top);
  lines.push_back(mid);
  lines.push_back(bot);
  lines.push_back("");
  lines.push_back("  1 double, 2 double across and single down, 3 single across and double");
  lines.push_back("  down, 4 single.  Blocks: 176-178 shades, 219 full, 220-223 halves.");
  return Join(lines);
}

std::string AsciiTable() {
  static const char* kControl[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                     "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                     "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                     "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
  std::vector<std::string> lines;
  lines.push_back("  The 256 character codes (code page 437)");
  lines.push_back("");
  std::string head = "  ";
  for (int col = 0; col < 4; ++col) head += std::string("Dec Hex Chr") + (col < 3 ? "       " : "");
  lines.push_back(head);
  // Four columns of 64 codes, read downwards.
  for (int row = 0; row < 64; ++row) {
    std::string line = "  ";
    for (int col = 0; col < 4; ++col) {
      int code = col * 64 + row;
      std::string ch = code < 32      ? kControl[code]
                       : code == 32   ? "SP"
                       : code == 127  ? "DEL"
                       : code == 255  ? "NBSP"
                                      : C(uint8_t(code));
      std::string cell = Fmt("%3d %02Xh ", code, code) + ch;
      cell.resize(13, ' ');
      line += cell + (col < 3 ? "     " : "");
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  lines.push_back("");
  lines.push_back("  Codes 0-31 and 127 are control codes, shown by their names.");
  return Join(lines);
}

std::string KeyscanTable() {
  // Codes as the BIOS keyboard service gives them: a character code, or 0;n for an extended
  // key (no character, n in the scan-code byte); -1 for none.
  constexpr int X = 0x100;
  struct Key {
    const char* name;
    int scan, normal, shift, ctrl, alt;
  };
  static const Key kKeys[] = {
      {"Esc", 0x01, 27, 27, 27, -1},        {"1 !", 0x02, 49, 33, -1, X + 120},
      {"2 @", 0x03, 50, 64, X + 3, X + 121}, {"3 #", 0x04, 51, 35, -1, X + 122},
      {"4 $", 0x05, 52, 36, -1, X + 123},   {"5 %", 0x06, 53, 37, -1, X + 124},
      {"6 ^", 0x07, 54, 94, 30, X + 125},   {"7 &", 0x08, 55, 38, -1, X + 126},
      {"8 *", 0x09, 56, 42, -1, X + 127},   {"9 (", 0x0A, 57, 40, -1, X + 128},
      {"0 )", 0x0B, 48, 41, -1, X + 129},   {"- _", 0x0C, 45, 95, 31, X + 130},
      {"= +", 0x0D, 61, 43, -1, X + 131},   {"Bksp", 0x0E, 8, 8, 127, -1},
      {"Tab", 0x0F, 9, X + 15, -1, -1},     {"Q", 0x10, 113, 81, 17, X + 16},
      {"W", 0x11, 119, 87, 23, X + 17},     {"E", 0x12, 101, 69, 5, X + 18},
      {"R", 0x13, 114, 82, 18, X + 19},     {"T", 0x14, 116, 84, 20, X + 20},
      {"Y", 0x15, 121, 89, 25, X + 21},     {"U", 0x16, 117, 85, 21, X + 22},
      {"I", 0x17, 105, 73, 9, X + 23},      {"O", 0x18, 111, 79, 15, X + 24},
      {"P", 0x19, 112, 80, 16, X + 25},     {"[ {", 0x1A, 91, 123, 27, -1},
      {"] }", 0x1B, 93, 125, 29, -1},       {"Enter", 0x1C, 13, 13, 10, -1},
      {"Ctrl", 0x1D, -1, -1, -1, -1},       {"A", 0x1E, 97, 65, 1, X + 30},
      {"S", 0x1F, 115, 83, 19, X + 31},     {"D", 0x20, 100, 68, 4, X + 32},
      {"F", 0x21, 102, 70, 6, X + 33},      {"G", 0x22, 103, 71, 7, X + 34},
      {"H", 0x23, 104, 72, 8, X + 35},      {"J", 0x24, 106, 74, 10, X + 36},
      {"K", 0x25, 107, 75, 11, X + 37},     {"L", 0x26, 108, 76, 12, X + 38},
      {"; :", 0x27, 59, 58, -1, -1},        {"' \"", 0x28, 39, 34, -1, -1},
      {"` ~", 0x29, 96, 126, -1, -1},       {"LShift", 0x2A, -1, -1, -1, -1},
      {"\\ |", 0x2B, 92, 124, 28, -1},      {"Z", 0x2C, 122, 90, 26, X + 44},
      {"X", 0x2D, 120, 88, 24, X + 45},     {"C", 0x2E, 99, 67, 3, X + 46},
      {"V", 0x2F, 118, 86, 22, X + 47},     {"B", 0x30, 98, 66, 2, X + 48},
      {"N", 0x31, 110, 78, 14, X + 49},     {"M", 0x32, 109, 77, 13, X + 50},
      {", <", 0x33, 44, 60, -1, -1},        {". >", 0x34, 46, 62, -1, -1},
      {"/ ?", 0x35, 47, 63, -1, -1},        {"RShift", 0x36, -1, -1, -1, -1},
      {"PrtSc *", 0x37, 42, -1, X + 114, -1}, {"Alt", 0x38, -1, -1, -1, -1},
      {"Space", 0x39, 32, 32, 32, 32},      {"CapsLk", 0x3A, -1, -1, -1, -1},
      {"F1", 0x3B, X + 59, X + 84, X + 94, X + 104}, {"F2", 0x3C, X + 60, X + 85, X + 95, X + 105},
      {"F3", 0x3D, X + 61, X + 86, X + 96, X + 106}, {"F4", 0x3E, X + 62, X + 87, X + 97, X + 107},
      {"F5", 0x3F, X + 63, X + 88, X + 98, X + 108}, {"F6", 0x40, X + 64, X + 89, X + 99, X + 109},
      {"F7", 0x41, X + 65, X + 90, X + 100, X + 110}, {"F8", 0x42, X + 66, X + 91, X + 101, X + 111},
      {"F9", 0x43, X + 67, X + 92, X + 102, X + 112}, {"F10", 0x44, X + 68, X + 93, X + 103, X + 113},
      {"NumLk", 0x45, -1, -1, -1, -1},      {"ScrLk", 0x46, -1, -1, -1, -1},
      {"Home 7", 0x47, X + 71, 55, X + 119, -1}, {"Up 8", 0x48, X + 72, 56, -1, -1},
      {"PgUp 9", 0x49, X + 73, 57, X + 132, -1}, {"Gray -", 0x4A, 45, 45, -1, -1},
      {"Left 4", 0x4B, X + 75, 52, X + 115, -1}, {"Pad 5", 0x4C, -1, 53, -1, -1},
      {"Right 6", 0x4D, X + 77, 54, X + 116, -1}, {"Gray +", 0x4E, 43, 43, -1, -1},
      {"End 1", 0x4F, X + 79, 49, X + 117, -1}, {"Down 2", 0x50, X + 80, 50, -1, -1},
      {"PgDn 3", 0x51, X + 81, 51, X + 118, -1}, {"Ins 0", 0x52, X + 82, 48, -1, -1},
      {"Del .", 0x53, X + 83, 46, -1, -1},  {"F11", 0x57, X + 133, X + 135, X + 137, X + 139},
      {"F12", 0x58, X + 134, X + 136, X + 138, X + 140},
  };
  constexpr int kCount = int(sizeof kKeys / sizeof kKeys[0]);
  auto code = [](int v) -> std::string {
    if (v < 0) return "--";
    if (v >= X) return "0;" + std::to_string(v - X);
    return std::to_string(v);
  };
  auto entry = [&](const Key& k) {
    char buf[80];
    std::snprintf(buf, sizeof buf, "%-7s %02Xh  %-5s %-5s %-5s %-5s", k.name, k.scan,
                  code(k.normal).c_str(), code(k.shift).c_str(), code(k.ctrl).c_str(),
                  code(k.alt).c_str());
    return std::string(buf);
  };
  std::vector<std::string> lines;
  lines.push_back("  Keyboard scan codes and the codes the BIOS gives (0;n: extended key)");
  lines.push_back("");
  std::string head = " Key     Scan Plain Shift Ctrl  Alt  ";
  std::string both = head + "   " + head.substr(1);
  while (both.back() == ' ') both.pop_back();
  lines.push_back(both);
  lines.push_back("");
  int half = (kCount + 1) / 2;
  for (int i = 0; i < half; ++i) {
    std::string line = " " + entry(kKeys[i]);
    if (i + half < kCount) line += "   " + entry(kKeys[i + half]);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  lines.push_back("");
  lines.push_back("  Shift, Ctrl, Alt and the lock keys give no code: they set the flag bytes");
  lines.push_back("  at 0040h:0017h and 0040h:0018h.  Scan codes are hexadecimal, the codes");
  lines.push_back("  decimal.");
  return Join(lines);
}

}  // namespace kvy
