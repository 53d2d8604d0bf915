// The runtime's console state.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

struct Console {
  int foreground = 7;
  int background = 0;
  // The attribute byte of the current colours; a foreground of 16 and above blinks.
  uint8_t attribute() const {
    uint8_t attr = uint8_t(((background & 0x0F) << 4) | (foreground & 0x0F));
    if (foreground & 0x10) attr |= 0x80;
    return attr;
  }
  bool wrap_pending = false;   // the last print ended on the last column
  std::string pending_key;     // the scan code still owed by OneKey after an extended key
};

}  // namespace pc
