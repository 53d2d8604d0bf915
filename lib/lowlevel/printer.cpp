#include "lib/lowlevel/printer.h"

#include <cstdint>

#include "pc/access.h"
#include "pc/bda.h"

namespace kvy {

namespace {

// Set once the alternate print-screen routine is in place; it stays for the program's run.
pc::RunStatic<uint8_t> alt_print_screen;

uint8_t& AltPrintScreenFlag() { return alt_print_screen.get(); }

// Bits of the status byte that mean the printer cannot take output: time-out, the two reserved
// bits, I/O error and out of paper.
constexpr int kNotReadyBits = 0x2F;

int BiosStatus(int port) {
  pc::InterruptRegisters r;
  r.ax = 0x0200;
  // Only DL counts down; a port number above 255 keeps its high byte in DH.
  r.dx = (port & 0xFF00) | ((port - 1) & 0xFF);
  pc::CallInterrupt(0x17, r, r);
  return (r.ax >> 8) & 0xFF;
}

}  // namespace

int16_t PrinterPortReady(int port) {
  const int s = BiosStatus(port);
  return (s != 0 && (s & kNotReadyBits) == 0) ? -1 : 0;
}

int16_t PrinterStatus(int port) { return int16_t(BiosStatus(port)); }

void SwapPrinterPorts(int a, int b) {
  const uint16_t i = uint16_t(pc::bda::kPrinterTable + 2 * ((a - 1) & 3));
  const uint16_t j = uint16_t(pc::bda::kPrinterTable + 2 * ((b - 1) & 3));
  const uint16_t first = pc::PeekWord(pc::bda::kSegment, i);
  pc::PokeWord(pc::bda::kSegment, i, pc::PeekWord(pc::bda::kSegment, j));
  pc::PokeWord(pc::bda::kSegment, j, first);
}

void DisablePrintScreen() { pc::Poke(pc::bda::kPrtScSegment, pc::bda::kPrtScStatus, 1); }

void EnablePrintScreen() { pc::Poke(pc::bda::kPrtScSegment, pc::bda::kPrtScStatus, 0); }

void PrintScreenIfReady() {
  if (PrinterPortReady(1) == 0) return;
  // The original BIOS routine knows only 25 rows; the alternate routine of the EGA and VGA
  // prints every row of a taller screen.
  uint8_t& alternate = AltPrintScreenFlag();
  if (alternate == 0 && pc::Peek(pc::bda::kSegment, pc::bda::kRows) >= 25) {
    pc::InterruptRegisters r;
    r.ax = 0x1200;
    r.bx = 0x0020;
    pc::CallInterrupt(0x10, r, r);
    alternate = 1;
  }
  pc::InterruptRegisters r;
  pc::CallInterrupt(0x05, r, r);
}

}  // namespace kvy
