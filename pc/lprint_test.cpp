/*
 * These tests print through a whole emulated machine and compare the bytes that reach the host
 * file named after the printer's port, or the message that ended the program. The machine sits in
 * an inner scope where a file is read back, so it is gone before the read, while the temporary
 * directory outlives it.
 */
#include "pc/lprint.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::RunResult;
using testing::TempDir;
using testing::TestMachine;

using pc::testing::ReadFile;

TEST(LPrint, LinesEndWithCrLfAndWrapAtEightyColumns) {
  struct Case {
    const char* what;
    std::function<void()> print;
    std::string bytes;
  };
  // Some cases capture this string by reference, so it must outlive the table.
  const std::string x80(80, 'x');
  // The break comes before the 81st character, not after the 80th, so exactly 80 columns get one
  // line end. The column also carries over between calls: after 70 characters, 10 of the next 20
  // still fit.
  const Case cases[] = {
      {"bytes unchanged", [] { LPrint(std::string("\x0e\x1bN\0\xe9", 5)); },
       std::string("\x0e\x1bN\0\xe9\r\n", 7)},
      {"no line end", [] { LPrint("ab", false); LPrint("c"); }, "abc\r\n"},
      {"exactly 80", [&] { LPrint(x80); }, x80 + "\r\n"},
      {"85 goes on", [&] { LPrint(x80 + "yyyyy"); }, x80 + "\r\nyyyyy\r\n"},
      {"pieces add up", [] { LPrint(std::string(70, 'a'), false); LPrint(std::string(20, 'b')); },
       std::string(70, 'a') + std::string(10, 'b') + "\r\n" + std::string(10, 'b') + "\r\n"},
      {"a CR starts the line again", [] { LPrint(std::string(70, 'a') + "\r", false); LPrint(std::string(20, 'b')); },
       std::string(70, 'a') + "\r" + std::string(20, 'b') + "\r\n"},
      {"numbers with their blanks", [] { LPrint(NumberText(5L) + NumberText(-3L)); }, " 5 -3 \r\n"},
      {"empty line", [] { LPrint(""); }, "\r\n"},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps its bytes apart from the previous one's.
    TempDir dir;
    {
      TestMachine t({}, dir.path());
      EXPECT_EQ(t.Run(c.print).how, RunResult::How::Returned) << c.what;
    }
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), c.bytes) << c.what;
  }
}

TEST(LPrint, FollowsTheTableAndEndsTheProgramOnAFault) {
  struct Case {
    PrinterStatusKind kind;
    uint16_t lpt1;
    const char* message;
  };
  const Case cases[] = {
      {PrinterStatusKind::Timeout, 0x378, "Device timeout"},
      {PrinterStatusKind::PaperOut, 0x378, "Out of paper"},
      {PrinterStatusKind::Fault, 0x378, "Device fault"},
      {PrinterStatusKind::Offline, 0x378, "Device fault"},
      {PrinterStatusKind::Ready, 0x0000, "Device timeout"},  // no LPT1 at all
  };
  for (const Case& c : cases) {
    TempDir dir;
    MachineConfig conf;
    conf.lpt[0] = c.lpt1;
    // The printer at 378h is set up even when LPT1 is 0, so in that case the timeout comes from
    // the empty table entry and not from the printer.
    conf.printers[0x378].status = c.kind;
    TestMachine t(conf, dir.path());
    RunResult r = t.Run([] { LPrint("never"); });
    EXPECT_EQ(r.how, RunResult::How::Error) << c.message;
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(LPrint, PrintsUpToTheFaultThenStops) {
  TempDir dir;
  {
    TestMachine t({}, dir.path());
    // Four bytes are accepted before the paper runs out, so "abcd" is kept and neither "ef" nor
    // the line end follows.
    t.machine().printers().adapter(0x378)->SetStatus(PrinterStatusKind::PaperOut, 4);
    RunResult r = t.Run([] { LPrint("abcdef"); });
    EXPECT_EQ(r.message, "Out of paper");
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), "abcd");
}

TEST(LPrint, GoesToTheAdapterThatIsLpt1Now) {
  TempDir dir;
  {
    TestMachine t({}, dir.path());
    LPrint("one");
    // PokeWord goes through Machine::Poke, which tells the printers that their table was written.
    // The low byte 78h is the same in both ports, so no other port appears between the two byte
    // writes.
    PokeWord(bda::kSegment, bda::kPrinterTable, 0x278);
    LPrint("two");
  }
  EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), "one\r\n");
  EXPECT_EQ(ReadFile(dir.path() / "printers/278.prn"), "two\r\n");
}

}  // namespace
}  // namespace pc
