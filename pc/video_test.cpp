#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "pc/access.h"
#include "pc/bda.h"
#include "pc/program.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::RunResult;
using testing::TestMachine;

// What one adapter should report at power-on, and which taller text modes it should accept.
struct AdapterCase {
  Adapter adapter;
  uint16_t equipment_video;  // bits 4-5
  uint8_t ega_info_nonzero;
  bool rows43, rows50;
};

TEST(Video, AdaptersAtPowerOnAndTheirTextModes) {
  const AdapterCase cases[] = {
      {Adapter::Mda, 0x30, 0, false, false},   {Adapter::Hercules, 0x30, 0, false, false},
      {Adapter::Cga, 0x20, 0, false, false},   {Adapter::Ega, 0x20, 1, true, false},
      {Adapter::Vga, 0x20, 1, true, true},
  };
  for (const auto& c : cases) {
    MachineConfig cfg;
    cfg.adapter = c.adapter;
    TestMachine t(cfg);
    // Adds the adapter's number to a failure message, since all cases share the same expectations.
    SCOPED_TRACE(int(c.adapter));
    EXPECT_EQ(PeekWord(bda::kSegment, bda::kEquipment) & 0x30, c.equipment_video);
    EXPECT_EQ(Peek(bda::kSegment, bda::kEgaInfo) != 0, c.ega_info_nonzero != 0);
    EXPECT_EQ(PeekWord(bda::kSegment, bda::kColumns), 80);
    EXPECT_EQ(Peek(bda::kSegment, bda::kRows), 24);
    // An unsupported mode raises a runtime error, which Run turns into a result instead of letting
    // it end the test. The machine is kept for the 50-row attempt below.
    auto r43 = t.Run([] { TextMode(43); });
    EXPECT_EQ(r43.how == RunResult::How::Returned, c.rows43);
    if (!c.rows43) {
      EXPECT_EQ(r43.message, "Illegal function call");
    } else {
      EXPECT_EQ(Peek(bda::kSegment, bda::kRows), 42);
    }
    auto r50 = t.Run([] { TextMode(50); });
    EXPECT_EQ(r50.how == RunResult::How::Returned, c.rows50);
    if (c.rows50) {
      EXPECT_EQ(Peek(bda::kSegment, bda::kRows), 49);
    }
  }
}

TEST(Video, PortsTellTheAdaptersApart) {
  auto probe = [](Adapter a) {
    MachineConfig cfg;
    cfg.adapter = a;
    TestMachine t(cfg);
    bool set = false, clear = false;
    // Both levels must turn up within the reads. An MDA shows bit 7 clear throughout, and a colour
    // adapter answers FFh, so it stays set.
    for (int i = 0; i < 100; ++i) ((In(0x3BA) & 0x80) ? set : clear) = true;
    bool bit7 = set && clear;  // vertical sync comes and goes only on a Hercules card
    Out(0x3CE, 8);
    Out(0x3CF, 1);
    // Selects the register again before reading it back; only the VGA returns the 1 just written,
    // while the others give FFh.
    Out(0x3CE, 8);
    uint8_t back = In(0x3CF);
    Out(0x3CF, 0xFF);
    uint16_t status = uint16_t(PeekWord(bda::kSegment, bda::kCrtPort) + 6);
    // Two successive reads must differ in bit 0, or a program waiting for retrace would hang.
    uint8_t s1 = In(status) & 1, s2 = In(status) & 1;
    return std::tuple(bit7, back == 1, s1 != s2);
  };
  EXPECT_EQ(probe(Adapter::Hercules), std::tuple(true, false, true));
  EXPECT_EQ(probe(Adapter::Mda), std::tuple(false, false, true));
  EXPECT_EQ(probe(Adapter::Ega), std::tuple(false, false, true));
  EXPECT_EQ(probe(Adapter::Vga), std::tuple(false, true, true));
}

TEST(Video, BiosScrollAndCursor) {
  TestMachine t;
  // Rows 1 to 5 get their own digit in column 1, so each move can be followed by row.
  for (int r = 1; r <= 5; ++r) {
    Locate(r, 1);
    Print(std::string(1, char('0' + r)));
  }
  InterruptRegisters regs;
  regs.ax = 0x0602;  // up two lines, rows 1-4 (0-based 0-3), columns 0-9
  regs.bx = 0x1E00;
  regs.cx = 0x0000;
  regs.dx = 0x0309;
  CallInterrupt(0x10, regs, regs);
  // The window held 1, 2, 3, 4 and now holds 3, 4 and two blanks in attribute 1Eh; row 5 lies
  // outside it and keeps its digit.
  EXPECT_EQ(t.Text(1, 1, 1), "3");
  EXPECT_EQ(t.Text(2, 1, 1), "4");
  EXPECT_EQ(t.Text(3, 1, 1), " ");
  EXPECT_EQ(t.Attr(4, 1), 0x1E);
  EXPECT_EQ(t.Text(5, 1, 1), "5");
  // Down one line over rows 1 to 5: 3, 4, blank, blank, 5 becomes blank, 3, 4, blank, blank, and
  // the 5 is pushed out. BX still carries the fill attribute from the first call.
  regs.ax = 0x0701;
  regs.cx = 0x0000;
  regs.dx = 0x0409;
  CallInterrupt(0x10, regs, regs);
  EXPECT_EQ(t.Text(1, 1, 1), " ");
  EXPECT_EQ(t.Text(2, 1, 1), "3");
  EXPECT_EQ(t.Text(5, 1, 1), " ");
  Locate(7, 12, 0);
  EXPECT_FALSE(t.machine().video().cursor_visible());
  regs.ax = 0x0300;
  regs.bx = 0;
  CallInterrupt(0x10, regs, regs);
  // Row 7, column 12 counted from 1 is row 6, column 11 from 0, hence DH = 06h and DL = 0Bh.
  EXPECT_EQ(regs.dx, 0x060B);
  Locate(-1, -1, 1);
  EXPECT_TRUE(t.machine().video().cursor_visible());
}

// The teletype wraps as soon as a character fills the last column. INT 10h knows nothing of the
// runtime: it writes over a wrap the runtime's Print left pending and scrolls in the attribute of
// the bottom-right cell. DOS's console output takes up that pending wrap first and scrolls in the
// runtime's colours.
struct TeletypeCaller {
  const char* name;
  std::function<void(TestMachine&)> write;  // writes "ab" and a line end
  std::string row24;                         // the text the caller's line leaves on row 24
};

void WriteThroughInt21(uint16_t ax, const std::string& text, uint16_t bx = 0) {
  FarPtr p = StoreBytes(text);
  InterruptRegistersEx r;
  r.ax = ax;
  r.bx = bx;
  r.cx = uint16_t(text.size());
  r.dx = p.off;
  r.ds = int(p.seg);
  r.es = -1;
  CallInterruptX(0x21, r, r);
}

// INT 21h 02h and 06h take the byte in DL.
void WriteByteByByte(uint16_t ax, const std::string& text) {
  for (char c : text) {
    InterruptRegisters r;
    r.ax = ax;
    r.dx = uint8_t(c);
    CallInterrupt(0x21, r, r);
  }
}

// Row 25 full of x in yellow on blue with the runtime's wrap pending; the runtime's colours are
// then light green on red.
void FillLastRowAndChangeColours() {
  Color(14, 1);
  Cls();
  Locate(25, 1);
  Print(std::string(80, 'x'));
  Color(10, 4);
}

TEST(Teletype, Int10WrapsAtOnceAndKnowsNothingOfTheRuntimesPendingWrap) {
  TestMachine t;
  FillLastRowAndChangeColours();
  InterruptRegisters r;
  for (char c : std::string("ab\r\n")) {
    r.ax = uint16_t(0x0E00 | uint8_t(c));
    r.bx = 0;
    CallInterrupt(0x10, r, r);
  }
  EXPECT_EQ(t.Row(23), std::string(79, 'x') + "a");
  EXPECT_EQ(t.Row(24).substr(0, 2), "b ");
  EXPECT_EQ(t.Attr(25, 1), 0x1E);
  EXPECT_EQ(CsrLin(), 25);
  EXPECT_EQ(Pos(), 1);

  Locate(25, 80);
  r.ax = 0x0E00 | 'c';
  CallInterrupt(0x10, r, r);
  EXPECT_EQ(t.Row(24).back(), 'c');
  EXPECT_EQ(t.Attr(25, 1), 0x1E);
  EXPECT_EQ(CsrLin(), 25);
  EXPECT_EQ(Pos(), 1);
}

TEST(Teletype, DosConsoleOutputTakesUpTheRuntimesPendingWrapAndScrollsInItsColours) {
  const std::vector<TeletypeCaller> callers = {
      {"INT 21h 02h", [](TestMachine&) { WriteByteByByte(0x0200, "ab\r\n"); }, "ab"},
      {"INT 21h 06h", [](TestMachine&) { WriteByteByByte(0x0600, "ab\r\n"); }, "ab"},
      {"INT 21h 09h", [](TestMachine&) { WriteThroughInt21(0x0900, "ab\r\n$"); }, "ab"},
      {"INT 21h 40h to the console", [](TestMachine&) { WriteThroughInt21(0x4000, "ab\r\n", 1); }, "ab"},
      {"the echo of a line read from the console", [](TestMachine& t) {
         t.script().Type("ab\r");
         t.Run([] {
           FarPtr buf = AllocData(128);
           InterruptRegistersEx r;
           r.ax = 0x3F00;
           r.bx = 0;
           r.cx = 128;
           r.dx = buf.off;
           r.ds = int(buf.seg);
           r.es = -1;
           CallInterruptX(0x21, r, r);
         });
       }, "ab"},
      {"a command that is not found", [](TestMachine& t) { t.Run([] { Shell("nosuchprogram"); }); },
       "Bad command or file name"},
  };
  for (const auto& c : callers) {
    TestMachine t;
    FillLastRowAndChangeColours();
    c.write(t);
    EXPECT_EQ(t.Row(23), std::string(80, 'x')) << c.name;
    EXPECT_EQ(t.Row(24).substr(0, c.row24.size() + 1), c.row24 + " ") << c.name;
    EXPECT_EQ(t.Attr(24, 1), 0x4A) << c.name;
    EXPECT_EQ(t.Attr(25, 1), 0x4A) << c.name;
    EXPECT_EQ(CsrLin(), 25) << c.name;
    EXPECT_EQ(Pos(), 1) << c.name;
  }

  TestMachine t;
  Color(14, 1);
  Cls();
  Color(10, 4);
  Locate(25, 80);
  WriteThroughInt21(0x4000, "c", 1);
  EXPECT_EQ(t.Row(24).back(), 'c');
  EXPECT_EQ(t.Attr(25, 1), 0x4A);
  EXPECT_EQ(CsrLin(), 25);
  EXPECT_EQ(Pos(), 1);
}

// The front end redraws only when something it shows has changed: rewriting a cell, the cursor
// or its shape with what is already there changes nothing.
TEST(Video, RewritingWhatIsThereIsNoChange) {
  TestMachine t;
  Video& v = t.machine().video();
  Locate(2, 1);
  Print("12:30:05 pm");
  // Taken after the printing, so that just the rewrites below are measured.
  uint64_t g = v.generation();
  for (int c = 0; c < 11; ++c) v.PutCell(1, c, v.CharAt(1, c), v.AttrAt(1, c));
  // A write straight into video memory must follow the same rule as PutCell.
  Poke(0xB800, 0, Peek(0xB800, 0));
  v.SetCursorShape(v.cursor_start(), v.cursor_end());
  v.SetCursor(v.cursor_row(), v.cursor_col());
  EXPECT_EQ(v.generation(), g);
  // Column 7 holds the 5 of the seconds, so this is a real change, like a clock ticking over.
  v.PutCell(1, 7, '6', v.AttrAt(1, 7));
  EXPECT_GT(v.generation(), g);
}

TEST(Memory, AddressesWrapInsideTheMegabyte) {
  TestMachine t;
  Poke(0xFFFF, 0x0010, 0x5A);  // FFFF:0010 is linear 100000h, which wraps to 0
  EXPECT_EQ(Peek(0x0000, 0x0000), 0x5A);
  PokeWord(0x1234, 0xFFFF, 0xBEEF);  // the high byte wraps inside the segment
  EXPECT_EQ(Peek(0x1234, 0xFFFF), 0xEF);
  EXPECT_EQ(Peek(0x1234, 0x0000), 0xBE);
  InterruptRegistersEx x;
  x.ax = 0x0900;
  x.ds = 0xFFFF;
  x.dx = 0xFFF0;
  // DS:DX works out to 10FFE0h before wrapping. No result is checked; the call merely has to come
  // back.
  CallInterruptX(0x21, x, x);  // a "$" text running off the top of memory stays inside
  InterruptRegisters r;
  r.ax = 0x1234;
  // Interrupt numbers end at 255, so 256 is the first invalid one, and AX must come back as it
  // went in.
  CallInterrupt(256, r, r);  // no such interrupt: nothing is called
  EXPECT_EQ(r.ax, 0x1234);
}

// DS is passed as -1 and must come back as the machine's data segment, while the explicit ES of
// 3000h must survive the call.
TEST(Registers, ExtendedCallKeepsSegmentsOnMinusOne) {
  TestMachine t;
  InterruptRegistersEx in, out;
  in.ax = 0x0100;
  in.ds = -1;
  in.es = 0x3000;
  CallInterruptX(0x16, in, out);
  EXPECT_EQ(out.ds, Machine::kDataSegment);
  EXPECT_EQ(out.es, 0x3000);
}

}  // namespace
}  // namespace pc
