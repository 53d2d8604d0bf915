// KWUTIL5, printer side: printer checks through the BIOS and the print screen. Ports are
// numbered 1 to 4 (LPT1 to LPT4).
#pragma once

namespace kvy {

// result = 0 when the BIOS status of port has bit 1 set, else 1.
void PrinterCheck(const int& port, int& result);
// ready = 1 when the printer on port is selected and not busy, else 0.
void PrinterOnline(const int& port, int& ready);
// The BIOS print screen.
void PrintScreen();

}  // namespace kvy
