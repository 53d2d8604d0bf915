#include <algorithm>
#include <cctype>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace pc {

Dos::Dos(Machine& m) : m_(m) {}
Dos::~Dos() = default;

std::optional<std::filesystem::path> Dos::HostFile(const std::string& dos_path) {
  // Drive letter, then the components matched without regard to case.
  if (dos_path.size() < 3 || dos_path[1] != ':') return std::nullopt;
  char drive = char(std::toupper(uint8_t(dos_path[0])));
  auto it = m_.config().drives.find(drive);
  if (it == m_.config().drives.end()) return std::nullopt;
  std::filesystem::path p = it->second;
  if (p.is_relative()) p = m_.root() / p;
  std::string rest = dos_path.substr(2);
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && rest[i] == '\\') ++i;
    size_t j = rest.find('\\', i);
    std::string comp = rest.substr(i, j == std::string::npos ? std::string::npos : j - i);
    i = j == std::string::npos ? rest.size() : j;
    if (comp.empty()) continue;
    if (comp == "." || comp == "..") return std::nullopt;
    std::error_code ec;
    bool found = false;
    for (auto& e : std::filesystem::directory_iterator(p, ec)) {
      std::string name = e.path().filename().string();
      if (name.size() == comp.size() &&
          std::equal(name.begin(), name.end(), comp.begin(),
                     [](char a, char b) { return std::toupper(uint8_t(a)) == std::toupper(uint8_t(b)); })) {
        p = e.path();
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  if (!std::filesystem::is_regular_file(p)) return std::nullopt;
  return p;
}

void Dos::Interrupt21(Regs& r) {
  Keyboard& kb = m_.keyboard();
  switch (r.ah()) {
    case 0x02: ConsoleWriteRaw(std::string(1, char(r.dl()))); break;
    case 0x06:
      if (r.dl() != 0xFF) {
        ConsoleWriteRaw(std::string(1, char(r.dl())));
      } else if (auto w = kb.PopWord()) {
        r.set_al(uint8_t(*w) ? uint8_t(*w) : 0);
        if (uint8_t(*w) == 0) kb.PushWord(uint16_t(*w >> 8));  // the scan code follows
        r.set_zero(false);
      } else {
        r.set_al(0);
        r.set_zero(true);
        m_.IdlePoll();
      }
      break;
    case 0x07:
    case 0x08: {
      uint16_t w = kb.WaitWord();
      r.set_al(uint8_t(w));
      if (uint8_t(w) == 0) kb.PushWord(uint16_t(w >> 8));
      break;
    }
    case 0x09: {
      std::string s = m_.memory().ReadUntil(r.ds, r.dx, '$');
      ConsoleWriteRaw(s);
      break;
    }
    case 0x0B:
      if (kb.Empty()) {
        r.set_al(0x00);
        m_.IdlePoll();
      } else {
        r.set_al(0xFF);
        m_.Activity();
      }
      break;
    case 0x0C:
      kb.Flush();
      if (r.al() == 0x01 || r.al() == 0x06 || r.al() == 0x07 || r.al() == 0x08 || r.al() == 0x0A) {
        uint16_t keep = r.ax;
        r.set_ah(r.al());
        Interrupt21(r);
        r.ax = uint16_t((keep & 0xFF00) | r.al());
      }
      break;
    case 0x2A: {
      DateTime d = m_.Now();
      r.cx = uint16_t(d.year);
      r.set_dh(uint8_t(d.month));
      r.set_dl(uint8_t(d.day));
      r.set_al(uint8_t(d.weekday));
      break;
    }
    case 0x2C: {
      DateTime d = m_.Now();
      r.set_ch(uint8_t(d.hour));
      r.set_cl(uint8_t(d.minute));
      r.set_dh(uint8_t(d.second));
      r.set_dl(uint8_t(d.hundredths));
      break;
    }
    case 0x40:
      if (r.bx == 1 || r.bx == 2) {
        ConsoleWriteRaw(m_.memory().ReadBytes(r.ds, r.dx, r.cx));
        r.ax = r.cx;
        r.Ok();
      } else {
        r.Fail(6);  // invalid handle
      }
      break;
    default: r.Fail(1); break;  // invalid function
  }
}

}  // namespace pc
