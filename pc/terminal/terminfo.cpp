// A terminal type's description, read on its own: the database's header defines a macro for
// every capability's name, which must reach no other code.
#include <unistd.h>

#include <algorithm>

#include "pc/terminal/terminal.h"

#include <curses.h>
#include <term.h>

namespace pc {

namespace {

bool Has(const char* name) {
  char* s = tigetstr(name);
  return s != nullptr && s != reinterpret_cast<char*>(-1);
}

}  // namespace

std::optional<TerminalTraits> ReadTerminalTraits(const std::string& term) {
  if (term.empty()) return std::nullopt;
  int error = 0;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) {
    // 1: a known type the library will not drive (a hardcopy terminal): it can do nothing we
    // need.
    if (error == 1) return TerminalTraits{};
    return std::nullopt;
  }
  TerminalTraits t;
  t.addresses_cursor = Has("cup");
  t.clears_screen = Has("clear");
  t.alternate_screen = Has("smcup");
  t.colors = std::max(tigetnum("colors"), 0);
  t.pairs = std::max(tigetnum("pairs"), 0);
  del_curterm(cur_term);
  return t;
}

}  // namespace pc
