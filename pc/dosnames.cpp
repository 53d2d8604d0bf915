/*
 * Checks, trims and converts single components of DOS paths, and matches names against patterns in
 * the 11-character form without a dot. The functions share no state. Order matters to a caller all
 * the same: padding must be cut before a name is validated, since a blank is not a valid
 * character.
 */
#include "pc/dosnames.h"

#include <cctype>
#include <cstdint>

namespace pc {

namespace {

// Bytes from 80h up are accepted before isalnum is asked, so its answer concerns ASCII only. The
// dot and the wildcards are absent from the list; ValidDosName deals with them itself.
bool DosChar(uint8_t c) {
  if (c >= 0x80) return true;
  if (std::isalnum(c)) return true;
  static constexpr std::string_view kOthers = "!#$%&'()-@^_`{}~";
  return kOthers.find(char(c)) != std::string_view::npos;
}

}  // namespace

// Changes a to z only; bytes from 80h up stay as they are.
std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return out;
}

bool ValidDosName(std::string_view name, bool wildcards) {
  if (name.empty()) return false;
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  // "A.B.C" splits into "A" and "B.C", which is three characters long and so passes the length
  // test.
  if (ext.find('.') != std::string_view::npos) return false;
  for (std::string_view part : {base, ext})
    for (char c : part) {
      if (wildcards && (c == '?' || c == '*')) continue;
      if (!DosChar(uint8_t(c))) return false;
    }
  return true;
}

// Cuts trailing blanks from base and extension separately: "TWO  .ADD  " gives "TWO.ADD". Leading
// and inner blanks stay.
std::string WithoutPaddingBlanks(std::string_view component) {
  auto trimmed = [](std::string_view part) {
    while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
    return part;
  };
  const size_t dot = component.find('.');
  std::string out(trimmed(component.substr(0, dot)));
  if (dot != std::string_view::npos) {
    out += '.';
    out += trimmed(component.substr(dot + 1));
  }
  return out;
}

Device DeviceOf(std::string_view name) {
  // The extension does not count: "con.txt" is the console too.
  std::string base = UpperAscii(name.substr(0, name.find('.')));
  if (base == "CON") return Device::Con;
  if (base == "NUL") return Device::Nul;
  if (base == "PRN" || base == "LPT1") return Device::Prn;
  if (base == "LPT2") return Device::Lpt2;
  if (base == "LPT3") return Device::Lpt3;
  if (base == "AUX" || base == "COM1" || base == "COM2" || base == "COM3" || base == "COM4")
    return Device::Aux;
  return Device::None;
}

std::string FcbName(std::string_view name) {
  std::string out(11, ' ');
  // Split at the dot, these two would lose their place at the start of the field.
  if (name == "." || name == "..") {
    out.replace(0, name.size(), name);
    return out;
  }
  size_t dot = name.find('.');
  std::string base = UpperAscii(name.substr(0, dot));
  std::string ext = dot == std::string_view::npos ? "" : UpperAscii(name.substr(dot + 1));
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        for (size_t j = i; j < width; ++j) out[at + j] = '?';
        return;
      }
      out[at + i] = part[i];
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

// A "?" also matches a filling blank, so that pattern finds A.TXT. Case counts, so both sides
// should come from FcbName.
bool FcbMatch(std::string_view pattern, std::string_view name) {
  if (pattern.size() != 11 || name.size() != 11) return false;
  for (size_t i = 0; i < 11; ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

}  // namespace pc
