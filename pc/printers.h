// The parallel adapters (378h, 278h, 3BCh and any other machine.conf names), the BIOS printer
// table that picks LPT1..LPT4 among them, INT 17h and the print screen.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "pc/parallel.h"
#include "pc/types.h"

namespace pc {

class Machine;

class Printers {
 public:
  explicit Printers(Machine& m);
  ~Printers();
  void Interrupt17(Regs& r);
  void Interrupt05(Regs& r);
  // INT 10h AH = 12h BL = 20h: the alternate print-screen routine.
  void SelectAltPrintScreen();
  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);

  // INT 17h function 00h for printer `unit` (0 = LPT1): the adapter is looked up in the BIOS
  // table now. The status byte after the byte; a unit with no adapter times out.
  uint8_t PrintByte(int unit, uint8_t byte);
  // The adapter the BIOS table names for `unit`, or null.
  ParallelPort* AdapterOf(int unit);
  // The adapter at a base port, or null.
  ParallelPort* adapter(uint16_t base);

  // The program wrote into the BIOS printer table: the table is kept for later programs.
  void TableWritten();
  // Takes up the table an earlier program left in the machine state.
  void LoadTable();

  // The printer channel's column on the current line (LPRINT's print head).
  int& lprint_column() { return lprint_column_; }

 private:
  uint16_t TableWord(int unit);

  Machine& m_;
  std::map<uint16_t, std::unique_ptr<ParallelPort>> adapters_;
  bool alt_print_screen_ = false;
  int lprint_column_ = 0;
};

}  // namespace pc
