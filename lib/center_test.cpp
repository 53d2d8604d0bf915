/*
 * Checks where centred text starts, that it leaves the cursor hidden and the screen unscrolled,
 * and that text too long for a row is refused.
 */
#include "lib/center.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

TEST(CenterText, StartColumnFromTheTextsLength) {
  // An odd remainder rounds to the left: 11 characters leave 69, half of that is 34, so the text
  // starts at column 35, just as 12 characters do.
  struct Case {
    int length, column;
  } cases[] = {{80, 1}, {79, 1}, {78, 2}, {11, 35}, {12, 35}, {0, 41}};
  for (const Case& c : cases) {
    TestMachine t;
    const std::string text(size_t(c.length), 'x');
    ASSERT_EQ(t.Run([&] { CenterText(text, 12); }).how, RunResult::How::Returned) << c.length;
    const std::string row = t.Row(12);
    const size_t first = row.find('x');
    EXPECT_EQ(first == std::string::npos ? 41 : int(first) + 1, c.column) << c.length;
    EXPECT_EQ(std::count(row.begin(), row.end(), 'x'), c.length) << c.length;
    EXPECT_FALSE(t.machine().video().cursor_visible()) << c.length;
  }
}

TEST(CenterText, FullLineOnRow25DoesNotScroll) {
  TestMachine t;
  pc::Locate(24, 1);
  pc::Print("keep");
  // Black on light grey gives the attribute 0x70 that the last cell is checked for.
  pc::Color(0, 7);
  ASSERT_EQ(t.Run([] { CenterText(std::string(80, '='), 25); }).how, RunResult::How::Returned);
  EXPECT_EQ(t.Row(25), std::string(80, '='));
  EXPECT_EQ(t.Text(24, 1, 4), "keep");
  EXPECT_EQ(t.Attr(25, 80), 0x70);
}

// A longer text would start left of column 1; the runtime refuses it, from the first
// character too many.
TEST(CenterText, TextLongerThanTheRowStopsTheProgram) {
  // 81 and 82 characters both work out to column 0, and 100 to column -9.
  for (int length : {81, 82, 100}) {
    TestMachine t;
    RunResult r = t.Run([&] { CenterText(std::string(size_t(length), 'x'), 5); });
    EXPECT_EQ(r.how, RunResult::How::Error) << length;
    EXPECT_EQ(r.message, "Illegal function call") << length;
  }
}

}  // namespace
}  // namespace kvy
