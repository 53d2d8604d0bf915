#include "pc/printers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pc/bda.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"
#include "pc/testing/printing.h"

namespace pc {
namespace {

using testing::Int17;
using testing::TempDir;
using testing::TestMachine;

using pc::testing::ReadFile;

TEST(Printers, BytesReachTheFileSinkExactlyAndAreAppended) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "printers");
  std::ofstream(dir.path() / "printers/378.prn", std::ios::binary) << "old";
  {
    TestMachine t({}, dir.path());
    // The explicit length of 7 keeps the NUL; without it the string would end after "A".
    for (char c : std::string("A\0\x1b" "N\r\n\xff", 7)) EXPECT_EQ(Int17(0x00, 0, uint8_t(c)), 0x90);
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), std::string("oldA\0\x1b" "N\r\n\xff", 10));
  // An adapter that was given no byte must not leave an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "printers/278.prn"));
}

TEST(Printers, StatusOfEachKindAndWhetherTheByteIsPrinted) {
  struct Case {
    PrinterStatusKind kind;
    // In the fault rows `after_write` is `status` with the time-out bit 0x01 added. Paper out is
    // 0x20 + 0x10 + 0x08 = 0x38, and 0x39 once a byte is refused.
    uint8_t status, after_write;
  };
  const Case cases[] = {
      {PrinterStatusKind::Ready, 0x90, 0x90},   {PrinterStatusKind::Offline, 0x08, 0x09},
      {PrinterStatusKind::PaperOut, 0x38, 0x39}, {PrinterStatusKind::Fault, 0x18, 0x19},
      {PrinterStatusKind::Timeout, 0x00, 0x01},
  };
  for (const Case& c : cases) {
    TempDir dir;
    MachineConfig conf;
    conf.printers[0x378].status = c.kind;
    {
      TestMachine t(conf, dir.path());
      EXPECT_EQ(Int17(0x02, 0), c.status) << int(c.kind);
      EXPECT_EQ(Int17(0x01, 0), c.status) << int(c.kind);
      EXPECT_EQ(Int17(0x00, 0, 'x'), c.after_write) << int(c.kind);
    }
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), c.kind == PrinterStatusKind::Ready ? "x" : "");
  }
}

TEST(Printers, FaultAfterSomeBytesAndAFaultCleared) {
  TempDir dir;
  {
    TestMachine t({}, dir.path());
    t.machine().printers().adapter(0x378)->SetStatus(PrinterStatusKind::PaperOut, 3);
    std::string results;
    for (char c : std::string("abcde")) results += char(Int17(0x00, 0, uint8_t(c)));
    EXPECT_EQ(results, "\x90\x90\x90\x39\x39");  // the tray is empty after the third byte
    t.machine().printers().adapter(0x378)->SetStatus(PrinterStatusKind::Ready);
    EXPECT_EQ(Int17(0x00, 0, 'f'), 0x90);
  }
  // The refused d and e are gone for good: clearing the fault prints f next and does not bring
  // them back.
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), "abcf");
}

TEST(Printers, TableIsLookedUpForEveryByte) {
  TempDir dir;
  {
    TestMachine t({}, dir.path());
    Int17(0x00, 0, '1');
    // The 1 may still be held by 378h when LPT1 moves to 278h; it has to come out on the adapter
    // that took it.
    PokeWord(bda::kSegment, bda::kPrinterTable, 0x278);
    Int17(0x00, 0, '2');
    // Unit 2 has a table word of 0, unit 4 does not exist: the status query comes back with AH
    // as it went, which reads as not ready, and a byte times out.
    EXPECT_EQ(Int17(0x02, 2), 0x02);
    EXPECT_EQ(Int17(0x00, 2, 'x'), 0x01);
    EXPECT_EQ(Int17(0x02, 4), 0x02);
    // The low byte of 0x0100 is 0, so a lookup by DL alone would print this x on LPT1, and 278.prn
    // would read "2x".
    EXPECT_EQ(Int17(0x00, 0x0100, 'x'), 0x01);
    // 3BCh has no sink: the printer is there and its paper goes nowhere.
    PokeWord(bda::kSegment, bda::kPrinterTable, 0x3BC);
    EXPECT_EQ(Int17(0x00, 0, 'z'), 0x90);
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), "1");
  EXPECT_EQ(ReadFile(dir.path() / "printers/278.prn"), "2");
}

TEST(Printers, AnExchangeHoldsForTheNextMachineOnTheSameRoot) {
  TempDir dir;
  {
    TestMachine t({}, dir.path());
    PokeWord(bda::kSegment, bda::kPrinterTable, 0x278);
    // Table entries are words, so LPT2 is two bytes after LPT1.
    PokeWord(bda::kSegment, bda::kPrinterTable + 2, 0x378);
  }
  {
    TestMachine t({}, dir.path());
    EXPECT_EQ(PeekWord(bda::kSegment, bda::kPrinterTable), 0x278);
    EXPECT_EQ(PeekWord(bda::kSegment, bda::kPrinterTable + 2), 0x378);
    Int17(0x00, 0, 'a');
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/278.prn"), "a");
  // Removing the state restarts the machine with the power-on table.
  std::filesystem::remove_all(dir.path() / "state");
  TestMachine t({}, dir.path());
  EXPECT_EQ(PeekWord(bda::kSegment, bda::kPrinterTable), 0x378);
}

TEST(Printers, DamagedTableRecordLeavesThePowerOnTable) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "state");
  // The first word reads as a port and the second does not. LPT2 must still come up as 278h.
  std::ofstream(dir.path() / "state/printers") << "378 zz\n";
  TestMachine t({}, dir.path());
  EXPECT_EQ(PeekWord(bda::kSegment, bda::kPrinterTable), 0x378);
  EXPECT_EQ(PeekWord(bda::kSegment, bda::kPrinterTable + 2), 0x278);
}

// Failures a program hands on as it gives the terminal to the next by exec: the next one's end
// names them first, hands them on again at its own switch, and takes them out once named.
TEST(Printers, FailuresHandedOnAtASwitchAreNamedByTheProgramThatEndsTheRun) {
  TempDir dir;
  const auto record = dir.path() / "state" / Printers::kHandedOnState;
  const std::string line = "printer.378 (command lp -d q): ended with exit status 1: lp: not accepting jobs\n";
  {
    TestMachine t({}, dir.path());
    EXPECT_TRUE(t.machine().printers().HandOn(line));
  }
  for (int program = 0; program < 2; ++program) {
    TestMachine t({}, dir.path());
    const Printers::EndLines end = t.machine().printers().Finish();
    EXPECT_EQ(end.failed, line) << program;
    if (program == 0) EXPECT_TRUE(t.machine().printers().HandOn(end.failed));
    else t.machine().printers().HandedOnNamed();
  }
  EXPECT_FALSE(std::filesystem::exists(record));
  // A switch with nothing to hand on leaves nothing behind; a record that is not the machine's
  // own is shown as text.
  std::ofstream(record) << "\x1b]2;x\x07 jam\n\n";
  TestMachine t({}, dir.path());
  EXPECT_EQ(t.machine().printers().Finish().failed, "\\x1B]2;x\\x07 jam\n");
  EXPECT_TRUE(t.machine().printers().HandOn(""));
  EXPECT_FALSE(std::filesystem::exists(record));
}

TEST(Printers, CommandSinkGetsTheBytesOnItsStandardInput) {
  TempDir dir;
  MachineConfig conf;
  auto out = dir.path() / "out.txt";
  conf.printers[0x378].sink = {PrinterSink::Kind::Command, "", {"tee", "-a", out.string()}};
  conf.printers[0x278].sink = {PrinterSink::Kind::Command, "", {"/nonexistent/lp"}};
  {
    TestMachine t(conf, dir.path());
    for (char c : std::string("job; rm -rf x\r\n")) EXPECT_EQ(Int17(0x00, 0, uint8_t(c)), 0x90);
    // A command that cannot start is a printer fault, not lost output reported as printed.
    EXPECT_EQ(Int17(0x00, 1, 'x'), 0x19);
    EXPECT_EQ(Int17(0x02, 1), 0x18);
  }
  // Destroying the machine closes the command's input and gives it time to finish, so tee has
  // written everything by now. The semicolon and what follows arrive as plain data.
  EXPECT_EQ(ReadFile(out), "job; rm -rf x\r\n");
}

TEST(Printers, PortsLatchStrobeAndShowTheStatusLines) {
  TempDir dir;
  MachineConfig conf;
  conf.printers[0x278].status = PrinterStatusKind::PaperOut;
  {
    TestMachine t(conf, dir.path());
    // Writing the data port only latches the byte. It is printed when control bit 0 goes from 0 to
    // 1, here from 0x0C to 0x0D, so the file ends up with a single Q.
    Out(0x378, 'Q');
    EXPECT_EQ(In(0x378), 'Q');
    Out(0x37A, 0x0D);  // strobe on: the printer takes the byte
    Out(0x37A, 0x0C);
    Out(0x37A, 0x0C);  // no new strobe, nothing more
    // The port shows ACK (0x40) and ERROR (0x08) inverted against the BIOS byte, with the low
    // three bits set: ready 0x90 becomes 0xD8, then 0xDF, and paper out 0x38 becomes 0x70, then
    // 0x77.
    EXPECT_EQ(In(0x379), 0xDF);  // not busy, ACK high, selected, no error
    EXPECT_EQ(In(0x279), 0x77);  // busy, paper out, selected, ERROR low
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), "Q");
}

TEST(Printers, PrintScreenPrintsTheRowsAndKeepsItsStatusByte) {
  TempDir dir;
  MachineConfig conf;
  {
    TestMachine t(conf, dir.path());
    Cls();
    Locate(1, 1);
    Print("top");
    Locate(25, 78);
    Print("end");
    InterruptRegisters r;
    CallInterrupt(0x05, r, r);
    EXPECT_EQ(Peek(bda::kPrtScSegment, bda::kPrtScStatus), 0x00);
    Poke(bda::kPrtScSegment, bda::kPrtScStatus, 0x01);  // in progress: a request is ignored
    CallInterrupt(0x05, r, r);
  }
  // The printout starts with a line break, and rows keep their trailing blanks. A second copy from
  // the ignored request would make the file longer than 2 + 25 * 82 = 2052 bytes.
  std::string expect = "\r\n";
  for (int row = 1; row <= 25; ++row) {
    std::string line(80, ' ');
    if (row == 1) line.replace(0, 3, "top");
    // Column 78 on the screen is index 77 here, so "end" fills the last three cells.
    if (row == 25) line.replace(77, 3, "end");
    expect += line + "\r\n";
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), expect);
}

TEST(Printers, PrintScreenOfFiftyRowsNeedsTheAlternateRoutine) {
  for (bool alternate : {false, true}) {
    TempDir dir;
    {
      TestMachine t({}, dir.path());
      TextMode(50);
      InterruptRegisters r;
      if (alternate) {
        r.ax = 0x1200;
        r.bx = 0x0020;
        CallInterrupt(0x10, r, r);
      }
      CallInterrupt(0x05, r, r);
    }
    size_t rows = alternate ? 50 : 25;
    // A row is 80 characters plus CR LF. The default routine stops at 25 rows even in 50-row mode,
    // giving 2052 bytes; the alternate one gives 4102.
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn").size(), 2 + rows * 82) << alternate;
  }
}

TEST(Printers, PrintScreenOnAFaultyPrinterReportsTheError) {
  TempDir dir;
  MachineConfig conf;
  conf.printers[0x378].status = PrinterStatusKind::Offline;
  TestMachine t(conf, dir.path());
  InterruptRegisters r;
  CallInterrupt(0x05, r, r);
  // 0xFF marks a print screen that failed, as against 0x00 for one that finished and 0x01 for one
  // in progress.
  EXPECT_EQ(Peek(bda::kPrtScSegment, bda::kPrtScStatus), 0xFF);
}

}  // namespace
}  // namespace pc
