// PORTCHK2: the label manager's test of LPT1 before it sends anything.
#pragma once

namespace kvy {

// True when the printer on LPT1 is ready. False after the not-ready message; the caller then
// ends with RestartNoPrinter.
bool CheckPrinterReady();

}  // namespace kvy
