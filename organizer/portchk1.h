// PORTCHK1: the printing operations' test of LPT1 before they open anything.
#pragma once

namespace kvy {

// True when the printer on LPT1 is ready; false after the not-ready message. The operation then
// ends with RestartMainMenu.
bool PrinterPortCheck();

}  // namespace kvy
