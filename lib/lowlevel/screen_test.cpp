/*
 * Drives the screen routines on a simulated PC and reads the outcome back from its video memory,
 * speaker log, clock and bell counter. The routines take no machine argument: they act on the
 * current TestMachine, and MachineScope picks one where two exist side by side. Save and restore
 * tests lay down FillPattern, take a ScreenWithAttrs snapshot, draw, pop and compare with the
 * snapshot. Calls that end the program go through Run, which turns the ending into a RunResult.
 * Screen positions are 1-based in these calls, but 0-based in PutCell and in the saved corner
 * words.
 */
#include "lib/lowlevel/screen.h"

#include <gtest/gtest.h>

#include "pc/bda.h"
#include "pc/errors.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

pc::MachineConfig WithAdapter(pc::Adapter a) {
  pc::MachineConfig c;
  c.adapter = a;
  return c;
}

// Every cell a different character and attribute, so that a restore that is off by one shows.
void FillPattern(TestMachine& t) {
  // The attribute is the cell number cut to a byte: 0-based cell (3, 16) is number 256 and gets
  // attribute 0.
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) t.machine().video().PutCell(r, c, uint8_t('A' + (r + c) % 26), uint8_t(r * 80 + c));
}

// Entries 0 to 24 hold the characters of rows 1 to 25 and entries 25 to 49 their attributes, so
// the attribute at row 2, column 10 is s[25 + 1][9].
std::vector<std::string> ScreenWithAttrs(TestMachine& t) {
  std::vector<std::string> s = t.Screen();
  for (int r = 1; r <= 25; ++r) {
    auto a = t.Attrs(r);
    s.emplace_back(a.begin(), a.end());
  }
  return s;
}

std::vector<double> Frequencies(TestMachine& t) {
  std::vector<double> f;
  for (const auto& tone : t.machine().speaker().log()) f.push_back(tone.frequency);
  return f;
}

// The timer takes 16 bits and counts a divisor of 0 as 65536. A divisor of -100 wraps to 65436,
// which gives about 18.2 Hz.
double OfDivisor(int d) { return 1193182.0 / (uint16_t(d) == 0 ? 65536.0 : double(uint16_t(d))); }

TEST(FastPrint, WritesCellsWithoutTheCursorAndWrapsPastColumn80) {
  for (pc::Adapter a : {pc::Adapter::Vga, pc::Adapter::Mda}) {
    TestMachine t(WithAdapter(a));
    const int cursor_row = t.machine().video().cursor_row(), cursor_col = t.machine().video().cursor_col();
    // Empty text must leave the cell as it was, attribute included.
    FastPrint("", 3, 3, 0x1E);
    EXPECT_EQ(t.Text(3, 3, 1), " ");
    EXPECT_EQ(t.Attr(3, 3), 0x07);
    // Three letters fit in columns 78 to 80; the other two go on at column 1 of row 2, since video
    // memory runs straight from one row into the next.
    FastPrint("Hello", 1, 78, 0x1E);
    EXPECT_EQ(t.Text(1, 78, 3), "Hel");
    EXPECT_EQ(t.Text(2, 1, 2), "lo");
    EXPECT_EQ(t.Attr(2, 2), 0x1E);
    EXPECT_EQ(t.Attr(2, 3), 0x07);
    EXPECT_EQ(t.machine().video().cursor_row(), cursor_row);
    EXPECT_EQ(t.machine().video().cursor_col(), cursor_col);
  }
}

TEST(VideoAdapter, DetectedFromTheEquipmentWordAndThePorts) {
  struct Case {
    pc::Adapter adapter;
    int code;
    uint16_t segment;
  } cases[] = {
      {pc::Adapter::Mda, 0, 0xB000}, {pc::Adapter::Hercules, 1, 0xB000}, {pc::Adapter::Cga, 2, 0xB800},
      {pc::Adapter::Ega, 3, 0xB800}, {pc::Adapter::Vga, 4, 0xB800},
  };
  for (const Case& c : cases) {
    TestMachine t(WithAdapter(c.adapter));
    VideoAdapter v = DetectVideoAdapter();
    EXPECT_EQ(v.code, c.code) << int(c.adapter);
    EXPECT_EQ(v.segment, c.segment) << int(c.adapter);
    // -1 is no adapter code, so a call that fails to write its result shows.
    int code = -1;
    GetVideoType(code);
    EXPECT_EQ(code, c.code);
  }
}

TEST(VideoAdapter, ScreenSizeFromTheBiosWithAtLeast25Rows) {
  TestMachine t;
  int rows = 0, columns = 0;
  GetScreenSize(rows, columns);
  EXPECT_EQ(rows, 24);
  EXPECT_EQ(columns, 79);
  t.machine().video().SetTextMode(50);
  GetScreenSize(rows, columns);
  EXPECT_EQ(rows, 49);
  for (uint8_t poked : {uint8_t(10), uint8_t(0x90)}) {  // too few, and negative as a signed byte
    pc::Poke(pc::bda::kSegment, pc::bda::kRows, poked);
    GetScreenSize(rows, columns);
    EXPECT_EQ(rows, 24) << int(poked);
  }
}

TEST(ScreenSaveStack, ShadowedWindowSavesAndRestoresItsWholeArea) {
  TestMachine t;
  FillPattern(t);
  const auto before = ScreenWithAttrs(t);
  ScreenSaveStack stack(kMenuSaveStackWords, 0);
  OpenWindowBox("", 0, 2, 10, 6, 30, 0x70, 2, 4, 0, stack);
  // Rows 2 to 7 and columns 10 to 32: the window and its shadow.
  EXPECT_EQ(stack[0], 6 * 23 * 2 + 6);
  // The entry takes 6 * 23 = 138 cell words and 3 trailing words, 282 bytes in all. 282 / 2 + 1 =
  // 142 is the first free word, and the corners and sound flag sit in words 139 to 141.
  const size_t end = stack[0] / 2 + 1;
  EXPECT_EQ(stack[end - 3], (1 << 8) + 9);
  EXPECT_EQ(stack[end - 2], (6 << 8) + 31);
  EXPECT_EQ(stack[end - 1], 0);
  // A saved word has the character in its low byte and the attribute in its high byte.
  EXPECT_EQ(stack[1], uint16_t(before[1][9] | (uint8_t(before[25 + 1][9]) << 8)));
  EXPECT_NE(ScreenWithAttrs(t), before);
  RestoreScreenArea(stack);
  EXPECT_EQ(ScreenWithAttrs(t), before);
  EXPECT_EQ(stack[0], 0);
}

TEST(ScreenSaveStack, PopsInReverseOrderAndIgnoresAnEmptyStack) {
  TestMachine t;
  FillPattern(t);
  const auto original = ScreenWithAttrs(t);
  ScreenSaveStack stack(kMenuSaveStackWords, 0);
  SaveScreenArea(3, 3, 5, 20, 0, stack);
  WindowBox("", 0, 3, 3, 5, 20, 0x1E, 1, 0, 0);
  const auto withFirst = ScreenWithAttrs(t);
  // This area overlaps the first window, so its entry holds part of that window. Popping in any
  // other order would bring back the wrong cells.
  SaveScreenArea(4, 10, 9, 40, 0, stack);
  WindowBox("", 0, 4, 10, 9, 40, 0x4F, 4, 0, 0);
  RestoreScreenArea(stack);
  EXPECT_EQ(ScreenWithAttrs(t), withFirst);
  RestoreScreenArea(stack);
  EXPECT_EQ(ScreenWithAttrs(t), original);
  RestoreScreenArea(stack);
  EXPECT_EQ(ScreenWithAttrs(t), original);
  EXPECT_EQ(stack[0], 0);
}

TEST(ScreenSaveStack, PushThatDoesNotFitEndsTheProgramAndLeavesTheBufferAlone) {
  TestMachine t;
  // The count word, 12 cells and 3 trailing words use 16 of the 17 words. The one left over cannot
  // take even a single-cell entry, which needs 4.
  ScreenSaveStack stack(2 + 3 * 4 + 3, 0);  // room for one entry of 3 x 4 cells
  RunResult r = t.Run([&] { SaveScreenArea(1, 1, 3, 4, 0, stack); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  const auto kept = stack;
  r = t.Run([&] { SaveScreenArea(1, 1, 1, 1, 0, stack); });
  EXPECT_EQ(r.how, RunResult::How::Error);
  EXPECT_EQ(r.message, "Subscript out of range");
  EXPECT_EQ(stack, kept);
  // An empty vector lacks even the count word, and the push must still end in an error.
  ScreenSaveStack none;
  r = t.Run([&] { SaveScreenArea(1, 1, 1, 1, 0, none); });
  EXPECT_EQ(r.how, RunResult::How::Error);
  // A stack whose count was damaged is refused rather than read past its end.
  stack[0] = 5000;
  r = t.Run([&] { RestoreScreenArea(stack); });
  EXPECT_EQ(r.how, RunResult::How::Error);
}

TEST(WindowBox, FramesFillAndShadowDownRight) {
  TestMachine t;
  FillPattern(t);
  WindowBox("", 0, 3, 5, 6, 12, 0x1E, 1, 4, 0);
  EXPECT_EQ(t.Text(3, 5, 8), "\xC9\xCD\xCD\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(t.Text(4, 5, 8), "\xBA      \xBA");
  EXPECT_EQ(t.Text(6, 5, 8), "\xC8\xCD\xCD\xCD\xCD\xCD\xCD\xBC");
  for (int c = 5; c <= 12; ++c) EXPECT_EQ(t.Attr(5, c), 0x1E);
  // The shadow darkens cells and keeps their characters.
  const std::string patternRow7 = t.Text(7, 7, 8);
  // The shadow below starts two columns in from the left edge and runs two past the right one:
  // window columns 5 to 12 give shadow columns 7 to 14.
  for (int c = 7; c <= 14; ++c) EXPECT_EQ(t.Attr(7, c), 0x08) << c;
  for (int r = 4; r <= 7; ++r) {
    EXPECT_EQ(t.Attr(r, 13), 0x08);
    EXPECT_EQ(t.Attr(r, 14), 0x08);
  }
  // The side strip starts one row below the window's top, and the bottom strip leaves columns 5
  // and 6 free.
  EXPECT_NE(t.Attr(3, 13), 0x08);
  EXPECT_NE(t.Attr(7, 6), 0x08);
  EXPECT_EQ(t.Text(7, 7, 8), patternRow7);
  EXPECT_EQ(t.Text(7, 7, 1)[0], char('A' + (6 + 6) % 26));
}

TEST(WindowBox, EveryShadowCodeDarkensItsOwnSide) {
  // Window rows 10 to 12, columns 20 to 24; expected dark cells as (row, first, last) runs.
  struct Run {
    int row, first, last;
  };
  // Shadow 4, for example, has five cells below and two in each of two rows at the right, nine in
  // total.
  struct Case {
    int shadow;
    std::vector<Run> dark;
  } cases[] = {
      {2, {{9, 18, 22}, {10, 18, 19}, {11, 18, 19}}},
      {3, {{9, 22, 26}, {10, 25, 26}, {11, 25, 26}}},
      {4, {{13, 22, 26}, {11, 25, 26}, {12, 25, 26}}},
      {5, {{13, 18, 22}, {11, 18, 19}, {12, 18, 19}}},
      {1, {}},
      {0, {}},
  };
  for (const Case& c : cases) {
    TestMachine t;
    WindowBox("", 0, 10, 20, 12, 24, 0x1E, 2, c.shadow, 0);
    int expectedDark = 0;
    for (const Run& run : c.dark)
      for (int col = run.first; col <= run.last; ++col) {
        EXPECT_EQ(t.Attr(run.row, col), 0x08) << c.shadow << " " << run.row << "," << col;
        ++expectedDark;
      }
    // Counting over the whole screen catches shadow cells outside the listed runs. A new machine
    // starts with attribute 0x07, so 0x08 can come only from the window.
    int dark = 0;
    for (int r = 1; r <= 25; ++r)
      for (int col = 1; col <= 80; ++col) dark += t.Attr(r, col) == 0x08;
    EXPECT_EQ(dark, expectedDark) << c.shadow;
  }
}

TEST(WindowBox, OneRowWindowHasNoFrameAndItsPauseBlanksTheRowBelow) {
  TestMachine t;
  FillPattern(t);
  // The row below is blanked in the window's own attribute and across its own columns, so columns
  // 9 and 20 keep the pattern.
  WindowBox("", 0, 5, 10, 5, 19, 0x1E, 2, 0, 0);
  EXPECT_EQ(t.Text(5, 10, 10), std::string(10, ' '));
  EXPECT_EQ(t.Text(6, 10, 10), std::string(10, ' '));
  EXPECT_EQ(t.Attr(6, 10), 0x1E);
  EXPECT_NE(t.Text(6, 9, 1), " ");
  EXPECT_NE(t.Text(6, 20, 1), " ");
}

TEST(WindowBox, TitlePositionsBracketsAndReversedColours) {
  // Window columns 10 to 29 (20 columns), rows 5 to 9; title "AB" takes 4 cells with brackets.
  struct Case {
    int position;
    int row, start;
  } cases[] = {
      {1, 5, 12}, {2, 5, 18}, {3, 5, 24}, {4, 9, 12}, {5, 9, 18}, {6, 9, 24}, {0, 5, 12}, {9, 5, 12},
  };
  // Left starts two columns in, at 12; centre is 10 + (20 - 4) / 2 = 18; right ends two columns
  // before the edge, so it starts at 24. Positions 0 and 9 fall back to top left.
  for (const Case& c : cases) {
    TestMachine t;
    WindowBox("AB", c.position, 5, 10, 9, 29, 0x70, 2, 0, 0);
    // The literal is split because a hex escape would swallow the A and B that follow as further
    // digits.
    EXPECT_EQ(t.Text(c.row, c.start, 4), "\xB4" "AB\xC3") << c.position;
    EXPECT_EQ(t.Attr(c.row, c.start + 1), 0x70);
  }
  TestMachine t;
  WindowBox("AB", -2, 5, 10, 9, 29, 0x70, 2, 0, 0);
  EXPECT_EQ(t.Text(5, 18, 4), "\xB4" "AB\xC3");
  EXPECT_EQ(t.Attr(5, 19), 0x07);
  EXPECT_EQ(t.Attr(5, 20), 0x07);
  EXPECT_EQ(t.Attr(5, 18), 0x70);  // the bracket keeps the frame's colours
  // Blink and bright foreground: the background becomes bright, the foreground loses intensity.
  WindowBox("AB", -1, 12, 10, 16, 29, 0x9E, 1, 0, 0);
  // The low three bits of foreground 0x0E give background 6, and 0x09 becomes the foreground:
  // attribute 0x69.
  EXPECT_EQ(t.Attr(12, 13), (0x0E & 7) * 16 + 0x09);
  EXPECT_EQ(t.Text(12, 12, 4), "\xB5" "AB\xC6");
}

TEST(WindowBox, BlockFrameAndCallersOwnCharacters) {
  TestMachine t;
  WindowBox("T", 4, 2, 2, 4, 10, 0x1E, 5, 0, 0);
  EXPECT_EQ(t.Text(2, 2, 9), "\xDB\xDF\xDF\xDF\xDF\xDF\xDF\xDF\xDB");
  EXPECT_EQ(t.Text(4, 4, 3), "\xDC" "T\xDC");
  // The eight characters run clockwise from the top left, which is why the bottom row reads 7, 6,
  // 5 from left to right.
  WindowBox("", 0, 6, 2, 8, 6, 0x1E, 9, 0, 0, "12345678");
  EXPECT_EQ(t.Text(6, 2, 5), "12223");
  EXPECT_EQ(t.Text(7, 2, 5), "8   4");
  EXPECT_EQ(t.Text(8, 2, 5), "76665");
  WindowBox("", 0, 10, 2, 12, 6, 0x1E, 9, 0, 0, "+-");  // missing characters are blanks
  EXPECT_EQ(t.Text(10, 2, 5), "+--- ");
}

TEST(WindowBox, ExplodingOpeningEndsLikeThePlainOne) {
  TestMachine plain, exploding;
  FillPattern(plain);
  FillPattern(exploding);
  {
    // Both machines are alive, so the scope decides which screen and clock the window uses.
    pc::MachineScope s(plain.machine());
    WindowBox("Files", 2, 4, 8, 18, 60, 0x1E, 1, 4, 0);
  }
  {
    pc::MachineScope s(exploding.machine());
    WindowBox("Files", 2, 4, 8, 18, 60, 0x1E, 1, -4, 0);
  }
  EXPECT_EQ(ScreenWithAttrs(exploding), ScreenWithAttrs(plain));
  EXPECT_TRUE(exploding.machine().speaker().log().empty());
  // The screens match; the time spent on the growing steps is what tells the two openings apart.
  EXPECT_GT(exploding.machine().NowMicros(), plain.machine().NowMicros());
}

TEST(WindowBox, Tones) {
  {
    // 3 x 3: the centre cell, then the whole window; four steps and the trailing ones.
    TestMachine t;
    WindowBox("", 0, 5, 5, 7, 7, 0x1E, 2, -4, 1);
    std::vector<double> expected;
    // The divisor keeps falling by 100 past zero, and the last two values reach the timer as 0 and
    // 65436.
    for (int d : {700, 600, 500, 400, 300, 200, 100, 0, -100}) expected.push_back(OfDivisor(d));
    EXPECT_EQ(Frequencies(t), expected);
    // Bits 0 and 1 of port 61h are the timer gate and the speaker data line; both must be off
    // afterwards.
    EXPECT_EQ(pc::In(0x61) & 3, 0);
  }
  {
    TestMachine t;
    // Sound 1 belongs to the explosion, so a positive shadow code leaves it silent.
    WindowBox("", 0, 5, 5, 7, 7, 0x1E, 2, 4, 1);
    EXPECT_TRUE(t.machine().speaker().log().empty());
  }
  {
    TestMachine t;
    WindowBox("", 0, 5, 5, 7, 7, 0x1E, 2, 4, 2);
    EXPECT_EQ(Frequencies(t), std::vector<double>{OfDivisor(0x370)});
  }
  {
    TestMachine t;
    const int bells = t.frontend().bells();
    WindowBox("", 0, 5, 5, 7, 7, 0x1E, 2, 4, 3);
    EXPECT_EQ(t.frontend().bells(), bells + 1);
  }
}

TEST(WindowBox, ExplodingWindowWithSoundSweepsWhenItCloses) {
  TestMachine t;
  ScreenSaveStack stack(kMenuSaveStackWords, 0);
  OpenWindowBox("", 0, 5, 5, 7, 7, 0x1E, 2, -4, 1, stack);
  // Four rows by five columns with the shadow give 20 cell words and 3 trailing ones: 46 bytes, so
  // word 23 is the last in use and holds the sound flag.
  EXPECT_EQ(stack[stack[0] / 2], 1);
  t.machine().speaker().ClearLog();
  RestoreScreenArea(stack);
  std::vector<double> expected;
  // Rising divisors make the pitch fall as the window closes.
  for (int d = 100; d <= 1000; d += 100) expected.push_back(OfDivisor(d));
  EXPECT_EQ(Frequencies(t), expected);
  // Plain windows, and exploding ones without sound 1, close silently.
  for (auto [shadow, sound] : {std::pair{4, 1}, std::pair{-4, 2}}) {
    t.machine().speaker().ClearLog();
    OpenWindowBox("", 0, 5, 5, 7, 7, 0x1E, 2, shadow, sound, stack);
    // Drops what the opening sounded, such as the beep of sound 2, so that the check sees the
    // closing alone.
    t.machine().speaker().ClearLog();
    RestoreScreenArea(stack);
    EXPECT_TRUE(t.machine().speaker().log().empty());
  }
}

}  // namespace
}  // namespace kvy
