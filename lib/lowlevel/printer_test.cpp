/*
 * Checks the printer routines through the places they act on: the status bytes of the test
 * machine's adapters, the port table and print-screen byte in BIOS memory, and the files that
 * collect printed output. Each test needs a live TestMachine before it calls a routine, because
 * the routines and the helpers here work on the current machine.
 */
#include "lib/lowlevel/printer.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>

#include "pc/bda.h"
#include "pc/printers.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::TempDir;
using pc::testing::TestMachine;

using pc::testing::ReadFile;

// The adapter is named by its I/O base, not by its port number, so the status stays with the
// hardware when the port table changes.
void SetStatus(uint16_t base, uint8_t status) {
  pc::CurrentMachine().printers().adapter(base)->SetStatusByte(status);
}

TEST(PrinterPortReady, ReadsTheBiosStatusOfTheNamedPort) {
  struct Case {
    uint8_t status;
    // Ready follows from the mask 0x2F: 0x90 & 0x2F is 0, so -1, while 0x30 & 0x2F is 0x20, so 0.
    // A status of 0x00 passes the mask but is refused separately.
    int16_t ready;
  } cases[] = {
      {0x90, -1}, {0x10, -1},  // a busy printer still counts as ready
      {0xD0, -1}, {0x00, 0},  {0x30, 0}, {0xB0, 0}, {0x98, 0},
      {0x91, 0},  {0x92, 0},  {0x94, 0}, {0x80, -1},
  };
  for (const Case& c : cases) {
    TestMachine t;
    // LPT1 gets a fixed status of its own, so that reading the wrong port would show.
    SetStatus(0x378, 0x90);
    SetStatus(0x278, c.status);
    EXPECT_EQ(PrinterPortReady(2), c.ready) << int(c.status);
    EXPECT_EQ(PrinterStatus(2), c.status);
    EXPECT_EQ(PrinterStatus(1), 0x90);
  }
  // LPT3 has no adapter: the BIOS hands AH back as it came, which is no printer's status.
  TestMachine t;
  EXPECT_EQ(PrinterPortReady(3), 0);
  // The call goes in with AX = 0x0200, so AH comes back as 2, and that bit is in the not-ready
  // mask.
  EXPECT_EQ(PrinterStatus(3), 0x02);
  EXPECT_EQ(PrinterPortReady(0), 0);
}

TEST(SwapPrinterPorts, OutputFollowsTheExchangedTable) {
  TestMachine t;
  // The adapter at 0x278 is out of service. After the exchange port 1 reaches it, and port 2
  // reaches the ready one.
  SetStatus(0x278, 0x30);
  EXPECT_EQ(PrinterPortReady(1), -1);
  SwapPrinterPorts(1, 2);
  EXPECT_EQ(PrinterPortReady(1), 0);
  EXPECT_EQ(PrinterPortReady(2), -1);
}

TEST(PrintScreenIfReady, PrintsAllRowsOfATallScreenAndNothingWhenNotReady) {
  // A page takes 82 bytes a row, for 80 columns and two more, plus 2 for the whole page: 2052
  // bytes for 25 rows and 4102 for 50.
  const size_t page25 = 2 + 25 * 82, page50 = 2 + 50 * 82;
  {
    TempDir dir;
    {
      TestMachine t({}, dir.path());
      PrintScreenIfReady();
      PrintScreenIfReady();
    }
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn").size(), 2 * page25);
  }
  {
    TempDir dir;
    {
      TestMachine t({}, dir.path());
      pc::TextMode(50);
      SetStatus(0x378, 0x30);
      PrintScreenIfReady();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "printers/378.prn"));
  }
  {
    TempDir dir;
    {
      TestMachine t({}, dir.path());
      pc::TextMode(50);
      PrintScreenIfReady();
      // The second call skips the selection, and must still print all 50 rows.
      PrintScreenIfReady();
    }
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn").size(), 2 * page50);
  }
  {
    // A program started afresh selects the alternate routine again on its first call.
    TempDir dir;
    {
      TestMachine t({}, dir.path());
      pc::TextMode(43);
      PrintScreenIfReady();
    }
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn").size(), 2 + 43 * 82);
  }
}

// Reads the four port entries, one 16-bit word each, in the order LPT1 to LPT4.
std::array<uint16_t, 4> Table() {
  std::array<uint16_t, 4> t{};
  for (int i = 0; i < 4; ++i)
    t[size_t(i)] = pc::PeekWord(pc::bda::kSegment, uint16_t(pc::bda::kPrinterTable + 2 * i));
  return t;
}

void SetTable(std::array<uint16_t, 4> t) {
  for (int i = 0; i < 4; ++i)
    pc::PokeWord(pc::bda::kSegment, uint16_t(pc::bda::kPrinterTable + 2 * i), t[size_t(i)]);
}

TEST(SwapPrinterPorts, ExchangesTableWordsAndWrapsPortNumbers) {
  TestMachine t;
  const std::array<uint16_t, 4> start{0x378, 0x278, 0x3BC, 0x2BC};
  struct Case {
    int a, b;
    std::array<uint16_t, 4> after;
  } cases[] = {
      {1, 2, {0x278, 0x378, 0x3BC, 0x2BC}},
      {2, 1, {0x278, 0x378, 0x3BC, 0x2BC}},
      {1, 4, {0x2BC, 0x278, 0x3BC, 0x378}},
      {5, 3, {0x3BC, 0x278, 0x378, 0x2BC}},  // 5 means LPT1
      {0, 2, {0x378, 0x2BC, 0x3BC, 0x278}},  // 0 means LPT4
      {3, 3, {0x378, 0x278, 0x3BC, 0x2BC}},
  };
  for (const Case& c : cases) {
    SetTable(start);
    SwapPrinterPorts(c.a, c.b);
    EXPECT_EQ(Table(), c.after) << c.a << "," << c.b;
    // The exchange is its own inverse, also for wrapped numbers and for a port exchanged with
    // itself.
    SwapPrinterPorts(c.a, c.b);
    EXPECT_EQ(Table(), start) << "twice restores, " << c.a << "," << c.b;
  }
}

TEST(PrintScreenStatus, DisableAndEnableSetTheBiosByte) {
  TestMachine t;
  DisablePrintScreen();
  EXPECT_EQ(pc::Peek(pc::bda::kPrtScSegment, pc::bda::kPrtScStatus), 1);
  EnablePrintScreen();
  EXPECT_EQ(pc::Peek(pc::bda::kPrtScSegment, pc::bda::kPrtScStatus), 0);
}

}  // namespace
}  // namespace kvy
