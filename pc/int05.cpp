// INT 05h, print screen: the screen's text to the first printer, with the status byte at
// 0050h:0000h, so that a press while one prints does nothing.
#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

namespace {
constexpr uint8_t kPrtScReady = 0x00;
constexpr uint8_t kPrtScBusy = 0x01;
constexpr uint8_t kPrtScError = 0xFF;
}  // namespace

void Printers::SelectAltPrintScreen() {
  // Only the EGA and VGA BIOS carry the routine that knows screens of other than 25 rows.
  Adapter a = m_.video().adapter();
  if (a == Adapter::Ega || a == Adapter::Vga) alt_print_screen_ = true;
}

void Printers::Interrupt05(Regs&) {
  Memory& mem = m_.memory();
  if (mem.Get8(bda::kPrtScSegment, bda::kPrtScStatus) == kPrtScBusy) return;
  mem.Set8(bda::kPrtScSegment, bda::kPrtScStatus, kPrtScBusy);

  Video& v = m_.video();
  int rows = alt_print_screen_ ? v.rows() : 25;
  int cols = v.columns();
  auto put = [&](uint8_t b) { return !(BiosPrint(0, b) & lpt_status::kFailed); };
  bool ok = put('\r') && put('\n');
  for (int row = 0; ok && row < rows; ++row) {
    for (int col = 0; ok && col < cols; ++col) {
      uint8_t ch = v.CharAt(row, col);
      ok = put(ch ? ch : ' ');  // an empty cell prints as a blank
    }
    ok = ok && put('\r') && put('\n');
  }
  mem.Set8(bda::kPrtScSegment, bda::kPrtScStatus, ok ? kPrtScReady : kPrtScError);
}

}  // namespace pc
