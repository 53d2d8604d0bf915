/*
 * Turns the BIOS printer status into yes-or-no results and raises the print-screen interrupt.
 */
#include "lib/kwutil5/printers.h"

#include "lib/kwutil5/files.h"
#include "lib/lowlevel/printer.h"
#include "pc/access.h"

namespace kvy {

void PrinterCheck(const int& port, int& result) {
  int status = PrinterStatus(port), isSet = 0;
  TestBit(status, 1, isSet);
  result = isSet ? 0 : 1;
}

void PrinterOnline(const int& port, int& ready) {
  int status = PrinterStatus(port), not_busy = 0, selected = 0;
  // The BIOS sets bit 7 when the printer is idle, so set means not busy.
  TestBit(status, 7, not_busy);
  TestBit(status, 4, selected);
  ready = not_busy && selected ? 1 : 0;
}

void PrintScreen() {
  pc::InterruptRegisters r;
  pc::CallInterrupt(0x05, r, r);
}

}  // namespace kvy
