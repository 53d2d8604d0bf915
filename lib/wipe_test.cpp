/*
 * Checks the wipes on a screen filled beforehand with a marker character and colour, so that each
 * of the 2000 cells shows whether it was touched.
 */
#include "lib/wipe.h"

#include <gtest/gtest.h>

#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

TEST(WipeBox, BlanksOnlyTheInsideInTheNewBackground) {
  struct Case {
    const char* what;
    void (*wipe)();
    int top, bottom, left, right;  // the rows and columns blanked
  } cases[] = {
      {"a box", [] { WipeBox(3, 9, 10, 70, 1); }, 4, 8, 11, 69},
      {"the work area", ClearWorkArea, 2, 24, 1, 80},
  };
  for (const Case& c : cases) {
    TestMachine t;
    // PutCell counts rows and columns from 0, while Text and Attr below count from 1.
    for (int r = 0; r < 25; ++r)
      for (int col = 0; col < 80; ++col) t.machine().video().PutCell(r, col, 'z', 0x4E);
    // Foreground 14 on background 4 is 0x4E, as in the filled cells. The wipe changes only the
    // background to 1, so blanked cells must read 0x1E.
    pc::Color(14, 4);
    ASSERT_EQ(t.Run(c.wipe).how, RunResult::How::Returned) << c.what;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool inside = row >= c.top && row <= c.bottom && col >= c.left && col <= c.right;
        EXPECT_EQ(t.Text(row, col, 1), inside ? " " : "z") << c.what << " " << row << "," << col;
        EXPECT_EQ(t.Attr(row, col), inside ? 0x1E : 0x4E) << c.what << " " << row << "," << col;
      }
    }
    EXPECT_FALSE(t.machine().video().cursor_visible()) << c.what;
  }
}

}  // namespace
}  // namespace kvy
