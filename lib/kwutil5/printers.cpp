#include "lib/kwutil5/printers.h"

#include "lib/kwutil5/files.h"
#include "pc/access.h"

namespace kvy {

namespace {

int BiosStatus(int port) {
  pc::InterruptRegisters r;
  r.ax = 0x0200;
  r.dx = port - 1;
  pc::CallInterrupt(0x17, r, r);
  int status = 0, low = 0;
  SplitWord(r.ax, status, low);
  return status;
}

}  // namespace

void PrinterCheck(const int& port, int& result) {
  int status = BiosStatus(port), isSet = 0;
  TestBit(status, 1, isSet);
  result = isSet ? 0 : 1;
}

void PrinterOnline(const int& port, int& ready) {
  int status = BiosStatus(port), not_busy = 0, selected = 0;
  TestBit(status, 7, not_busy);
  TestBit(status, 4, selected);
  ready = not_busy && selected ? 1 : 0;
}

void PrintScreen() {
  pc::InterruptRegisters r;
  pc::CallInterrupt(0x05, r, r);
}

}  // namespace kvy
