// The runtime's printer channel LPT1, which follows the BIOS printer table.
#pragma once
#include <string_view>

namespace pc {

// LPRINT: the text and CR LF (none with newline false). The channel is 80 characters wide: a
// longer line goes on over the next printed lines. A printer fault ends the program with
// "Device timeout", "Out of paper" or "Device fault".
void LPrint(std::string_view text, bool newline = true);

}  // namespace pc
