// The runtime's console state.
#pragma once
#include <string>

namespace pc {

struct Console {
  int foreground = 7;
  int background = 0;
  bool wrap_pending = false;   // the last print ended on the last column
  std::string pending_key;     // the scan code still owed by OneKey after an extended key
};

}  // namespace pc
