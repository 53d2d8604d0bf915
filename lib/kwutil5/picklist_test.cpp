/*
 * Drives both pickers with scripted keys on a simulated machine and then checks the screen's text
 * and colours, the returned values and the number of chimes. The two fixtures, Pick and Picker,
 * hold the machine and the in-out arguments, so a test queues its keys first, calls Run, and reads
 * the results from the fixture afterwards. A script normally ends with Enter, because the list
 * keeps polling for keys until it gets one. Expected positions follow from the box's corner: items
 * start two columns right of the frame and one row below it.
 */
#include "lib/kwutil5/picklist.h"

#include <gtest/gtest.h>

#include <cmath>

#include "pc/keyboard.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;
namespace scan = pc::scan;

// Each chime sounds 1500 Hz once, between its 1000 Hz and 600 Hz tones.
int Chimes(TestMachine& t) {
  int n = 0;
  for (const pc::Tone& tone : t.machine().speaker().log())
    if (std::fabs(tone.frequency - 1500) < 1) ++n;
  return n;
}

std::vector<std::string> Items(int count) {
  std::vector<std::string> items(size_t(count) + 1);
  // Adding 100 and dropping the first digit gives two-digit numbers: 1 becomes "101", then
  // "ITEM01". Every name is thus six characters long up to item 99, which the substr(1, 6)
  // comparisons rely on.
  for (int i = 1; i <= count; ++i) items[size_t(i)] = "ITEM" + std::to_string(100 + i).substr(1);
  return items;
}

// A pick list at row 3, column 10, items 8 wide: the box spans columns 10 to 23, the divider
// is at column 21 and the scroll-position mark at column 22.
struct Pick {
  TestMachine t;
  int choice = 0;
  std::string marks = "Y";

  // rows is a local copy here, so a test cannot see it lowered; Picker keeps it as a member for
  // that purpose.
  RunResult Run(int count, int rows, std::vector<std::string> items = {}, int style = 2) {
    if (items.empty()) items = Items(count);
    return t.Run([&] {
      pc::Color(7, 0);
      pc::Cls();
      PickList(3, 10, 14, 15, 1, style, count, rows, 8, items, "[T]", choice, marks);
    });
  }
  // Ten columns: the left mark, the eight of the item and the right mark.
  std::string Line(int row) { return t.Text(row, 11, 10); }
  char MarkAt(int row) { return t.Text(row, 22, 1)[0]; }
};

TEST(PickList, SingleItemRefusesEveryMove) {
  Pick p;
  p.t.script().Key(scan::kUp).Key(scan::kDown).Key(scan::kHome).Key(scan::kEnd);
  p.t.script().Key(scan::kPgUp).Key(scan::kPgDn).Type("\r");
  EXPECT_EQ(p.Run(1, 19).how, RunResult::How::Returned);
  EXPECT_EQ(p.choice, 1);
  // One chime for each of the six moves. The page keys chime too, because rows was lowered from 19
  // to 1 and leaves no other window position.
  EXPECT_EQ(Chimes(p.t), 6);
  EXPECT_EQ(p.t.Text(3, 10, 14), "\xD5\xCD\xCD[T]\xCD\xCD\xCD\xCD\xCD\xD1\xCD\xB8");
  EXPECT_EQ(p.t.Text(4, 10, 14), "\xB3 ITEM01   \xB3\x08\xB3");
  EXPECT_EQ(p.t.Text(5, 10, 14), "\xD4\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCD\xCF\xCD\xBE");
  // The box ends at row 3 + 1 + 1 = 5, so the row below must be untouched.
  EXPECT_EQ(p.t.Text(6, 10, 14), std::string(14, ' '));
}

TEST(PickList, ColoursOfLinesHighlightFrameAndMark) {
  Pick p;
  p.t.script().Key(scan::kDown).Type("\r");
  p.Run(3, 19);
  EXPECT_EQ(p.choice, 2);
  // Attributes are background * 16 + foreground: 1 and 14 give 0x1E, 1 and 15 give 0x1F, and the
  // highlight's 112 is 0x70.
  EXPECT_EQ(p.t.Attr(4, 11), 0x1E);  // the highlight taken off: fg on bg
  EXPECT_EQ(p.t.Attr(5, 11), 0x70);
  // Column 20 is the last of the line, so the highlight covers both mark columns.
  EXPECT_EQ(p.t.Attr(5, 20), 0x70);
  EXPECT_EQ(p.t.Attr(6, 11), 0x1E);
  EXPECT_EQ(p.t.Attr(3, 10), 0x1F);  // frame, divider and mark in frameFg on bg
  EXPECT_EQ(p.t.Attr(5, 21), 0x1F);
  EXPECT_EQ(p.t.Attr(5, 22), 0x1F);
}

TEST(PickList, ShortListBoxAndEnd) {
  Pick p;
  p.t.script().Key(scan::kEnd).Type("\r");
  p.Run(3, 19);
  EXPECT_EQ(p.choice, 3);
  EXPECT_EQ(p.t.Text(7, 10, 1), "\xD4");  // five rows high: top + 4
  EXPECT_EQ(p.t.Text(8, 10, 1), " ");
  EXPECT_EQ(p.t.Attr(6, 11), 0x70);
  // With three items in three rows the scale is 1, so item 3 puts the mark in the third row,
  // screen row 6.
  EXPECT_EQ(p.MarkAt(6), '\x18');
  EXPECT_EQ(p.MarkAt(4), ' ');  // the first mark was taken away
  EXPECT_EQ(Chimes(p.t), 0);
}

// Thirty items in 19 rows, so the last window starts at item 12. Eighteen downs only move the
// highlight to the bottom row; the nineteenth scrolls, which makes item 2 the first shown. The
// mark's row is the item number divided by 30/19 and rounded: item 12 gives 7.6, row 8, and item
// 11 gives 6.97, row 7.
TEST(PickList, ScrollsByLinesAndPages) {
  struct Case {
    const char* name;
    std::vector<uint8_t> keys;
    int choice, first_shown, highlight_row, mark_row, chimes;
    char mark;
  } cases[] = {
      {"19 downs scroll once", std::vector<uint8_t>(19, scan::kDown), 20, 2, 19, 13, 0, '\x12'},
      {"end", {scan::kEnd}, 30, 12, 19, 19, 0, '\x18'},
      {"page down from the top is shortened", {scan::kPgDn}, 12, 12, 1, 8, 1, '\x12'},
      {"page down twice", {scan::kPgDn, scan::kPgDn}, 12, 12, 1, 8, 2, '\x12'},
      {"page up from the end", {scan::kEnd, scan::kPgUp}, 19, 1, 19, 12, 1, '\x12'},
      {"home after end", {scan::kEnd, scan::kHome}, 1, 1, 1, 1, 0, '\x19'},
      {"up past the window's top scrolls down",
       [] {
         std::vector<uint8_t> k{scan::kEnd};
         // Eighteen ups bring the highlight from row 19 to row 1 at item 12; one more scrolls to
         // item 11.
         k.insert(k.end(), 19, scan::kUp);
         return k;
       }(),
       11, 11, 1, 7, 0, '\x12'},
      {"down at the end refuses", {scan::kEnd, scan::kDown}, 30, 12, 19, 19, 1, '\x18'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pick p;
    for (uint8_t k : c.keys) p.t.script().Key(k);
    p.t.script().Type("\r");
    p.Run(30, 19);
    EXPECT_EQ(p.choice, c.choice);
    for (int r = 1; r <= 19; ++r)
      EXPECT_EQ(p.Line(3 + r).substr(1, 6), Items(30)[size_t(c.first_shown + r - 1)]) << r;
    EXPECT_EQ(p.t.Attr(3 + c.highlight_row, 11), 0x70);
    EXPECT_EQ(p.Line(3 + c.highlight_row).substr(1, 6), Items(30)[size_t(c.choice)]);
    // Checking all 19 rows also proves that earlier marks were erased.
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(p.MarkAt(3 + r), r == c.mark_row ? c.mark : ' ') << r;
    EXPECT_EQ(Chimes(p.t), c.chimes);
  }
}

TEST(PickList, MarksWithSpaceOnlyWhenAllowed) {
  {
    Pick p;
    p.marks = "y";
    // Three downs lead to item 4 and three more to item 7. On item 8 the two blanks switch the
    // mark on and off again, so only the digits for 4 and 7 stay "1".
    p.t.script().Key(scan::kDown).Key(scan::kDown).Key(scan::kDown).Type(" ");
    p.t.script().Key(scan::kDown).Key(scan::kDown).Key(scan::kDown).Type(" ");
    p.t.script().Key(scan::kDown).Type("  ").Type("\r");
    p.Run(10, 19);
    EXPECT_EQ(p.marks, "0001001000");
    EXPECT_EQ(p.choice, 8);
    EXPECT_EQ(p.Line(7), ">ITEM04  <");
    EXPECT_EQ(p.Line(11), " ITEM08   ");
  }
  {
    // Alt+D reaches the list as an extended key whose second character is a blank.
    Pick p;
    p.t.script().Key(0x20, 0).Type("\r");
    p.Run(10, 19);
    EXPECT_EQ(p.marks, "1000000000");
  }
  for (const char* refused : {"N", "", "YY"}) {
    Pick p;
    p.marks = refused;
    p.t.script().Type(" ").Key(0x20, 0).Type("\r");
    p.Run(10, 19);
    EXPECT_EQ(p.marks, "0000000000");
    // The plain blank fails the length test and the extended key falls to the default case, so
    // each chimes once.
    EXPECT_EQ(Chimes(p.t), 2);
  }
}

TEST(PickList, OtherKeysChimeAndStay) {
  Pick p;
  p.t.script().Type("\x1b").Type("a7").Key(scan::kF1).Key(scan::kLeft);
  // No Enter is scripted, so the run ends by running out of keys, which shows that none of these
  // keys closed the list.
  EXPECT_EQ(p.Run(5, 19).how, RunResult::How::Exhausted);
  EXPECT_EQ(Chimes(p.t), 5);
}

// One style from each group of the divider switch, with 8 taking the default. Two items put the
// frame's bottom line at row 3 + 2 + 1 = 6.
TEST(PickList, DividerJoinsEveryFrameStyle) {
  struct Case {
    int style;
    const char* top;
    const char* line;
    const char* bottom;
  } cases[] = {
      {1, "\xCB", "\xBA", "\xCA"}, {6, "\xD1", "\xB3", "\xCF"},
      {3, "\xD2", "\xBA", "\xD0"}, {8, "\xC2", "\xB3", "\xC1"},
  };
  for (const Case& c : cases) {
    Pick p;
    p.t.script().Type("\r");
    p.Run(2, 19, {}, c.style);
    EXPECT_EQ(p.t.Text(3, 21, 1), c.top) << c.style;
    EXPECT_EQ(p.t.Text(4, 21, 1), c.line) << c.style;
    EXPECT_EQ(p.t.Text(6, 21, 1), c.bottom) << c.style;
  }
}

TEST(PickList, LongItemIsNotCut) {
  Pick p;
  p.t.script().Type("\r");
  // The item covers columns 12 to 23: J replaces the divider at 21, the mark replaces K at 22, and
  // L replaces the frame at 23.
  p.Run(2, 19, {"", "ABCDEFGHIJKL", "X"});
  // It runs over the divider; the scroll-position mark is drawn over it.
  EXPECT_EQ(p.t.Text(4, 11, 14), " ABCDEFGHIJ\x19L ");
}

TEST(PickList, RefusesAnEmptyList) {
  Pick p;
  RunResult r = p.Run(0, 19, {"", "X"});
  EXPECT_EQ(r.how, RunResult::How::Error);
  EXPECT_EQ(r.message, "Illegal function call");
}

// A directory table as ReadDirectory fills it.
void Row(DirectoryTable& table, int row, const std::string& name, const std::string& size,
         const std::string& attr) {
  // The padding to 12 keeps the columns after the name in line, since FilePicker appends them
  // without aligning the name itself.
  std::string padded = name;
  padded.resize(12, ' ');
  table(row, kDirName) = padded;
  table(row, kDirDate) = " 3-05-1992";
  table(row, kDirTime) = " 1:05:06pm";
  table(row, kDirSize) = size;
  table(row, kDirAttr) = attr;
}

struct Picker {
  TestMachine t;
  // A value no pick can return, so an untouched choice can be told from a set one.
  int choice = -5;
  std::string marks = "Y";
  int rows = 19;

  RunResult Run(DirectoryTable& table, int mode) {
    return t.Run([&] {
      pc::Color(7, 0);
      pc::Cls();
      FilePicker(2, 10, 14, 14, 1, 2, mode, rows, table, choice, marks);
    });
  }
};

TEST(FilePicker, ListsEachModeWithItsColumnsAndTitle) {
  DirectoryTable table;
  Row(table, 1, "LETTERS.TXT", " 1234", "_____A");
  Row(table, 2, "OLD", " 0", "____D_");
  Row(table, 3, "KELVARY", " 0", "___V_A");
  struct Case {
    int mode, width;
    const char* title;
    const char* file;
    const char* dir;
    const char* vol;
  } cases[] = {
      {3, 53, "[FileName  -   Size   -   Date   -   Time  -   Attr]",
       "LETTERS.TXT      1234   3-05-1992   1:05:06pm  _____A",
       "OLD             <DIR>   3-05-1992   1:05:06pm  ____D_",
       "KELVARY         <VOL>   3-05-1992   1:05:06pm  ___V_A"},
      {2, 45, "[FileName  -   Size   -   Date   -   Time]",
       "LETTERS.TXT      1234   3-05-1992   1:05:06pm",
       "OLD             <DIR>   3-05-1992   1:05:06pm",
       "KELVARY         <VOL>   3-05-1992   1:05:06pm"},
      {1, 21, "[FileName  -  Size]",
       "LETTERS.TXT      1234",
       "OLD             <DIR>",
       "KELVARY         <VOL>"},
      {0, 14, "[FileName]",
       "LETTERS.TXT ",
       "OLD         ",
       "KELVARY     "},
      {200, 14, "[FileName]",
       "LETTERS.TXT ",
       "OLD         ",
       "KELVARY     "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Picker p;
    // Down and a blank mark the second entry, so choice, marks and the ">" beside the row all
    // refer to table row 2.
    p.t.script().Key(scan::kDown).Type(" \r");
    EXPECT_EQ(p.Run(table, c.mode).how, RunResult::How::Returned);
    const int width = int(std::string(c.file).size());
    EXPECT_EQ(p.t.Text(2, 13, int(std::string(c.title).size())), c.title);
    // Column 12 is the item's first column; the mark column at 11 is left out, so the marked row
    // compares equal too.
    EXPECT_EQ(p.t.Text(3, 12, width), c.file);
    EXPECT_EQ(p.t.Text(4, 12, width), c.dir);
    EXPECT_EQ(p.t.Text(5, 12, width), c.vol);
    EXPECT_EQ(p.t.Text(2, 10 + c.width + 5, 1), "\xB8");  // the box fits the items
    EXPECT_EQ(p.t.Text(6, 10, 1), "\xD4");             // rows lowered to the entries
    EXPECT_EQ(p.rows, 3);
    EXPECT_EQ(p.marks, "010");
    EXPECT_EQ(p.choice, 2);
  }
}

TEST(FilePicker, EmptyTableDrawsNothingAndKeepsResults) {
  Picker p;
  DirectoryTable table;
  p.marks = "keep";
  // No keys are scripted, so a normal return also shows that the picker did not wait for one.
  EXPECT_EQ(p.Run(table, 3).how, RunResult::How::Returned);
  EXPECT_EQ(p.choice, -5);
  EXPECT_EQ(p.marks, "keep");
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(p.t.Row(r), std::string(80, ' '));
}

TEST(FilePicker, ListsAtMost255RowsAndReadsNoFurther) {
  // With 255 rows the loop must stop on its count, before it looks at a row 256; with 300 it must
  // ignore filled rows.
  for (int last_row : {255, 300}) {
    DirectoryTable table(last_row);
    for (int i = 1; i <= last_row; ++i) Row(table, i, "F" + std::to_string(i), " 1", "_____A");
    Picker p;
    p.t.script().Key(scan::kEnd).Type("\r");
    EXPECT_EQ(p.Run(table, 0).how, RunResult::How::Returned) << last_row;
    EXPECT_EQ(p.choice, 255);
    EXPECT_EQ(p.marks.size(), 255u);
    EXPECT_EQ(p.t.Text(21, 12, 4), "F255");
  }
}

TEST(FilePicker, StopsAtTheFirstEmptyName) {
  DirectoryTable table;
  Row(table, 1, "A", " 1", "_____A");
  Row(table, 2, "B", " 1", "_____A");
  // Row 3 stays unfilled, so this entry lies behind the gap and must not be listed.
  Row(table, 4, "D", " 1", "_____A");
  Picker p;
  p.t.script().Key(scan::kEnd).Type("\r");
  p.Run(table, 0);
  EXPECT_EQ(p.choice, 2);
  EXPECT_EQ(p.marks, "00");
}

TEST(FilePicker, ShowsTheWholeSizeOfALargeFile) {
  DirectoryTable table;
  Row(table, 1, "BIG.DAT", " 10485760", "_____A");
  Row(table, 2, "SMALL.DAT", " 12", "_____A");
  Picker p;
  p.t.script().Type("\r");
  p.Run(table, 1);
  // Eight digits widen the size column by one: 12 + 2 + 8 = 22 columns, and the box's right edge
  // moves with it.
  EXPECT_EQ(p.t.Text(3, 12, 22), "BIG.DAT       10485760");
  EXPECT_EQ(p.t.Text(4, 12, 22), "SMALL.DAT           12");
  EXPECT_EQ(p.t.Text(2, 10 + 22 + 5, 1), "\xB8");
}

TEST(FilePicker, RefusesAModeOutsideAByte) {
  DirectoryTable table;
  // The table needs an entry, because an empty one returns before the mode is checked.
  Row(table, 1, "A", " 1", "_____A");
  for (int mode : {-1, 256}) {
    Picker p;
    RunResult r = p.Run(table, mode);
    EXPECT_EQ(r.how, RunResult::How::Error) << mode;
    EXPECT_EQ(r.message, "Illegal function call");
  }
}

}  // namespace
}  // namespace kvy
