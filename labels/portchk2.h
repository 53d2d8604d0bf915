// PORTCHK2: the label manager's test of LPT1 before it sends anything; the same test and message
// as the contact and note manager's.
#pragma once
#include "lib/portchk1.h"

namespace kvy {

// True when the printer on LPT1 is ready. False after the not-ready message; the caller then
// ends with RestartNoPrinter.
inline bool CheckPrinterReady() { return PrinterPortCheck(); }

}  // namespace kvy
