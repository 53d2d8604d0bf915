#include "pc/lprint.h"

#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

namespace {

constexpr int kWidth = 80;

void Send(Printers& p, uint8_t byte) {
  uint8_t s = p.PrintByte(0, byte);
  if (s & lpt_status::kPaperOut) Fail(ErrorCode::OutOfPaper);
  if (s & lpt_status::kIoError) Fail(ErrorCode::DeviceFault);
  if (s & lpt_status::kTimeout) Fail(ErrorCode::DeviceTimeout);
}

}  // namespace

void LPrint(std::string_view text, bool newline) {
  Printers& p = CurrentMachine().printers();
  int& column = p.lprint_column();
  for (char c : text) {
    uint8_t b = uint8_t(c);
    if (b == '\r') {
      column = 0;
    } else if (b >= 0x20) {
      // Control bytes move no print head; the 81st character starts a line of its own.
      if (column == kWidth) {
        Send(p, '\r');
        Send(p, '\n');
        column = 0;
      }
      ++column;
    }
    Send(p, b);
  }
  if (newline) {
    Send(p, '\r');
    Send(p, '\n');
    column = 0;
  }
}

}  // namespace pc
