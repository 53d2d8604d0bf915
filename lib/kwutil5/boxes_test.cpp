/*
 * Draws on a simulated PC and compares the characters and attribute bytes on its screen with
 * expected ones. Many tests first cover the screen with dots, so that a cell written by mistake,
 * or one left out, shows up. Expected pictures are written with line characters and pass through
 * Cp437, which makes each of them one byte, as on the screen. Calls that should fail, or that wait
 * for time to pass, go through t.Run, whose result tells how the call ended.
 */
#include "lib/kwutil5/boxes.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "lib/lowlevel/screen.h"
#include "pc/clock.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

// Pictures are written with the line characters themselves; the screen holds code page 437.
std::string Cp437(std::string_view picture) {
  // In the source text a line character takes several bytes, so the table pairs a string with the
  // single byte of the screen.
  static const std::vector<std::pair<std::string_view, char>> kGlyphs = {
      {"╔", '\xC9'}, {"╗", '\xBB'}, {"╚", '\xC8'}, {"╝", '\xBC'}, {"═", '\xCD'}, {"║", '\xBA'},
      {"╒", '\xD5'}, {"╕", '\xB8'}, {"╘", '\xD4'}, {"╛", '\xBE'}, {"│", '\xB3'}, {"╓", '\xD6'},
      {"╖", '\xB7'}, {"╙", '\xD3'}, {"╜", '\xBD'}, {"─", '\xC4'}, {"┌", '\xDA'}, {"┐", '\xBF'},
      {"└", '\xC0'}, {"┘", '\xD9'}, {"╠", '\xCC'}, {"╣", '\xB9'}, {"╞", '\xC6'}, {"╡", '\xB5'},
      {"╟", '\xC7'}, {"╢", '\xB6'}, {"├", '\xC3'}, {"┤", '\xB4'}, {"╦", '\xCB'}, {"╩", '\xCA'},
      {"╥", '\xD2'}, {"╨", '\xD0'}, {"╤", '\xD1'}, {"╧", '\xCF'}, {"┬", '\xC2'}, {"┴", '\xC1'},
  };
  std::string out;
  for (size_t i = 0; i < picture.size();) {
    bool found = false;
    for (const auto& [glyph, code] : kGlyphs) {
      // At each position the glyphs are tried as prefixes, and a match skips all the bytes of the
      // glyph.
      if (picture.substr(i, glyph.size()) == glyph) {
        out.push_back(code);
        i += glyph.size();
        found = true;
        break;
      }
    }
    // Bytes that begin no glyph, such as dots, blanks and letters, are copied as they are.
    if (!found) out.push_back(picture[i++]);
  }
  return out;
}

constexpr uint8_t kDots = 0x17;  // the background the tests draw on: grey dots on blue
constexpr uint8_t kWork = 0x1E;  // yellow on blue

// A cell that a drawing must not touch keeps both its dot and the attribute 17h, so either can be
// checked afterwards.
void DotScreen() {
  for (int row = 1; row <= 25; ++row) FastPrint(std::string(80, '.'), row, 1, kDots);
}

// Rows top.. of the screen from column `column`, as wide as the first expected row.
void ExpectPicture(const TestMachine& t, int top, int column, const std::vector<std::string>& rows) {
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string want = Cp437(rows[i]);
    // The width is taken from the converted row, where one byte is one column; the length of the
    // source text would be too large.
    EXPECT_EQ(t.Text(top + int(i), column, int(want.size())), want) << "row " << top + int(i);
  }
}

TEST(DrawBox, ShadowedStyleSixLiesLeftOfAndBelowTheBox) {
  TestMachine t;
  DotScreen();
  DrawBox(5, 18, 8, 61, 6, 14, 1, "");
  // Columns 18 to 61 leave 42 between the sides. The checks read 47 columns from 16, which takes
  // in the shadow in column 17 and one untouched column on either side.
  const std::string line(42, '\xCD'), inside(42, ' ');
  EXPECT_EQ(t.Text(4, 16, 47), std::string(47, '.'));
  EXPECT_EQ(t.Text(5, 16, 47), ".." + Cp437("╒") + line + Cp437("╕") + ".");
  for (int row : {6, 7}) EXPECT_EQ(t.Text(row, 16, 47), ". " + Cp437("│") + inside + Cp437("│") + ".");
  EXPECT_EQ(t.Text(8, 16, 47), ". " + Cp437("╘") + line + Cp437("╛") + ".");
  // Column 16 keeps its dot, 43 shadow cells fill columns 17 to 59, and 60 to 62 keep theirs: the
  // shadow ends two columns before the right side of the box.
  EXPECT_EQ(t.Text(9, 16, 47), "." + std::string(43, ' ') + "...");
  EXPECT_EQ(t.Attr(5, 17), kDots);
  for (int row = 6; row <= 8; ++row) EXPECT_EQ(t.Attr(row, 17), 0) << row;
  for (int col = 17; col <= 59; ++col) EXPECT_EQ(t.Attr(9, col), 0) << col;
  EXPECT_EQ(t.Attr(9, 60), kDots);
  for (int col = 18; col <= 61; ++col) EXPECT_EQ(t.Attr(5, col), kWork) << col;
  EXPECT_EQ(t.Attr(7, 40), kWork);
  EXPECT_EQ(t.Attr(6, 62), kDots);  // nothing to the right of the box
}

TEST(DrawBox, TheFourFrames) {
  const std::vector<std::vector<std::string>> frames = {
      {"╔═══╗", "║   ║", "╚═══╝"},
      {"╒═══╕", "│   │", "╘═══╛"},
      {"╓───╖", "║   ║", "╙───╜"},
      {"┌───┐", "│   │", "└───┘"},
  };
  for (int style = 1; style <= 4; ++style) {
    TestMachine t;
    DotScreen();
    DrawBox(2, 3, 4, 7, style, 14, 1, "");
    // The picture is one cell larger than the box on all sides, so a shadow or an overlong line
    // would replace a dot.
    ExpectPicture(t, 1, 2, {".......", "." + frames[style - 1][0] + ".", "." + frames[style - 1][1] + ".",
                            "." + frames[style - 1][2] + ".", "......."});
  }
}

TEST(DrawBox, TitleOverTheTopLineAndOnPastTheRightEdge) {
  TestMachine t;
  DotScreen();
  DrawBox(2, 3, 5, 10, 5, 14, 1, "Hi");
  // The title starts in column 3 + 3 = 6, after the corner and two line characters. The shadow in
  // the last row has 10 - 3 = 7 cells, from column 2 to 8.
  ExpectPicture(t, 1, 1, {"...........",
                          "..╔══Hi══╗.",
                          ". ║      ║.",
                          ". ║      ║.",
                          ". ╚══════╝.",
                          ".       ..."});
  // The title starts in column 73, so eight of its twelve characters fit on the row and the other
  // four run on at the start of row 11.
  DrawBox(10, 70, 12, 76, 2, 14, 1, "A long title");
  EXPECT_EQ(t.Text(10, 73, 8), "A long t");
  EXPECT_EQ(t.Text(11, 1, 5), "itle.");
}

TEST(DrawBox, StyleZeroFillsWithoutFrameTitleOrShadow) {
  TestMachine t;
  DotScreen();
  DrawBox(2, 3, 4, 7, 0, 15, 12, "Title");  // only the low three bits of the background count
  ExpectPicture(t, 1, 2, {".......", ".     .", ".     .", ".     .", "......."});
  EXPECT_EQ(t.Attr(3, 5), 0x4F);
  EXPECT_EQ(t.Attr(5, 2), kDots);
  DrawBox(7, 5, 7, 5, 0, 14, 1, "");  // a single cell
  EXPECT_EQ(t.Text(7, 4, 3), ". .");
}

TEST(DrawBox, StylesPastTheTableDrawCharacterZero) {
  struct Case {
    int style;
    bool shadow;
  };
  // Styles 9 and 12 are above 4 and keep their shadow, though 5 and 8 are left after the
  // subtraction and match no frame. Negative styles take neither the shadow nor a frame.
  for (const Case& c : std::vector<Case>{{9, true}, {12, true}, {-1, false}, {-300, false}}) {
    TestMachine t;
    DotScreen();
    DrawBox(2, 3, 4, 7, c.style, 14, 1, "");
    EXPECT_EQ(t.Text(2, 3, 5), std::string(5, '\0')) << c.style;
    EXPECT_EQ(t.Text(3, 3, 5), std::string(1, '\0') + "   " + std::string(1, '\0')) << c.style;
    EXPECT_EQ(t.Attr(3, 2), c.shadow ? 0 : kDots) << c.style;
  }
}

TEST(DrawBox, AFrameWithoutWidthIsAnIllegalFunctionCall) {
  // Each entry is left, right and style. The first two ask for -1 and -6 characters between the
  // sides, the third for a fill -2 wide.
  for (auto [left, right, style] : std::vector<std::tuple<int, int, int>>{{10, 10, 6}, {10, 5, 1}, {10, 7, 0}}) {
    TestMachine t;
    DotScreen();
    const RunResult r = t.Run([&] { DrawBox(2, left, 4, right, style, 14, 1, ""); });
    EXPECT_EQ(r.how, RunResult::How::Error);
    EXPECT_EQ(r.message, "Illegal function call");
    // The first entry has a shadow, so this also shows that the width is checked before the shadow
    // is drawn.
    EXPECT_EQ(t.Text(3, 1, 20), std::string(20, '.'));  // nothing drawn first
  }
}

TEST(DrawDivider, TeesJoinTheFrameTheyCross) {
  TestMachine t;
  DotScreen();
  DrawBox(1, 1, 5, 9, 2, 14, 1, "");
  // The divider has to suit the sides it meets: box style 2 has single sides and takes divider 2,
  // while the double top and bottom of box style 1 take divider 5 below.
  DrawDivider(3, 1, 3, 9, 2, 14, 1);
  DrawBox(1, 20, 3, 28, 1, 14, 1, "");
  DrawDivider(1, 24, 3, 24, 5, 14, 1);
  ExpectPicture(t, 1, 1, {"╒═══════╕", "│       │", "╞═══════╡", "│       │", "╘═══════╛"});
  ExpectPicture(t, 1, 20, {"╔═══╦═══╗", "║   ║   ║", "╚═══╩═══╝"});
}

TEST(DrawDivider, EveryStyle) {
  struct Case {
    int style;
    std::string line, first, second;
  };
  const std::vector<Case> cases = {
      {1, "═", "╠", "╣"}, {2, "═", "╞", "╡"}, {3, "─", "╟", "╢"}, {4, "─", "├", "┤"},
      {5, "║", "╦", "╩"}, {6, "║", "╥", "╨"}, {7, "│", "╤", "╧"}, {8, "│", "┬", "┴"},
  };
  for (const Case& c : cases) {
    TestMachine t;
    DotScreen();
    if (c.style <= 4) {
      DrawDivider(5, 10, 5, 30, c.style, 14, 1);
      std::string line;
      // A glyph is longer than one char, so the 19 line characters of columns 11 to 29 are
      // appended one by one.
      for (int i = 0; i < 19; ++i) line += c.line;
      EXPECT_EQ(t.Text(5, 9, 23), Cp437("." + c.first + line + c.second + ".")) << c.style;
      EXPECT_EQ(t.Text(4, 10, 21), std::string(21, '.'));
    } else {
      DrawDivider(2, 60, 22, 60, c.style, 14, 1);
      EXPECT_EQ(t.Text(2, 60, 1), Cp437(c.first)) << c.style;
      for (int row = 3; row <= 21; ++row) EXPECT_EQ(t.Text(row, 59, 3), Cp437("." + c.line + "."));
      EXPECT_EQ(t.Text(22, 60, 1), Cp437(c.second)) << c.style;
      EXPECT_EQ(t.Text(23, 60, 1), ".");
    }
    // Row 5 holds the divider across and is also a middle row of the one down, so one row serves
    // both; columns 20 and 60 lie on the line itself, not on a tee.
    EXPECT_EQ(t.Attr(5, c.style <= 4 ? 20 : 60), kWork);
  }
}

TEST(DrawDivider, StylesOutsideTheTableAndBackwardLines) {
  TestMachine t;
  DotScreen();
  // Style 9 is treated as a line across: three zero characters in columns 10 to 12 and the second
  // tee, also zero, in column 13.
  DrawDivider(5, 10, 5, 13, 9, 14, 1);
  EXPECT_EQ(t.Text(5, 10, 5), std::string(4, '\0') + ".");
  // The line would need 10 - 30 = -20 characters.
  const RunResult r = t.Run([] { DrawDivider(6, 30, 6, 10, 4, 14, 1); });
  EXPECT_EQ(r.message, "Illegal function call");
}

TEST(PrintAt, PlacesAndCentresText) {
  struct Case {
    int col;
    std::string text;
    int start;
  };
  // A negative column is the centre: six characters around column 20 start at 20 - 3 = 17, five at
  // 20 - 2 = 18.
  const std::vector<Case> cases = {
      {0, "abcde", 38}, {0, "abcdef", 37}, {-20, "abcdef", 17}, {-20, "abcde", 18}, {7, "xy", 7},
  };
  for (const Case& c : cases) {
    TestMachine t;
    DotScreen();
    PrintAt(5, c.col, 15, 4, c.text);
    // One column more on either side must still hold a dot.
    EXPECT_EQ(t.Text(5, c.start - 1, int(c.text.size()) + 2), "." + c.text + ".") << c.col;
    EXPECT_EQ(t.Attr(5, c.start), 0x4F);
    EXPECT_EQ(pc::CsrLin(), 5);
    // The cursor rests just behind the text, because PrintAt ends without a new line.
    EXPECT_EQ(pc::Pos(), c.start + int(c.text.size()));
    EXPECT_EQ(pc::CurrentAttribute(), 0x4F);  // the colours stay
  }
}

TEST(PrintAt, APlaceOffTheScreenIsAnIllegalFunctionCall) {
  TestMachine t;
  // Eighty characters would start in column 40 - 40 = 0, and columns begin at 1. The next call
  // asks for row 26 of a 25-row screen.
  EXPECT_EQ(t.Run([] { PrintAt(5, 0, 14, 1, std::string(80, 'x')); }).message, "Illegal function call");
  EXPECT_EQ(t.Run([] { PrintAt(26, 1, 14, 1, "x"); }).message, "Illegal function call");
}

// Starts each test with a box in rows 2 to 7 and columns 2 to 12 and four lines of text inside it.
// The tests scroll the whole inside, rows 3 to 6 and columns 3 to 11, so the cell above and left
// of the window is the corner at (2, 2).
class ScrollRegionTest : public ::testing::Test {
 protected:
  // A box in white on red whose inside was written in yellow on blue: the freed line takes the
  // box's colours from its corner.
  void SetUp() override {
    DotScreen();
    DrawBox(2, 2, 7, 12, 6, 15, 4, "");
    const char* lines[] = {"one", "two", "three", "four"};
    for (int i = 0; i < 4; ++i) FastPrint(lines[i], 3 + i, 3, kWork);
  }
  std::vector<std::string> Inside() {
    std::vector<std::string> rows;
    // Nine columns from 3 cover the inside without the sides of the box.
    for (int row = 3; row <= 6; ++row) rows.push_back(t.Text(row, 3, 9));
    return rows;
  }
  // As a member it is constructed before SetUp runs, so the machine is there when SetUp draws.
  TestMachine t;
};

TEST_F(ScrollRegionTest, UpWritesTheTextIntoTheBottomLine) {
  ScrollRegion(3, 3, 6, 11, 1, 1, "five");
  EXPECT_EQ(Inside(), (std::vector<std::string>{"two      ", "three    ", "four     ", "five     "}));
  EXPECT_EQ(t.Attr(6, 3), 0x4F);
  // Column 11 lies past the end of the text, so this colour comes from the fill of the scroll,
  // while that of column 3 comes from the text written over it.
  EXPECT_EQ(t.Attr(6, 11), 0x4F);
  // Lines that moved keep the colours they were written in.
  EXPECT_EQ(t.Attr(5, 3), kWork);
  EXPECT_EQ(t.Text(7, 2, 11), Cp437("╘═════════╛"));
  EXPECT_EQ(t.Text(3, 12, 2), Cp437("│."));
}

TEST_F(ScrollRegionTest, DownWritesTheTextIntoTheTopLine) {
  ScrollRegion(3, 3, 6, 11, 1, -1, "zero");
  EXPECT_EQ(Inside(), (std::vector<std::string>{"zero     ", "one      ", "two      ", "three    "}));
  EXPECT_EQ(t.Attr(3, 3), 0x4F);
  EXPECT_EQ(t.Text(2, 2, 11), Cp437("╒═════════╕"));
}

TEST_F(ScrollRegionTest, NoLinesBlanksTheWindow) {
  // A count of 0 makes the BIOS blank the whole window; the text still goes to the bottom line
  // because dir is 1.
  ScrollRegion(3, 3, 6, 11, 0, 1, "new");
  EXPECT_EQ(Inside(), (std::vector<std::string>{"         ", "         ", "         ", "new      "}));
}

TEST_F(ScrollRegionTest, AnyOtherDirectionChangesNothing) {
  const auto before = t.Screen();
  for (int dir : {0, 2, -2}) {
    ScrollRegion(3, 3, 6, 11, 1, dir, "text");
    EXPECT_EQ(t.Screen(), before) << dir;
  }
}

TEST(Chime, ThreeOneTickTones) {
  TestMachine t;
  Chime();
  const auto& log = t.machine().speaker().log();
  ASSERT_EQ(log.size(), 3u);
  const double frequencies[] = {1000, 1500, 600};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(log[i].frequency, frequencies[i]);
    EXPECT_EQ(log[i].ticks, 1);
  }
}

// Keeps the hundredths, since the midnight test compares half seconds.
double SecondsOfDay(pc::Machine& m) {
  const pc::DateTime d = m.Now();
  return d.hour * 3600 + d.minute * 60 + d.second + d.hundredths / 100.0;
}

// The length of one clock tick in seconds, used as the tolerance of the timing checks.
constexpr double kTick = 1 / pc::kTicksPerSecond;

TEST(Delay, WaitsTheSecondsWithoutReadingKeys) {
  TestMachine t;
  // The script holds a key and then ten seconds of waiting, longer than the delay, so the call can
  // return before the script runs out.
  t.script().Type("x").Wait(10);
  const int64_t start = t.machine().NowMicros();
  const RunResult r = t.Run([] { Delay(3); });
  ASSERT_EQ(r.how, RunResult::How::Returned);
  const double waited = double(t.machine().NowMicros() - start) / pc::kMicrosPerSecond;
  EXPECT_GE(waited, 3 - kTick);
  EXPECT_LE(waited, 3 + 2 * kTick);
  // The key typed before the delay must still be waiting in the keyboard buffer.
  EXPECT_EQ(pc::Inkey(), "x");
}

TEST(Delay, NoSecondsReturnsAtOnce) {
  TestMachine t;
  const int64_t start = t.machine().NowMicros();
  const RunResult r = t.Run([] { Delay(0); });
  ASSERT_EQ(r.how, RunResult::How::Returned);
  EXPECT_LT(t.machine().NowMicros() - start, pc::kMicrosPerSecond / 100);
}

TEST(Delay, AcrossMidnight) {
  // The clock starts at 23:59:59.5, so two seconds end at 00:00:01.5 on the 15th.
  TestMachine t({}, {}, pc::MicrosFromDateTime(1991, 3, 14, 23, 59, 59) + pc::kMicrosPerSecond / 2);
  t.script().Wait(10);
  const RunResult r = t.Run([] { Delay(2); });
  ASSERT_EQ(r.how, RunResult::How::Returned);
  EXPECT_EQ(t.machine().Now().day, 15);
  EXPECT_GE(SecondsOfDay(t.machine()), 1.5 - 2 * kTick);
  EXPECT_LE(SecondsOfDay(t.machine()), 1.5 + 2 * kTick);
}

}  // namespace
}  // namespace kvy
