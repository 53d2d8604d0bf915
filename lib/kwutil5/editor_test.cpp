/*
 * Plays scripted keystrokes to EditField on a simulated machine and checks the returned text, the
 * screen cells, the colours, the cursor and the number of chimes. Keys turns a readable notation
 * into script entries, which have to be queued before Run starts the editor. A script that ends
 * with Enter lets the edit return; one without it ends the run as Exhausted, which the cursor test
 * uses to look at the machine in the middle of an edit.
 */
#include "lib/kwutil5/editor.h"

#include <gtest/gtest.h>

#include <tuple>

#include "pc/keyboard.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;
namespace scan = pc::scan;

// Keys written as text: <L> <R> <H> <E> <I> <D> Left, Right, Home, End, Ins, Del; <CL> <CR>
// Ctrl-Left and Ctrl-Right; ^D ^T Ctrl-D and Ctrl-T; <BS> <ESC> <TAB>; \r Enter; anything else
// is typed as it stands.
void Keys(TestMachine& t, const std::string& keys) {
  static const std::vector<std::pair<std::string, uint8_t>> extended = {
      {"<L>", scan::kLeft},   {"<R>", scan::kRight},      {"<H>", scan::kHome},
      {"<E>", scan::kEnd},    {"<I>", scan::kIns},        {"<D>", scan::kDel},
      {"<CL>", scan::kCtrlLeft}, {"<CR>", scan::kCtrlRight}};
  static const std::vector<std::pair<std::string, char>> control = {
      {"^D", '\x04'}, {"^T", '\x14'}, {"<BS>", '\b'}, {"<ESC>", '\x1b'}, {"<TAB>", '\t'}};
  for (size_t i = 0; i < keys.size();) {
    bool matched = false;
    for (const auto& [name, code] : extended) {
      // The whole name with its closing bracket has to match, so <L> and <CL> cannot be confused
      // and the table order does not matter.
      if (keys.compare(i, name.size(), name) == 0) {
        t.script().Key(code);
        i += name.size();
        matched = true;
        break;
      }
    }
    for (const auto& [name, ch] : control) {
      // After a match i already points at the next key, which has to wait for the next round of
      // the outer loop.
      if (!matched && keys.compare(i, name.size(), name) == 0) {
        t.script().Type(std::string(1, ch));
        i += name.size();
        matched = true;
      }
    }
    if (!matched) t.script().Type(keys.substr(i++, 1));
  }
}

// One chime leaves three entries in the speaker log, hence the division.
int Chimes(TestMachine& t) { return int(t.machine().speaker().log().size()) / 3; }

// One edit from start to Enter. An empty field string skips the screen check for that row; the
// result and the chimes are still compared.
struct EditCase {
  std::string given;  // the text handed in with a negative width; "" starts a new edit
  int width;
  std::string keys;
  std::string result;
  std::string field;  // the screen from the left bracket to the right one afterwards
  int chimes;
};

// No prompt, col 10: the brackets stand at columns 9 and 10 + width.
TEST(EditField, KeysEditTheText) {
  // In the first row the field covers columns 10 to 14, so the f finds the cursor at 15 and
  // chimes. In the ^T^T^T row the first removes "one ", the second finds no blank and takes the
  // rest, and the third has nothing left and chimes. The row with ten chimes sends ten keys that
  // can do nothing in an empty field. In the width 3 row both Right and d chime behind the last
  // character, and Backspace still works from there.
  const std::vector<EditCase> cases = {
      {"", 5, "abcdef\r", "abcde", "\x10" "abcde\x11", 1},
      {"", 10, "abd<L>c\r", "abcd", "\x10" "abcd      \x11", 0},
      {"", 5, "abcde<H>x\r", "abcde", "\x10" "abcde\x11", 1},
      {"", 5, "abcde<H><I>x\r", "xbcde", "\x10" "xbcde\x11", 0},
      {"", 20, "one two three<L><L><L><L><L><CL>X\r", "one Xtwo three", "", 0},
      {"", 20, "one two three<L><L><L><L><L><CL><CL>X\r", "Xone two three", "", 0},
      {"", 20, "one two three<L><L><L><L><L><CL><CL><CL>X\r", "Xone two three", "", 1},
      {"", 20, "one two three<H><CR>X\r", "one Xtwo three", "", 0},
      {"", 20, "one two three<H><CR><CR><CR><CR>X\r", "one two threeX", "", 1},
      {"", 20, "one two three<H><CR>^T\r", "one three", "", 0},
      {"", 20, "one two three<H><CR>^D\r", "one ", "", 0},
      {"", 20, "one two<H>^T^T^T\r", "", "", 1},
      {"", 8, "abc<ESC>\r", "", "\x10        \x11", 0},
      {"", 8, "abc<ESC>xy\r", "xy", "\x10xy      \x11", 0},
      {"", 8, "<R><D><H><E><CL><CR>^T<BS><L><TAB>\r", "", "\x10        \x11", 10},
      {"", 8, "ab<H><R><R><R>X\r", "abX", "\x10" "abX     \x11", 1},
      {"", 8, "abc<BS>\r", "ab", "\x10" "ab      \x11", 0},
      {"", 8, "abc<L><BS>\r", "ac", "\x10" "ac      \x11", 0},
      {"", 8, "abc<H><D>\r", "bc", "\x10" "bc      \x11", 0},
      {"", 8, "abc<H><D><D><D><D>\r", "", "\x10        \x11", 1},
      {"", 8, "  ab  \r", "  ab  ", "\x10  ab    \x11", 0},
      {"", 8, "ab<E><L><L>^D\r", "", "\x10        \x11", 0},
      {"", 3, "abc<R>d<BS>\r", "ab", "\x10" "ab \x11", 2},
      {"hello", -8, "J\r", "Jello", "\x10" "Jello   \x11", 0},
      {"hello", -8, "<E>!\r", "hello!", "\x10hello!  \x11", 0},
      {"hello", -8, "<I>J\r", "Jhello", "\x10Jhello  \x11", 0},
      {"hello", -5, "<I>J\r", "hello", "\x10hello\x11", 1},
      {"", -8, "<E>x\r", "x", "\x10x       \x11", 0},
      // A text longer than its field stays whole but shows only the field's columns.
      {"abcdefghij", -5, "\r", "abcdefghij", "\x10" "abcde\x11", 0},
      {"abcdefghij", -5, "X\r", "Xbcdefghij", "\x10Xbcde\x11", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    // A fresh machine for every row keeps the speaker log and the screen of one case out of the
    // next.
    TestMachine t;
    Keys(t, c.keys);
    std::string text = c.given;
    EXPECT_EQ(t.Run([&] { EditField(3, 10, c.width, 14, 1, "", text); }).how,
              RunResult::How::Returned);
    EXPECT_EQ(text, c.result);
    const int width = std::abs(c.width);
    if (!c.field.empty()) {
      // Column 9 holds the left bracket, so the field and both brackets take width + 2 cells.
      EXPECT_EQ(t.Text(3, 9, width + 2), c.field);
    }
    EXPECT_EQ(Chimes(t), c.chimes);
  }
}

TEST(EditField, CentredPromptAndFieldInTheirColours) {
  TestMachine t;
  t.script().Type("Joe\r");
  std::string text;
  EXPECT_EQ(t.Run([&] { EditField(6, 0, 10, 14, 1, "Name", text); }).how, RunResult::How::Returned);
  EXPECT_EQ(text, "Joe");
  // The prompt starts at 40 - (10 + 4 + 2) / 2 = 32 and the brackets stand at 37 and 48; the text
  // read here has one untouched cell on either side.
  EXPECT_EQ(t.Text(6, 31, 19), " Name \x10Joe       \x11 ");
  for (int c = 32; c <= 48; ++c) {
    // Column 36 is the gap between prompt and bracket, which EditField does not write, so it need
    // not have the field's colours.
    if (c != 36) {
      // Background 1 in the high four bits and foreground 14 in the low four give 0x1E.
      EXPECT_EQ(t.Attr(6, c), 0x1E) << c;
    }
  }
  EXPECT_EQ(pc::CurrentAttribute(), 0x1E);
  // Run hides the cursor after every key, Enter included, so it is off when the edit returns.
  EXPECT_FALSE(t.machine().video().cursor_visible());
}

TEST(EditField, NegativeForegroundLeavesOutTheBrackets) {
  TestMachine t;
  // Paints the screen in a known colour first, so that cells EditField leaves alone can be told by
  // their 0x07.
  pc::Color(7, 0);
  pc::Cls();
  t.script().Type("ab\r");
  std::string text;
  EXPECT_EQ(t.Run([&] { EditField(4, 4, 5, -15, 1, "Line 1 Of Label", text); }).how,
            RunResult::How::Returned);
  EXPECT_EQ(text, "ab");
  // The prompt at 4 to 18, one free column, the bracket column left as it was, field 21 to 25.
  EXPECT_EQ(t.Text(4, 1, 28), std::string("   Line 1 Of Label  ab   ") + "   ");
  // Columns 20 and 26 are where the brackets would stand. The field between them has 0x1F, since
  // the minus sign of -15 is dropped before the colour is set.
  EXPECT_EQ(t.Attr(4, 20), 0x07);
  EXPECT_EQ(t.Attr(4, 21), 0x1F);
  EXPECT_EQ(t.Attr(4, 26), 0x07);
}

TEST(EditField, CursorShapeFollowsTheMode) {
  TestMachine t;
  t.script().Type("a");
  std::string text;
  // With no Enter in the script the run ends while the editor waits for its next key, with the
  // cursor still on.
  EXPECT_EQ(t.Run([&] { EditField(3, 10, 8, 14, 1, "", text); }).how, RunResult::How::Exhausted);
  auto& video = t.machine().video();
  EXPECT_TRUE(video.cursor_visible());
  EXPECT_EQ(video.cursor_start(), 6);
  EXPECT_EQ(video.cursor_end(), 7);
  // The machine counts columns from 0 and the editor from 1, hence the + 1.
  EXPECT_EQ(video.cursor_col() + 1, 11);  // behind the a

  TestMachine u;
  u.script().Key(scan::kIns);
  EXPECT_EQ(u.Run([&] { EditField(3, 10, 8, 14, 1, "", text); }).how, RunResult::How::Exhausted);
  EXPECT_EQ(u.machine().video().cursor_start(), 1);
}

TEST(EditField, ALayoutOffTheScreenIsAnIllegalFunctionCall) {
  // Each layout misses the screen by one column: the centred prompt starts at 40 - (70 + 8 + 2) /
  // 2 = 0, the left bracket of a field at column 1 falls on 0, and the field from 71 to 80 puts
  // its right bracket on 81.
  for (const auto& [col, width, prompt] : {std::tuple{0, 70, std::string("A prompt")},
                                           std::tuple{1, 5, std::string("")},
                                           std::tuple{71, 10, std::string("")}}) {
    TestMachine t;
    std::string text;
    auto r = t.Run([&] { EditField(3, col, width, 14, 1, prompt, text); });
    EXPECT_EQ(r.how, RunResult::How::Error) << col;
    EXPECT_EQ(r.message, "Illegal function call");
  }
}

}  // namespace
}  // namespace kvy
