/*
 * Sets status bytes on simulated printer adapters and checks the answers derived from them, then
 * counts the bytes a print screen leaves in the printer's output file.
 */
#include "lib/kwutil5/printers.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "lib/lowlevel/printer.h"
#include "pc/printers.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::TempDir;
using pc::testing::TestMachine;

TEST(PrinterCheckAndOnline, ReadTheStatusBits) {
  struct Case {
    uint8_t status;
    int check, online;
  } cases[] = {
      {0x90, 1, 1}, {0x10, 1, 0}, {0x80, 1, 0}, {0x00, 1, 0}, {0x30, 1, 0},
      {0xFD, 1, 1}, {0x02, 0, 0}, {0x92, 0, 1}, {0xFF, 0, 1},
  };
  for (const Case& c : cases) {
    TestMachine t;
    // The other port reads as ready, so asking the wrong one would fail the cases that expect 0.
    t.machine().printers().adapter(0x378)->SetStatusByte(0x90);
    t.machine().printers().adapter(0x278)->SetStatusByte(c.status);
    int result = -7, ready = -7;
    PrinterCheck(2, result);
    PrinterOnline(2, ready);
    EXPECT_EQ(result, c.check) << int(c.status);
    EXPECT_EQ(ready, c.online) << int(c.status);
  }
}

TEST(PrintScreen, PrintsTheScreenUnlessAPrintIsMarkedInProgress) {
  TempDir dir;
  {
    // The machine is destroyed at the end of this block, before the file is read.
    TestMachine t({}, dir.path());
    DisablePrintScreen();
    PrintScreen();
    EnablePrintScreen();
    PrintScreen();
  }
  std::ifstream in(dir.path() / "printers/378.prn", std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  // The size of a single printout, 2052 bytes: the disabled call added nothing.
  EXPECT_EQ(ss.str().size(), 2u + 25 * 82);
}

}  // namespace
}  // namespace kvy
