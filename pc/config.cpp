#include "pc/config.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <type_traits>
#include <utility>

#include "pc/errors.h"

namespace pc {

namespace {

// Carriage return counts as a blank, so files with CR LF line ends read the same.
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

// Changes ASCII letters only, whatever the locale, and leaves the bytes of UTF-8 text alone.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

// The words of a command as sh reads them, with nothing expanded: blanks part words; single
// quotes keep everything up to the next one; double quotes keep everything but a backslash
// before $ ` " or \, which stands for that character; a backslash outside quotes keeps the
// character after it. Nullopt for a quote left open or a backslash with nothing after it.
std::optional<std::vector<std::string>> CommandWords(const std::string& s) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == ' ' || c == '\t') {
      if (in_word) words.push_back(std::move(word));
      word.clear();
      in_word = false;
      continue;
    }
    in_word = true;
    if (c == '\\') {
      if (++i == s.size()) return std::nullopt;
      word += s[i];
    } else if (c == '\'') {
      size_t end = s.find('\'', i + 1);
      if (end == std::string::npos) return std::nullopt;
      word.append(s, i + 1, end - i - 1);
      i = end;
    } else if (c == '"') {
      for (++i;; ++i) {
        if (i == s.size()) return std::nullopt;
        if (s[i] == '"') break;
        if (s[i] == '\\' && i + 1 < s.size() && std::strchr("$`\"\\", s[i + 1])) ++i;
        word += s[i];
      }
    } else {
      word += c;
    }
  }
  if (in_word) words.push_back(std::move(word));
  return words;
}

bool PlainShellWord(const std::string& w) {
  if (w.empty()) return false;
  for (char c : w) {
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && (c == '\0' || !std::strchr("@%+=:,./-_", c))) return false;
  }
  return true;
}

// Where a comment begins: a # at the start of the line or after a blank. On a command line a
// # inside quotes or after a backslash belongs to the command.
size_t CommentStart(const std::string& raw, bool quoted) {
  char quote = 0;
  bool word_start = true;
  for (size_t i = 0; i < raw.size(); ++i) {
    const char c = raw[i];
    if (quote) {
      if (c == quote) quote = 0;
      else if (quote == '"' && c == '\\') ++i;
      continue;
    }
    if (c == '#' && word_start) return i;
    word_start = c == ' ' || c == '\t';
    if (!quoted) continue;
    if (c == '\\') ++i;
    else if (c == '\'' || c == '"') quote = c;
  }
  return std::string::npos;
}

// A printer line whose value is a command: its comments follow the command's quoting.
bool IsCommandLine(const std::string& raw) {
  size_t eq = raw.find('=');
  if (eq == std::string::npos) return false;
  std::string key = Lower(raw.substr(0, eq));
  size_t a = key.find_first_not_of(" \t");
  if (a == std::string::npos || key.compare(a, 8, "printer.") != 0) return false;
  size_t v = raw.find_first_not_of(" \t", eq + 1);
  if (v == std::string::npos || raw.size() - v < 7) return false;
  for (size_t i = 0; i < 7; ++i)
    if (std::tolower(uint8_t(raw[v + i])) != "command"[i]) return false;
  return v + 7 == raw.size() || raw[v + 7] == ' ' || raw[v + 7] == '\t';
}


// Four digits at most keep the value within 16 bits. A prefix such as 0x is refused, and `out` is
// written only on success.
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

// Six digits at most keep the sum far from overflow before the range is checked. A sign is not a
// digit, so negative numbers are refused.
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
  // The mask keeps the lead byte's share of the code point. For C3h A9h that is 3, and the loop
  // makes it 3 * 64 + 29h = E9h.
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

// One line of machine.conf, split at its = sign, and its refusal.
struct ConfLine {
  const std::string& file_name;
  int number;
  std::string key;     // lower case
  std::string value;
  std::string lvalue;  // the value in lower case
  [[noreturn]] void Fail(const std::string& why) const {
    throw ConfigError(file_name + " line " + std::to_string(number) + ": " + why);
  }
};

std::string BadValue(const ConfLine& l) {
  return "bad value \"" + ShownValue(l.value) + "\" for " + l.key;
}

// What a key sets: the machine's settings, and the drive or the printer a key of one names.
struct KeyTarget {
  MachineConfig& config;
  char drive = 0;
  PrinterConfig* printer = nullptr;
};

template <typename Owner>
Owner& Of(KeyTarget& t) {
  if constexpr (std::is_same_v<Owner, PrinterConfig>) return *t.printer;
  else return t.config;
}

// One key of machine.conf: its name (a pattern for the keys of each drive and each printer),
// the words a refused value is told with, and what takes a value, false for one it refuses.
// The words and the values taken come from one place, so that they say the same.
struct ConfKey {
  const char* name;
  std::string expected;
  std::function<bool(const ConfLine&, KeyTarget&)> take;
};

// "a, b or c".
std::string OneOf(const std::vector<std::string>& words) {
  std::string out;
  for (size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
    out += words[i];
  }
  return out;
}

// A key whose value is one of a few words, in any case.
template <typename Owner, typename T>
ConfKey Choice(const char* name, T Owner::*field,
               std::vector<std::pair<std::string, std::type_identity_t<T>>> choices) {
  std::vector<std::string> words;
  for (const auto& choice : choices) words.push_back(choice.first);
  return {name, OneOf(words), [field, choices](const ConfLine& l, KeyTarget& t) {
            for (const auto& [word, value] : choices) {
              if (l.lvalue != word) continue;
              Of<Owner>(t).*field = value;
              return true;
            }
            return false;
          }};
}

// A key whose value is a whole number from `lo` to `hi`, told as "WHAT from LO to HI".
template <typename Owner>
ConfKey Number(const char* name, const char* what, int Owner::*field, int lo, int hi) {
  return {name, std::string(what) + " from " + std::to_string(lo) + " to " + std::to_string(hi),
          [field, lo, hi](const ConfLine& l, KeyTarget& t) {
            return ParseInt(l.value, lo, hi, Of<Owner>(t).*field);
          }};
}

bool TakeDrive(const ConfLine& l, KeyTarget& t) {
  if (l.value.empty()) return false;
  t.config.drives[t.drive] = l.value;
  t.config.drive_lines[t.drive] = l.number;
  return true;
}

bool TakeLpt(const ConfLine& l, KeyTarget& t) {
  auto w = Words(l.value);
  if (w.size() != 4) return false;
  for (size_t i = 0; i < 4; ++i)
    if (!ParseHex(w[i], t.config.lpt[i])) return false;
  return true;
}

bool TakeDisk(const ConfLine& l, KeyTarget& t) {
  DiskConfig& d = t.config.disk;
  auto w = Words(l.lvalue);
  if (w.size() == 1 && w[0] == "none") {
    d.present = false;
    return true;
  }
  if (w.size() == 3 && ParseInt(w[0], 1, 1024, d.cylinders) && ParseInt(w[1], 1, 256, d.heads) &&
      ParseInt(w[2], 1, 63, d.sectors)) {
    d.present = true;
    return true;
  }
  return false;
}

bool TakeSink(const ConfLine& l, KeyTarget& t) {
  PrinterSink& sink = t.printer->sink;
  // The kind of sink is parted from what follows by the blanks that part the words of a
  // command, so that the line is read as it shows.
  const size_t cut = l.value.find_first_of(" \t");
  const std::string kind = Lower(l.value.substr(0, cut));
  const std::string after = cut == std::string::npos ? "" : Trim(l.value.substr(cut));
  if (kind == "none" && after.empty()) {
    sink = {PrinterSink::Kind::None, "", {}};
    return true;
  }
  if (kind == "file" && !after.empty()) {
    // The path is the rest of the line, blanks and all.
    sink = {PrinterSink::Kind::File, after, {}};
    return true;
  }
  if (kind != "command" || after.empty()) return false;
  auto words = CommandWords(after);
  if (!words) l.Fail(BadValue(l) + ": a quote is not closed, or a backslash has nothing after it");
  // An empty program name would only fail at the first print, as "not found".
  if (words->empty() || words->front().empty()) return false;
  sink = {PrinterSink::Kind::Command, "", std::move(*words)};
  return true;
}

const std::vector<ConfKey>& Keys() {
  static const std::vector<ConfKey> keys = {
      Choice("adapter", &MachineConfig::adapter,
             {{"vga", Adapter::Vga}, {"ega", Adapter::Ega}, {"cga", Adapter::Cga},
              {"mda", Adapter::Mda}, {"hercules", Adapter::Hercules}}),
      Choice("mouse", &MachineConfig::mouse, {{"yes", true}, {"no", false}}),
      {"drive.X", "a host directory", TakeDrive},
      {"lpt", "four hex words", TakeLpt},
      {"disk", "cylinders (1-1024) heads (1-256) sectors (1-63), or none", TakeDisk},
      Choice("spooler", &MachineConfig::spooler_resident, {{"resident", true}, {"absent", false}}),
      Number("spooler.capacity", "a number", &MachineConfig::spooler_capacity, 1, 32),
      Number("spooler.cps", "a number", &MachineConfig::spooler_cps, 0, 100000),
      Choice("sound", &MachineConfig::sound_bell, {{"bell", true}, {"off", false}}),
      {"printer.PORT", "file PATH, command PROGRAM ARGUMENTS..., or none", TakeSink},
      Choice("printer.PORT.status", &PrinterConfig::status,
             {{"ready", PrinterStatusKind::Ready},
              {"offline", PrinterStatusKind::Offline},
              {"paper-out", PrinterStatusKind::PaperOut},
              {"fault", PrinterStatusKind::Fault},
              {"timeout", PrinterStatusKind::Timeout}}),
      Number("printer.PORT.timeout", "seconds", &PrinterConfig::timeout_seconds, 0, 86400),
  };
  return keys;
}

const ConfKey* FindKey(const std::string& name) {
  for (const ConfKey& k : Keys())
    if (name == k.name) return &k;
  return nullptr;
}

// A key as the table names it, and as it is known when given twice ("drive.C" for drive.c,
// "printer.378" for printer.0378); nullopt for a drive or printer key that names none.
struct KeyName {
  std::string pattern, canonical;
  char drive = 0;
  uint16_t port = 0;
};

std::optional<KeyName> NameOf(const std::string& key) {
  if (key.size() == 7 && key.compare(0, 6, "drive.") == 0) {
    const char letter = char(std::toupper(uint8_t(key[6])));
    if (letter < 'A' || letter > 'Z') return std::nullopt;
    return KeyName{"drive.X", "drive." + std::string(1, letter), letter, 0};
  }
  if (key.compare(0, 8, "printer.") != 0) return KeyName{key, key, 0, 0};
  std::string rest = key.substr(8);
  auto ends = [&](const char* suffix) {
    const size_t n = std::strlen(suffix);
    if (rest.size() <= n || rest.compare(rest.size() - n, n, suffix) != 0) return false;
    rest.resize(rest.size() - n);
    return true;
  };
  const char* suffix = ends(".status") ? ".status" : ends(".timeout") ? ".timeout" : "";
  uint16_t base = 0;
  if (!ParseHex(rest, base) || base == 0) return std::nullopt;
  char canonical[32];
  std::snprintf(canonical, sizeof canonical, "printer.%X%s", unsigned(base), suffix);
  return KeyName{std::string("printer.PORT") + suffix, canonical, 0, base};
}

}  // namespace

// Makes text fit for a message: a control byte such as ESC becomes \x1B. The limit counts
// characters as shown, so a UTF-8 character is 1 and an escape is 4; the closing dots come on top
// of it.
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
    // Tested before the piece is added, so the cut never falls inside a character or an escape.
    if (shown + width > limit) return out + "...";
    out += piece;
    shown += width;
    i += take;
  }
  return out;
}

std::string ShellWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    if (PlainShellWord(w)) {
      out += w;
      continue;
    }
    out += '\'';
    for (char c : w) {
      if (c == '\'') out += "'\\''";
      else out += c;
    }
    out += '\'';
  }
  return out;
}

MachineConfig ParseMachineConfig(const std::string& text, const std::string& file_name) {
  MachineConfig c;
  std::map<std::string, int> seen;             // each key given, by its canonical spelling
  std::map<uint16_t, int> printer_lines;       // the first line that named each port
  // An editor may have put a byte-order mark before the first line.
  std::istringstream in(text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? text.substr(3) : text);
  std::string raw;
  int line_no = 0;
  while (std::getline(in, raw)) {
    ++line_no;
    ConfLine l{file_name, line_no, "", "", ""};
    if (size_t hash = CommentStart(raw, IsCommandLine(raw)); hash != std::string::npos)
      raw.resize(hash);
    std::string line = Trim(raw);
    if (line.empty()) continue;
    // A path cut short at a NUL would name another file than the line shows.
    if (line.find('\0') != std::string::npos) l.Fail("a NUL byte is not allowed");
    size_t eq = line.find('=');
    if (eq == std::string::npos) l.Fail("expected \"key = value\", found \"" + ShownValue(line) + "\"");
    l.key = Lower(Trim(line.substr(0, eq)));
    l.value = Trim(line.substr(eq + 1));
    l.lvalue = Lower(l.value);
    const std::optional<KeyName> name = NameOf(l.key);
    const ConfKey* key = name ? FindKey(name->pattern) : nullptr;
    if (!key) l.Fail("unknown key \"" + ShownValue(l.key) + "\"");
    // The same key twice leaves the user guessing which holds; both spellings of one drive or
    // one port are the same key.
    if (auto [it, fresh] = seen.emplace(name->canonical, line_no); !fresh)
      l.Fail(ShownValue(l.key) + " is given twice (first on line " + std::to_string(it->second) + ")");
    if (name->port) printer_lines.emplace(name->port, line_no);
    KeyTarget target{c, name->drive, name->port ? &c.printers[name->port] : nullptr};
    if (!key->take(l, target)) l.Fail(BadValue(l) + " (expected " + key->expected + ")");
  }
  // A printer line for a port with no adapter would print nowhere the programs can reach: the
  // machine has the three standard adapters and those that lpt names.
  std::set<uint16_t> adapters(std::begin(kStandardPrinterBases), std::end(kStandardPrinterBases));
  adapters.insert(c.lpt.begin(), c.lpt.end());
  for (const auto& [base, line] : printer_lines) {
    if (adapters.count(base)) continue;
    char what[160];
    std::snprintf(what, sizeof what,
                  "printer.%X: no adapter at port %X (the adapters are 378, 278, 3BC and the ports "
                  "that lpt names)",
                  unsigned(base), unsigned(base));
    throw ConfigError(file_name + " line " + std::to_string(line) + ": " + what);
  }
  return c;
}

// A file that does not exist means the default machine; one that exists but cannot be opened is an
// error.
MachineConfig LoadMachineConfig(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) return {};
  // Binary mode hands the bytes on unchanged, and the parser deals with CR, NUL and the byte-order
  // mark.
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
