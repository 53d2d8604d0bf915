#include "pc/config.h"

#include <cctype>
#include <fstream>
#include <sstream>

#include "pc/errors.h"

namespace pc {

namespace {

std::string Trim(const std::string& s) {
  size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  size_t b = s.find_last_not_of(" \t\r");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> Words(const std::string& s) {
  std::istringstream in(s);
  std::vector<std::string> w;
  for (std::string x; in >> x;) w.push_back(x);
  return w;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

bool ParseHex(const std::string& s, uint16_t& out) {
  if (s.empty() || s.size() > 4) return false;
  unsigned v = 0;
  for (char c : s) {
    int d = std::isdigit(uint8_t(c)) ? c - '0'
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                     : -1;
    if (d < 0) return false;
    v = v * 16 + unsigned(d);
  }
  out = uint16_t(v);
  return true;
}

bool ParseInt(const std::string& s, int lo, int hi, int& out) {
  if (s.empty() || s.size() > 6) return false;
  int v = 0;
  for (char c : s) {
    if (!std::isdigit(uint8_t(c))) return false;
    v = v * 10 + (c - '0');
  }
  if (v < lo || v > hi) return false;
  out = v;
  return true;
}

// The length of a UTF-8 sequence at s[i] that stands for a printable character, or 0.
size_t PrintableUtf8(const std::string& s, size_t i) {
  uint8_t c = uint8_t(s[i]);
  size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  uint32_t cp = c & (0x7F >> n);
  for (size_t k = 1; k < n; ++k) {
    uint8_t b = uint8_t(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b & 0x3F);
  }
  // Overlong forms, surrogates and the C1 controls (which some terminals obey) are not text.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
      (cp >= 0xD800 && cp <= 0xDFFF) || cp < 0xA0)
    return 0;
  return n;
}

}  // namespace

std::string ShownValue(const std::string& text, size_t limit) {
  std::string out;
  size_t shown = 0;
  for (size_t i = 0; i < text.size();) {
    uint8_t c = uint8_t(text[i]);
    size_t take = 1, width = 1;
    std::string piece;
    if (c >= 0x20 && c < 0x7F) {
      piece = text.substr(i, 1);
    } else if (size_t n = c >= 0x80 ? PrintableUtf8(text, i) : 0) {
      take = n;
      piece = text.substr(i, n);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
      piece = buf;
      width = piece.size();
    }
    if (shown + width > limit) return out + "...";
    out += piece;
    shown += width;
    i += take;
  }
  return out;
}

MachineConfig ParseMachineConfig(const std::string& text, const std::string& file_name) {
  MachineConfig c;
  // An editor may have put a byte-order mark before the first line.
  std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    auto fail = [&](const std::string& why) -> void {
      throw ConfigError(file_name + " line " + std::to_string(line_no) + ": " + why);
    };
    // A # at the start of the line or after a blank begins a comment.
    for (size_t i = 0; i < raw.size(); ++i)
      if (raw[i] == '#' && (i == 0 || raw[i - 1] == ' ' || raw[i - 1] == '\t')) {
        raw.resize(i);
        break;
      }
    std::string line = Trim(raw);
    if (line.empty()) continue;
    // A path cut short at a NUL would name another file than the line shows.
    if (line.find('\0') != std::string::npos) fail("a NUL byte is not allowed");
    size_t eq = line.find('=');
    if (eq == std::string::npos) fail("expected \"key = value\", found \"" + ShownValue(line) + "\"");
    std::string key = Lower(Trim(line.substr(0, eq)));
    std::string value = Trim(line.substr(eq + 1));
    std::string lvalue = Lower(value);
    auto bad = [&](const std::string& expected) {
      fail("bad value \"" + ShownValue(value) + "\" for " + key + " (expected " + expected + ")");
    };
    if (key == "adapter") {
      if (lvalue == "vga") c.adapter = Adapter::Vga;
      else if (lvalue == "ega") c.adapter = Adapter::Ega;
      else if (lvalue == "cga") c.adapter = Adapter::Cga;
      else if (lvalue == "mda") c.adapter = Adapter::Mda;
      else if (lvalue == "hercules") c.adapter = Adapter::Hercules;
      else bad("vga, ega, cga, mda or hercules");
    } else if (key == "mouse") {
      if (lvalue == "yes") c.mouse = true;
      else if (lvalue == "no") c.mouse = false;
      else bad("yes or no");
    } else if (key.size() == 7 && key.compare(0, 6, "drive.") == 0) {
      char letter = char(std::toupper(uint8_t(key[6])));
      if (letter < 'A' || letter > 'Z') fail("unknown key \"" + ShownValue(key) + "\"");
      if (value.empty()) bad("a host directory");
      c.drives[letter] = value;
      c.drive_lines[letter] = line_no;
    } else if (key == "lpt") {
      auto w = Words(value);
      if (w.size() != 4) bad("four hex words");
      for (size_t i = 0; i < 4; ++i)
        if (!ParseHex(w[i], c.lpt[i])) bad("four hex words");
    } else if (key == "disk") {
      auto w = Words(lvalue);
      if (w.size() == 1 && w[0] == "none") {
        c.disk.present = false;
      } else if (w.size() == 3 && ParseInt(w[0], 1, 1024, c.disk.cylinders) &&
                 ParseInt(w[1], 1, 256, c.disk.heads) && ParseInt(w[2], 1, 63, c.disk.sectors)) {
        c.disk.present = true;
      } else {
        bad("cylinders (1-1024) heads (1-256) sectors (1-63), or none");
      }
    } else if (key == "spooler") {
      if (lvalue == "resident") c.spooler_resident = true;
      else if (lvalue == "absent") c.spooler_resident = false;
      else bad("resident or absent");
    } else if (key == "spooler.capacity") {
      if (!ParseInt(value, 1, 32, c.spooler_capacity)) bad("a number from 1 to 32");
    } else if (key == "spooler.cps") {
      if (!ParseInt(value, 0, 100000, c.spooler_cps)) bad("a number from 0 to 100000");
    } else if (key == "sound") {
      if (lvalue == "bell") c.sound_bell = true;
      else if (lvalue == "off") c.sound_bell = false;
      else bad("bell or off");
    } else if (key.compare(0, 8, "printer.") == 0) {
      std::string rest = key.substr(8);
      bool status = rest.size() > 7 && rest.compare(rest.size() - 7, 7, ".status") == 0;
      if (status) rest.resize(rest.size() - 7);
      uint16_t base = 0;
      if (!ParseHex(rest, base) || base == 0) fail("unknown key \"" + ShownValue(key) + "\"");
      PrinterConfig& p = c.printers[base];
      if (status) {
        if (lvalue == "ready") p.status = PrinterStatusKind::Ready;
        else if (lvalue == "offline") p.status = PrinterStatusKind::Offline;
        else if (lvalue == "paper-out") p.status = PrinterStatusKind::PaperOut;
        else if (lvalue == "fault") p.status = PrinterStatusKind::Fault;
        else if (lvalue == "timeout") p.status = PrinterStatusKind::Timeout;
        else bad("ready, offline, paper-out, fault or timeout");
      } else {
        auto w = Words(value);
        std::string kind = w.empty() ? "" : Lower(w[0]);
        if (kind == "none" && w.size() == 1) {
          p.sink = {PrinterSink::Kind::None, "", {}};
        } else if (kind == "file" && w.size() >= 2) {
          // The path is the rest of the line, blanks and all.
          p.sink = {PrinterSink::Kind::File, Trim(value.substr(value.find_first_of(" \t"))), {}};
        } else if (kind == "command" && w.size() >= 2) {
          p.sink = {PrinterSink::Kind::Command, "", std::vector<std::string>(w.begin() + 1, w.end())};
        } else {
          bad("file PATH, command PROGRAM ARGUMENTS..., or none");
        }
      }
    } else {
      fail("unknown key \"" + ShownValue(key) + "\"");
    }
  }
  return c;
}

MachineConfig LoadMachineConfig(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  std::ifstream in(file, std::ios::binary);
  if (!in) throw ConfigError(file.string() + ": cannot be read");
  std::ostringstream ss;
  ss << in.rdbuf();
  return ParseMachineConfig(ss.str(), file.string());
}

}  // namespace pc

namespace pc {

void CheckDrives(const MachineConfig& config, const std::filesystem::path& root,
                 const std::string& file_name,
                 const std::function<void(const std::filesystem::path&)>& make_drive_c) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const bool fresh = !fs::exists(root / "state", ec);
  for (const auto& [letter, dir] : config.drives) {
    fs::path p = fs::path(dir).is_relative() ? root / dir : fs::path(dir);
    if (fs::is_directory(p, ec)) continue;
    auto line = config.drive_lines.find(letter);
    std::string where = line == config.drive_lines.end()
                            ? file_name + ": drive " + std::string(1, letter)
                            : file_name + " line " + std::to_string(line->second) + ": drive." +
                                  std::string(1, letter);
    if (letter == 'C' && fresh && make_drive_c && !fs::exists(fs::symlink_status(p, ec))) {
      try {
        make_drive_c(p);
        continue;
      } catch (const std::exception& e) {
        throw ConfigError(where + ": cannot make " + ShownValue(p.string(), 200) + ": " + e.what());
      }
    }
    bool exists = fs::exists(fs::symlink_status(p, ec));
    throw ConfigError(where + ": " + ShownValue(p.string(), 200) +
                      (exists ? " is not a directory" : " does not exist"));
  }
}

}  // namespace pc
