/*
 * Fills the screen with a marker cell, wipes one box and checks each cell's character and colour,
 * so a write outside the box shows up.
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
  TestMachine t;
  for (int r = 0; r < 25; ++r)
    for (int c = 0; c < 80; ++c) t.machine().video().PutCell(r, c, 'z', 0x4E);
  pc::Color(14, 4);
  ASSERT_EQ(t.Run([] { WipeBox(3, 9, 10, 70, 1); }).how, RunResult::How::Returned);
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const bool inside = row >= 4 && row <= 8 && col >= 11 && col <= 69;
      EXPECT_EQ(t.Text(row, col, 1), inside ? " " : "z") << row << "," << col;
      // The wipe keeps foreground 14 and takes background 1, so 1 * 16 + 14 = 0x1E; untouched
      // cells keep 0x4E.
      EXPECT_EQ(t.Attr(row, col), inside ? 0x1E : 0x4E) << row << "," << col;
    }
  }
  EXPECT_FALSE(t.machine().video().cursor_visible());
}

}  // namespace
}  // namespace kvy
