#include "pc/lprint.h"

#include <algorithm>
#include <string>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

namespace {

constexpr int kWidth = 80;

}  // namespace

void LPrint(std::string_view text, bool newline) {
  Printers& p = CurrentMachine().printers();
  int& column = p.lprint_column();
  // The whole line goes to the printer in one run; a fault in it ends the program, so the
  // print head is never needed where the run stopped.
  std::string& bytes = p.lprint_line();
  bytes.clear();
  const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return uint8_t(c) >= 0x20; });
  if (plain && column + text.size() <= size_t(kWidth)) {
    // The common line: no control byte and room for all of it.
    bytes.assign(text);
    column += int(text.size());
  } else {
    for (char c : text) {
      uint8_t b = uint8_t(c);
      if (b == '\r') {
        column = 0;
      } else if (b >= 0x20) {
        // Control bytes move no print head; the 81st character starts a line of its own.
        if (column == kWidth) {
          bytes += "\r\n";
          column = 0;
        }
        ++column;
      }
      bytes.push_back(c);
    }
  }
  if (newline) {
    bytes += "\r\n";
    column = 0;
  }
  size_t taken = 0;
  // A fault ends the program as it would a write to PRN.
  if (uint16_t err = PrinterStatusError(p.BiosPrint(0, bytes, taken))) FailDos(err);
}

}  // namespace pc
