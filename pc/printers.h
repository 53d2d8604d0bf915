// The parallel adapters (378h, 278h, 3BCh and any other machine.conf names), the BIOS printer
// table that picks LPT1..LPT4 among them, INT 17h (int17.cpp) and the print screen (int05.cpp).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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

  // INT 17h function 00h as a program calls it, for printer `unit` (0 = LPT1): the adapter is
  // looked up in the BIOS table now; the status byte after the byte; a unit with no adapter
  // times out. Printing is the program's work, not waiting. A printer that is busy because its
  // sink takes nothing is waited for up to the BIOS time-out, the program answering signals
  // and the screen kept up all the while.
  uint8_t BiosPrint(int unit, uint8_t byte);
  // The same for a run of bytes, up to the first the printer does not take; `taken` counts
  // the ones it took. The status after the last byte tried.
  uint8_t BiosPrint(int unit, std::string_view bytes, size_t& taken);
  // A byte from the background (the spooler): on the sink before the status comes back, and
  // never waited for, so that what the spooler counts as printed is printed.
  uint8_t PrintByte(int unit, uint8_t byte);
  // A run from the background in one write, as far as the printer takes it now; PrintByte
  // then tells why it stopped.
  size_t PrintThrough(int unit, std::string_view bytes);
  // Every adapter hands its held bytes to its sink, as far as the sink takes them now, and
  // goes on with the steady clock (Tick).
  void Flush();
  // The earliest moment (steady clock) at which an adapter needs the machine awake although the
  // program only waits for input; -1 for none.
  int64_t WakeAt() const;
  // The steady clock reads `now`: held bytes go on, a command's job that has taken nothing for
  // its time-out ends, and commands that ended are looked at.
  void Tick(int64_t now);
  // The earliest time Tick has a job to end, for a machine that sleeps until then.
  std::optional<int64_t> NextDeadline() const;
  // Before another program has the machine, so that what this one printed comes first: every
  // adapter hands on what it holds, waiting a while for a slow sink, and every command's job
  // ends, the command given a while to finish.
  void Drain();
  // What the end of a program says of its printers, one line each (empty when nothing): the
  // failed jobs it was never told of, commands left with bytes they have not taken, and the
  // failures an earlier program handed on (`failed`: the run did not succeed); and commands
  // still running that took everything, whose jobs may yet succeed (`running`).
  struct EndLines {
    std::string failed;
    std::string running;
  };
  // The same as Drain, as the program ends: every command is given the end wait.
  EndLines Finish();
  // The program hands the terminal to the next by exec: the failures Finish gave are kept in
  // the machine state for the program that ends the run to name. False when they could not be.
  bool HandOn(const std::string& failed);
  // The failures handed on have been named: they are taken out of the machine state.
  void HandedOnNamed();
  // The machine state item that holds them, for a run whose machine has gone already.
  static constexpr const char* kHandedOnState = "printing";
  // The sink and the host's reason for the last printer fault a program was given.
  const std::string& fault_note() const { return fault_note_; }

  // The BIOS printer time-out, and how long the BIOS waits between two looks at a busy
  // printer. On a virtual clock a look moves the machine's time a long step at once, and the
  // sink is given a moment of the host's time to read.
  static constexpr int64_t kBusyTimeoutMicros = 10000000;
  static constexpr int64_t kBusyStepMicros = 20000;
  static constexpr int64_t kVirtualBusyStepMicros = 500000;
  static constexpr int64_t kVirtualGraceMicros = 10000;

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
  // The bytes of the line on its way there, kept so that a long printout allocates nothing.
  std::string& lprint_line() { return lprint_line_; }

 private:
  uint16_t TableWord(int unit);
  uint8_t AwaitPrinter(ParallelPort& p, uint8_t byte);
  void NoteFault(int unit, ParallelPort* p);

  Machine& m_;
  std::map<uint16_t, std::unique_ptr<ParallelPort>> adapters_;
  bool alt_print_screen_ = false;
  int lprint_column_ = 0;
  std::string lprint_line_;
  std::string fault_note_;
};

}  // namespace pc
