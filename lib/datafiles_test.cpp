/*
 * Runs PickDataFiles on a simulated machine whose data directory is filled by Put. One test lets
 * the script run out while the list is shown and reads the screen and cursor; the other plays a
 * whole pick, or a refusal, and reads the results. In both, marked starts at 7, a number no case
 * here would mark, so an untouched count shows.
 */
#include "lib/datafiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "lib/lowlevel/screen.h"
#include "lib/testing/tool_machine.h"
#include "pc/keyboard.h"
#include "pc/machine.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using testing::ToolMachine;

// The stream is a temporary and closes at the end of the statement, so the file is complete before
// the picker reads the directory.
void Put(ToolMachine& tm, const std::string& name) {
  std::ofstream(tm.root() / "c" / "KELV310" / "DATA" / name, std::ios::binary) << "x";
}

// What the two settings change: whether row 24 is blanked first, and where the cursor waits
// while the list is shown.
TEST(PickDataFiles, TheSettingsDecideRow24AndTheCursorAfterTheCountLine) {
  struct Case {
    bool clearRow24, countLineEnd;
    std::string row24;
    // Three entries put the count line on row 3 + 5 = 8 from column 35; its 10 characters leave
    // the cursor at 45, or at row 9, column 1 after a line end.
    int cursorRow, cursorColumn;  // 1-based
  } cases[] = {
      {true, true, std::string(80, ' '), 9, 1},
      {false, false, "OLD" + std::string(77, ' '), 8, 45},
  };
  for (const Case& c : cases) {
    ToolMachine tm;
    // D.ADD has another extension, so the count stays at 3.
    for (const char* n : {"A.LAB", "B.LAB", "C.LAB", "D.ADD"}) Put(tm, n);
    std::vector<std::string> list;
    int marked = 7;
    std::string search;
    RunResult r = tm.t().Run([&] {
      FastPrint("OLD", 24, 1, 0x1E);
      PickDataFiles({.extension = "lab", .clearRow24 = c.clearRow24,
                     .countLineEnd = c.countLineEnd},
                    list, marked, search);
    });
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
    auto& t = tm.t();
    EXPECT_EQ(t.Text(8, 35, 10), " 3 entries");
    EXPECT_EQ(t.Row(24), c.row24);
    EXPECT_EQ(t.machine().video().cursor_row() + 1, c.cursorRow) << c.countLineEnd;
    EXPECT_EQ(t.machine().video().cursor_col() + 1, c.cursorColumn) << c.countLineEnd;
    EXPECT_EQ(search, "C:\\kelv310\\data\\*.lab");
    EXPECT_EQ(marked, 7) << "counted only once the user ends the pick";
  }
}

TEST(PickDataFiles, MarkedNamesInListingOrderOrARefusal) {
  struct Case {
    int files;
    bool listed;
    int marked;
  } cases[] = {{0, false, 7}, {3, true, 2}, {256, false, 7}};
  for (const Case& c : cases) {
    ToolMachine tm;
    for (int i = 0; i < c.files; ++i) Put(tm, "F" + std::to_string(i) + ".ADD");
    // Mark the third entry, then the first; a refusal's wait ends on its own.
    tm.script().Key(pc::scan::kDown).Key(pc::scan::kDown).Type(" ");
    tm.script().Key(pc::scan::kUp).Key(pc::scan::kUp).Type(" \r").Wait(3);
    // An old name in entry 1 shows that the list is emptied even when the pick is refused.
    std::vector<std::string> list = {"", "OLD.ADD     "};
    int marked = 7;
    std::string search;
    // Starts as the opposite of the expected answer, so the call has to set it.
    bool listed = !c.listed;
    RunResult r =
        tm.t().Run([&] { listed = PickDataFiles({.extension = "add"}, list, marked, search); });
    ASSERT_EQ(r.how, RunResult::How::Returned) << c.files << r.message;
    EXPECT_EQ(listed, c.listed) << c.files;
    EXPECT_EQ(marked, c.marked) << c.files;
    // Room for 255 names counted from 1, plus the unused entry 0.
    ASSERT_EQ(list.size(), 256u);
    EXPECT_EQ(list[1], c.listed ? "F0.ADD      " : "") << c.files;
    EXPECT_EQ(list[2], c.listed ? "F2.ADD      " : "") << c.files;
    EXPECT_EQ(list[3], "");
  }
}

}  // namespace
}  // namespace kvy
