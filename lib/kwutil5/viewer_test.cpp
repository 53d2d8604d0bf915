/*
 * Drives the text viewer on a test machine and checks what the user would see and hear. A test
 * queues its keys and waits in the script first, then calls the viewer inside Run, and afterwards
 * reads screen text, attributes, the speaker log or the clock. How the run ended matters too:
 * Returned means the viewer gave control back, Exhausted that the script ran out while it still
 * waited. The file tests write their input to a temporary folder that the machine sees as drive C.
 */
#include "lib/kwutil5/viewer.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TempDir;
using pc::testing::TestMachine;
namespace scan = pc::scan;

// Down stands at the first line, up when the last line is in view, both in between, and the single
// mark belongs to a text of one line.
constexpr char kDownMark = 25, kUpMark = 24, kBothMark = 18, kSingleMark = 8;
// The high digit is the background 1 and the low digit the foreground 15 that View passes; the
// frame differs only in its foreground, 14.
constexpr uint8_t kText = 0x1F;   // bright white on blue
constexpr uint8_t kFrame = 0x1E;  // yellow on blue

// The layout of the label manager and the charts: top 2, left 1, width 76, so the divider
// stands in column 78 and the marks in column 79.
constexpr int kTop = 2, kMarkColumn = 79;

// Each line carries its own number, so a window that is off by a single line fails the comparison.
std::string Numbered(int n) {
  std::string s = "line " + std::to_string(n);
  return s;
}

// One element more than count, because index 0 stays unused.
TextLines Lines(int count) {
  TextLines lines(size_t(count) + 1);
  for (int i = 1; i <= count; ++i) lines[size_t(i)] = Numbered(i);
  return lines;
}

// A chime leaves three entries in the speaker log, so 18 entries make 6 chimes.
int Chimes(TestMachine& t) { return int(t.machine().speaker().log().size()) / 3; }

// The text area of window row r (1-based) with its padding cut off.
std::string Shown(TestMachine& t, int r) {
  // Row kTop is the frame, so window row 1 is screen row 3; the text area is columns 2 to 77.
  std::string s = t.Text(kTop + r, 2, 76);
  // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an empty
  // string.
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

// The constants among the arguments select the overload that takes const references, so the viewer
// works on copies and count and rows stay as the test set them.
RunResult View(TestMachine& t, const TextLines& lines, int count, int rows, int mode = 0) {
  return t.Run([&] { ScrollViewer(kTop, 1, 15, 14, 1, 2, count, rows, 76, lines, "", mode); });
}

TEST(ScrollViewer, ShortTextFitsItsBoxAndRefusesEveryMove) {
  TestMachine t;
  TextLines lines = Lines(5);
  // Five moves and one letter that means nothing to the viewer give six chimes; Esc adds none.
  t.script()
      .Key(scan::kDown).Key(scan::kEnd).Key(scan::kPgDn).Key(scan::kUp).Key(scan::kHome)
      .Type("x").Type("\x1b");
  EXPECT_EQ(View(t, lines, 5, 20).how, RunResult::How::Returned);
  EXPECT_EQ(Chimes(t), 6);
  // Seven rows high: rows 2 to 8, the frame of style 2 with the divider's tees.
  EXPECT_EQ(t.Text(2, 1, 1), "\xD5");
  // The box ends at column left + width + 3 = 1 + 76 + 3 = 80: the tee in 78, the edge above the
  // marks in 79, the corner in 80.
  EXPECT_EQ(t.Text(2, 78, 3), "\xD1\xCD\xB8");
  EXPECT_EQ(t.Text(8, 1, 1), "\xD4");
  EXPECT_EQ(t.Text(8, 78, 3), "\xCF\xCD\xBE");
  // The 20 rows asked for are cut to the 5 lines there are. Without the cut the box would reach
  // down to row 23.
  EXPECT_EQ(t.Text(9, 1, 80), std::string(80, ' '));
  for (int r = 1; r <= 5; ++r) EXPECT_EQ(Shown(t, r), Numbered(r));
  EXPECT_EQ(t.Text(3, kMarkColumn, 1), std::string(1, kDownMark));
  EXPECT_EQ(t.Attr(3, 2), kText);
  // Column 77 is the last text cell and 78 the divider, so these two lines pin the place where the
  // colours change.
  EXPECT_EQ(t.Attr(3, 77), kText);
  EXPECT_EQ(t.Attr(3, 78), kFrame);
  EXPECT_EQ(t.Attr(3, kMarkColumn), kFrame);
}

TEST(ScrollViewer, OneLineShowsTheSingleMarkAndChimesOnEveryMove) {
  TestMachine t;
  TextLines lines = Lines(1);
  t.script()
      .Key(scan::kDown).Key(scan::kUp).Key(scan::kHome).Key(scan::kEnd).Key(scan::kPgUp)
      .Key(scan::kPgDn).Type("\x1b");
  EXPECT_EQ(View(t, lines, 1, 21).how, RunResult::How::Returned);
  EXPECT_EQ(Chimes(t), 6);
  EXPECT_EQ(t.Text(3, kMarkColumn, 1), std::string(1, kSingleMark));
  // The bottom edge is on row top + rows + 1 = 2 + 1 + 1 = 4, although 21 rows were asked for.
  EXPECT_EQ(t.Text(4, 1, 3), "\xD4\xCD\xCD");
}

TEST(ScrollViewer, LineMovesScrollTheWindowAndNewLinesTakeTheTextColour) {
  TestMachine t;
  TextLines lines = Lines(100);
  t.script().Key(scan::kDown).Key(scan::kDown).Key(scan::kUp);
  EXPECT_EQ(View(t, lines, 100, 20).how, RunResult::How::Exhausted);
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(Shown(t, r), Numbered(r + 1)) << r;
  // The line scrolled in at the bottom and the one scrolled in at the top look like the rest.
  for (int c = 2; c <= 77; ++c) {
    EXPECT_EQ(t.Attr(kTop + 20, c), kText) << c;
    EXPECT_EQ(t.Attr(kTop + 1, c), kText) << c;
  }
  // Scrolling must move the text columns alone; the divider beside the new line keeps the frame's
  // colour.
  EXPECT_EQ(t.Attr(kTop + 20, 78), kFrame);
  // At line 2 the mark stands on row floor(2 / (80 / 20) + 0.5) = 1; the marks drawn before
  // it are blanked.
  EXPECT_EQ(t.Text(kTop + 1, kMarkColumn, 1), std::string(1, kBothMark));
  for (int r = 2; r <= 20; ++r) EXPECT_EQ(t.Text(kTop + r, kMarkColumn, 1), " ") << r;
  EXPECT_EQ(Chimes(t), 0);
}

// One scripted session and the state it must leave. Esc is not listed in keys, as the test adds
// it.
struct MarkCase {
  int count, rows;
  std::vector<uint8_t> keys;  // scan codes of extended keys
  int first;        // line shown on the first window row afterwards
  int markRow;      // window row of the mark
  char mark;
  int chimes;
};

// The mark's row is floor(first / ((count - rows) / rows) + 0.5) in single precision: 44 lines
// in 20 rows at first line 9 give row 7 (double precision would give 8), 11 lines in 7 rows at
// first line 2 give row 3 (not 4).
TEST(ScrollViewer, PagesAndMarksFollowTheFirstLine) {
  const std::vector<MarkCase> cases = {
      {100, 20, {}, 1, 1, kDownMark, 0},
      {100, 20, {scan::kPgDn}, 21, 5, kBothMark, 0},
      {100, 20, {scan::kEnd}, 81, 20, kUpMark, 0},
      {100, 20, {scan::kEnd, scan::kPgDn}, 81, 20, kUpMark, 1},
      {100, 20, {scan::kEnd, scan::kDown}, 81, 20, kUpMark, 1},
      {100, 20, {scan::kEnd, scan::kEnd}, 81, 20, kUpMark, 1},
      {100, 20, {scan::kPgDn, scan::kPgUp, scan::kPgUp}, 1, 1, kDownMark, 1},
      {100, 20, {scan::kEnd, scan::kHome}, 1, 1, kDownMark, 0},
      {100, 20, {scan::kPgDn, scan::kPgDn, scan::kPgDn, scan::kPgDn, scan::kPgDn}, 81, 20,
       kUpMark, 1},
      {100, 20, {scan::kF1, scan::kIns}, 1, 1, kDownMark, 2},
      {44, 20, std::vector<uint8_t>(8, scan::kDown), 9, 7, kBothMark, 0},
      {11, 7, {scan::kDown}, 2, 3, kBothMark, 0},
      {21, 20, {scan::kDown}, 2, 20, kUpMark, 0},
  };
  for (const auto& c : cases) {
    TestMachine t;
    TextLines lines = Lines(c.count);
    for (uint8_t key : c.keys) t.script().Key(key);
    t.script().Type("\x1b");
    SCOPED_TRACE(testing::Message() << c.count << " lines, " << c.keys.size() << " keys");
    EXPECT_EQ(View(t, lines, c.count, c.rows).how, RunResult::How::Returned);
    for (int r = 1; r <= c.rows; ++r) EXPECT_EQ(Shown(t, r), Numbered(c.first + r - 1)) << r;
    // The other rows are checked for blanks as well, which catches a mark left behind at an
    // earlier position.
    for (int r = 1; r <= c.rows; ++r) {
      const std::string want = r == c.markRow ? std::string(1, c.mark) : " ";
      EXPECT_EQ(t.Text(kTop + r, kMarkColumn, 1), want) << "window row " << r;
    }
    EXPECT_EQ(Chimes(t), c.chimes);
  }
}

TEST(ScrollViewer, ControlBytesShowAsGlyphsInsideTheFrame) {
  TestMachine t;
  TextLines lines(3);
  // The literal is split after some escapes because a \x escape takes in as many hex digits as
  // follow, and c and d would be read as digits.
  lines[1] = "a\tb\x0C" "c\x07\x08\x1B\x0A" "d\x01";
  lines[2] = std::string(90, '\x09');  // longer than the text area
  t.script().Type("\x1b");
  EXPECT_EQ(View(t, lines, 2, 20).how, RunResult::How::Returned);
  // The frame character and the 11 bytes of the line make 12 cells: tab, line feed and bell each
  // fill one cell and have no effect of their own.
  EXPECT_EQ(t.Text(3, 1, 12), std::string("\xB3" "a\tb\x0C" "c\x07\x08\x1B\x0A" "d\x01", 12));
  EXPECT_EQ(t.Text(4, 1, 1), "\xB3");
  EXPECT_EQ(t.Text(4, 2, 76), std::string(76, '\x09'));
  EXPECT_EQ(t.Text(3, 78, 3), std::string("\xB3") + kDownMark + "\xB3");
  // The mark is on window row 1, so its column is blank here while both frame lines go on.
  EXPECT_EQ(t.Text(4, 78, 3), "\xB3 \xB3");
  EXPECT_EQ(t.Text(5, 1, 3), "\xD4\xCD\xCD");
  EXPECT_EQ(t.Text(6, 1, 80), std::string(80, ' '));
}

TEST(ScrollViewer, ModeTwoOnAShortTextChimesAfterASecondAndReturnsTwoLater) {
  TestMachine t;
  TextLines lines = Lines(5);
  // Ten seconds outlast the viewer, so the run cannot end for want of input before the viewer
  // returns.
  t.script().Wait(10.0);
  const int64_t start = t.machine().NowMicros();
  EXPECT_EQ(View(t, lines, 5, 20, 2).how, RunResult::How::Returned);
  // One second, the chime (three ticks), two seconds.
  const double took = double(t.machine().NowMicros() - start) / 1e6;
  // One second and two make 3.0; three timer ticks of about 55 ms add 0.165, which leaves some
  // room below 3.4.
  EXPECT_GE(took, 3.0);
  EXPECT_LE(took, 3.4);
  EXPECT_EQ(Chimes(t), 1);
}

TEST(ScrollViewer, ModeOneScrollsALineASecondIgnoresKeysAndWaitsForOneAtTheEnd) {
  TestMachine t;
  TextLines lines = Lines(25);
  // Esc and other keys do nothing while it scrolls; after the fifth line (the end) it chimes
  // and the next key ends it.
  t.script().Wait(0.5).Type("\x1bq").Wait(2.0).Key(scan::kUp).Wait(4.0).Type("k");
  EXPECT_EQ(View(t, lines, 25, 20, 1).how, RunResult::How::Returned);
  for (int r = 1; r <= 20; ++r) EXPECT_EQ(Shown(t, r), Numbered(r + 5)) << r;
  EXPECT_EQ(t.Text(kTop + 20, kMarkColumn, 1), std::string(1, kUpMark));
  EXPECT_EQ(t.Attr(kTop + 20, 2), kText);
  EXPECT_EQ(Chimes(t), 1);
}

TEST(ScrollViewer, SpaceHoldsTheSelfScrollingViewerUntilSpaceAgain) {
  TextLines lines = Lines(25);
  {
    TestMachine t;
    // The Space read after the first line moved holds it: five more seconds move nothing.
    t.script().Wait(0.5).Type(" ").Wait(5.0);
    EXPECT_EQ(View(t, lines, 25, 20, 2).how, RunResult::How::Exhausted);
    EXPECT_EQ(Shown(t, 1), Numbered(2));
    EXPECT_EQ(Chimes(t), 0);
  }
  {
    TestMachine t;
    t.script().Wait(0.5).Type(" ").Wait(3.0).Type("x\x1b ").Wait(15.0);
    EXPECT_EQ(View(t, lines, 25, 20, 2).how, RunResult::How::Returned);
    EXPECT_EQ(Shown(t, 1), Numbered(6));
    EXPECT_EQ(t.Attr(kTop + 20, kMarkColumn), kFrame);
    EXPECT_EQ(Chimes(t), 1);
  }
}

// ---- Files ----

class ViewerFiles : public ::testing::Test {
 protected:
  // The folder c becomes drive C of a machine started with dir_, so c/text.txt is opened as
  // C:\TEXT.TXT.
  void SetUp() override { std::filesystem::create_directories(dir_.path() / "c"); }
  // The temporary stream closes at the end of the statement, so the bytes are in the file before a
  // machine opens it. Binary mode keeps the line ends as given.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / "c" / name, std::ios::binary) << bytes;
  }
  void WriteLines(const std::string& name, int count) {
    std::string bytes;
    for (int i = 1; i <= count; ++i) bytes += Numbered(i) + "\r\n";
    Write(name, bytes);
  }
  TempDir dir_;
};

TEST_F(ViewerFiles, LoadCountsLinesAndMarksAFileThatGoesOn) {
  struct Case {
    int lines, capacity, count;
  };
  // The pair 500 and 501 tests the limit from both sides: a file that just fits must not be
  // reported as going on. An array with no usable element gives 0, like an empty file.
  for (const Case c : {Case{500, 500, 500}, Case{501, 500, -500}, Case{3, 500, 3},
                       Case{600, 500, -500}, Case{1, 0, 0}}) {
    WriteLines("text.txt", c.lines);
    TestMachine t({}, dir_.path());
    TextLines lines(size_t(c.capacity) + 1);
    // A start value that no case expects, so a count that was never set would show.
    int count = 99;
    EXPECT_EQ(t.Run([&] { LoadTextLines("C:\\TEXT.TXT", count, lines); }).how,
              RunResult::How::Returned);
    EXPECT_EQ(count, c.count) << c.lines << " lines";
    // With no capacity there is only the unused element 0, and nothing to compare.
    if (c.capacity > 0) {
      EXPECT_EQ(lines[size_t(std::abs(c.count))], Numbered(std::abs(c.count)));
    }
  }
}

TEST_F(ViewerFiles, MissingAndEmptyFilesGiveCountZeroAndDrawNothing) {
  Write("empty.txt", "");
  // An empty name must behave like a missing file.
  for (const char* name : {"C:\\EMPTY.TXT", "C:\\NONE.TXT", ""}) {
    TestMachine t({}, dir_.path());
    const auto before = t.Screen();
    int count = 99;
    EXPECT_EQ(t.Run([&] { ViewTextFile(name, 500, 2, 1, 14, 14, 1, 5, count, 20, 76, "", 0); }).how,
              RunResult::How::Returned)
        << name;
    EXPECT_EQ(count, 0) << name;
    EXPECT_EQ(t.Screen(), before) << name;
  }
}

TEST_F(ViewerFiles, AFileOverTheLimitEndsInAStarLine) {
  struct Case {
    int lines, count;
    std::string last;  // the last window row after End
  };
  for (const Case& c : {Case{500, 500, Numbered(500)}, Case{501, -500, std::string(76, '*')}}) {
    WriteLines("view.txt", c.lines);
    TestMachine t({}, dir_.path());
    t.script().Key(scan::kEnd).Type("\x1b");
    int count = 0;
    EXPECT_EQ(t.Run([&] {
      ViewTextFile("c:\\view.txt", 500, 2, 1, 15, 14, 1, 2, count, 20, 76, "", 0);
    }).how, RunResult::How::Returned);
    EXPECT_EQ(count, c.count);
    for (int r = 1; r <= 19; ++r) EXPECT_EQ(Shown(t, r), Numbered(480 + r)) << r;
    EXPECT_EQ(Shown(t, 20), c.last);
    EXPECT_EQ(t.Text(kTop + 20, kMarkColumn, 1), std::string(1, kUpMark));
    EXPECT_EQ(Chimes(t), 0);
  }
}

TEST_F(ViewerFiles, ACallerHoldingChannelOneCanShowAFile) {
  WriteLines("held.txt", 1);
  WriteLines("view.txt", 3);
  TestMachine t({}, dir_.path());
  t.script().Type("\x1b");
  int count = 0;
  bool heldStillOpen = false;
  int freeAfter = 0;
  EXPECT_EQ(t.Run([&] {
    // Channel 1 is taken before the viewer runs, so the viewer has to read its file through
    // another one.
    pc::Open("C:\\HELD.TXT", pc::FileMode::Input, 1);
    ViewTextFile("C:\\VIEW.TXT", 500, 2, 1, 15, 14, 1, 2, count, 20, 76, "", 0);
    // Reading the first line proves both that the channel is still open and that its position has
    // not moved.
    heldStillOpen = pc::LineInputFile(1) == Numbered(1);
    // 2 is the next number after the caller's own, so the viewer has closed the channel it used.
    freeAfter = pc::FreeFile();
    pc::Close(1);
  }).how, RunResult::How::Returned);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(Shown(t, 3), Numbered(3));
  EXPECT_TRUE(heldStillOpen);
  EXPECT_EQ(freeAfter, 2);
}

TEST_F(ViewerFiles, ALimitOfOneLineOnALongerFileShowsNothing) {
  WriteLines("two.txt", 2);
  TestMachine t({}, dir_.path());
  const auto before = t.Screen();
  int count = 0;
  EXPECT_EQ(t.Run([&] { ViewTextFile("C:\\TWO.TXT", 1, 2, 1, 15, 14, 1, 2, count, 20, 76, "", 0); })
                .how,
            RunResult::How::Returned);
  // The single line that fits would be replaced by the stars, which leaves no text to show; the
  // count still tells that the file goes on.
  EXPECT_EQ(count, -1);
  EXPECT_EQ(t.Screen(), before);
}

}  // namespace
}  // namespace kvy
