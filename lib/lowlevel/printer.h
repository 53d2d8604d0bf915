// LOWLEVEL, printer side: printer status, the port table and the print screen. Ports are
// numbered 1 to 4 (LPT1 to LPT4) and passed by value; results come back as 16-bit values.
#pragma once
#include <cstdint>

namespace kvy {

// -1 when the printer on port is ready, else 0. A busy printer counts as ready; a status of 0
// (nothing reported) does not.
int16_t PrinterPortReady(int port);
// The BIOS status byte of port (0 to 255).
int16_t PrinterStatus(int port);
// Exchanges the BIOS table entries of ports a and b; numbers outside 1 to 4 wrap (5 is LPT1,
// 0 is LPT4). Lasts until the machine restarts.
void SwapPrinterPorts(int a, int b);
// The BIOS ignores print-screen requests while its status byte says one is in progress.
void DisablePrintScreen();
void EnablePrintScreen();
// Prints the screen when LPT1 is ready, selecting the alternate print-screen routine first on
// screens of more than 25 rows.
void PrintScreenIfReady();

}  // namespace kvy
