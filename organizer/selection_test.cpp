/*
 * Runs the address and notes pickers on an emulated machine whose C:\KELV310\DATA is filled from
 * the host side, then checks the screen and the selection they leave. Keys go into the script
 * before the run: with enough of them the picker returns, and with none the run ends Exhausted and
 * leaves the picker on the screen to be read. The selection is a list of 256 names and a count,
 * where entry 0 stays blank and count points at the current file.
 */
#include "organizer/selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lib/kwutil5/files.h"
#include "lib/lowlevel/screen.h"
#include "lib/testing/tool_machine.h"
#include "lib/toolframe.h"
#include "pc/dos.h"
#include "pc/files.h"
#include "pc/keyboard.h"

namespace kvy {
namespace {

namespace fs = std::filesystem;
using pc::testing::RunResult;
using testing::ToolMachine;
namespace scan = pc::scan;

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

fs::path DataDir(ToolMachine& pm) { return pm.root() / "c" / "KELV310" / "DATA"; }

// The stream creates the file but no directory, so the machine has to have DATA already.
void Put(ToolMachine& pm, const std::string& name, const std::string& bytes = "x") {
  std::ofstream(DataDir(pm) / name, std::ios::binary) << bytes;
}

// Searches row by row, so a text that runs on over two rows is not found.
bool OnScreen(pc::testing::TestMachine& t, const std::string& text) {
  for (const auto& row : t.Screen())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

struct Picker {
  const char* name;
  OrganizerOutcome (*pick)(FileList&, int&);
  const char* extension;
};
const Picker kPickers[] = {{"address", SelectAddressFile, "ADD"},
                           {"notes", SelectNotesFile, "NTS"}};

// The count line sits below the list, and a directory too large or empty is refused.
TEST(FilePickers, CountLineOrRefusalByTheNumberOfFiles) {
  // Up to 15 files the count stands on row files + 5, so 2 files give row 7; the cases with 16 and
  // 255 files have it on row 23.
  struct Case {
    int files;
    int row, column;
    std::string text;
  } cases[] = {
      {0, 5, 23, "This directory has no entries in it."},
      {1, 6, 36, " 1 entry"},
      {2, 7, 35, " 2 entries"},
      {15, 20, 35, " 15 entries"},
      {16, 23, 35, " 16 entries"},
      {255, 23, 35, " 255 entries"},
      {256, 5, 23, "This directory has over 255 entries"},
  };
  for (const Picker& p : kPickers) {
    for (const auto& c : cases) {
      ToolMachine pm;
      for (int i = 0; i < c.files; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%03d.%s", i, p.extension);
        Put(pm, name);
      }
      // The decoy has the other picker's extension. It must not be counted, or the case without
      // files would show 1 entry and the one with 255 would be refused.
      Put(pm, std::string("OTHER.") + (p.extension[0] == 'A' ? "NTS" : "ADD"));
      // A selection left from before, so that the blank entry checked at the end shows it was
      // dropped.
      FileList list = {"", "OLD.ADD     "};
      int count = 1;
      // The script ends while the picker or the message waits for a key.
      RunResult r = pm.t().Run([&] { p.pick(list, count); });
      ASSERT_EQ(r.how, RunResult::How::Exhausted) << p.name << c.files << r.message;
      auto& t = pm.t();
      EXPECT_EQ(t.Text(c.row, c.column, int(c.text.size())), c.text) << p.name << c.files;
      if (c.files == 256) {
        EXPECT_EQ(t.Text(6, 31, 20), "and cannot be shown.");
      }
      const bool listed = c.files >= 1 && c.files <= 255;
      EXPECT_EQ(OnScreen(t, "F000."), listed) << p.name << c.files;
      EXPECT_FALSE(OnScreen(t, "OTHER.")) << p.name << c.files;
      if (listed) {
        // Rows 2 to (at most) 21 of the list box, columns 10 to 68.
        const int bottom = 2 + std::min(c.files, 19) + 1;
        // The two corners pin the box's height: 15 files put the lower one on row 18, and from 19
        // files on it stays on row 22.
        EXPECT_EQ(t.Text(2, 10, 1), "\xD5") << p.name << c.files;
        EXPECT_EQ(t.Text(bottom, 68, 1), "\xBE") << p.name << c.files;
      }
      // From the start of the pick no file is selected.
      EXPECT_EQ(list.size(), 256u);
      EXPECT_EQ(list[size_t(count)], "");
    }
  }
}

TEST(FilePickers, ARefusalEndsWithAClearWorkAreaAndNoFileSelected) {
  for (int files : {0, 256}) {
    ToolMachine pm;
    for (int i = 0; i < files; ++i) Put(pm, "F" + std::to_string(i) + ".ADD");
    FileList list = {"", "OLD.ADD     "};
    int count = 1;
    // The script holds a wait and no key, and the refusal must still return.
    pm.script().Wait(3);
    RunResult r = pm.t().Run([&] {
      // Marks on rows 1 and 25, just outside the work area, show whether clearing it goes too far.
      FastPrint("BAR", 1, 1, 0x70);
      FastPrint("ID", 25, 1, 0x70);
      SelectAddressFile(list, count);
    });
    ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
    // count is 1 both before and after, so it is the blank entry 1 that tells there is no file.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(list[1], "");
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(pm.t().Row(row), Blanks(80)) << files << " " << row;
    EXPECT_EQ(pm.t().Text(1, 1, 3), "BAR");
    EXPECT_EQ(pm.t().Text(25, 1, 2), "ID");
    EXPECT_TRUE(pm.t().machine().mouse().pointer_visible());
  }
}

// The current file is the marked one that stands last in the listing, not the one marked last.
TEST(FilePickers, MarksBecomeTheSelectionInListingOrder) {
  struct Case {
    const char* name;
    std::function<void(pc::testing::Script&)> keys;
    int count;
    std::vector<std::string> entries;  // entries 1 to count
  } cases[] = {
      {"third then first",
       [](pc::testing::Script& s) {
         // The listing runs A, B, C. Two steps down and Space mark C.ADD, two steps up and Space
         // mark A.ADD, and Enter ends the pick. The result is A, C with count 2, so the current
         // file is C.ADD although A.ADD was marked last.
         s.Key(scan::kDown).Key(scan::kDown).Type(" ").Key(scan::kUp).Key(scan::kUp).Type(" \r");
       },
       2, {"A.ADD       ", "C.ADD       "}},
      {"nothing marked", [](pc::testing::Script& s) { s.Type("\r"); }, 0, {}},
      {"marked and unmarked", [](pc::testing::Script& s) { s.Key(scan::kDown).Type("  \r"); }, 0, {}},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    for (const char* n : {"C.ADD", "A.ADD", "B.ADD"}) Put(pm, n);
    FileList list(1);
    // A count of 5 lies beyond a list of one entry, so the picker has to set both itself before it
    // indexes by them.
    int count = 5;
    c.keys(pm.script());
    RunResult r = pm.t().Run([&] {
      FastPrint("BAR", 1, 1, 0x70);
      FastPrint("ID", 25, 1, 0x70);
      SelectAddressFile(list, count);
    });
    ASSERT_EQ(r.how, RunResult::How::Returned) << c.name << ": " << r.message;
    ASSERT_EQ(count, c.count) << c.name;
    ASSERT_EQ(list.size(), 256u);
    for (int i = 1; i <= count; ++i) EXPECT_EQ(list[size_t(i)], c.entries[size_t(i - 1)]) << c.name;
    for (size_t i = size_t(count) + 1; i < list.size(); ++i) EXPECT_EQ(list[i], "") << c.name << i;
    EXPECT_EQ(list[0], "");
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(pm.t().Row(row), Blanks(80)) << c.name << row;
    EXPECT_EQ(pm.t().Text(1, 1, 3), "BAR");
    EXPECT_EQ(pm.t().Text(25, 1, 2), "ID");
  }
}

TEST(FilePickers, HiddenFilesAreListedAndSubdirectoriesNot) {
  ToolMachine pm;
  Put(pm, "A.ADD");
  Put(pm, "SECRET.ADD");
  // The name fits the extension, so only its being a directory keeps it out of the list.
  fs::create_directories(DataDir(pm) / "SUB.ADD");
  ASSERT_EQ(pm.t().machine().dos().SetAttributes("C:\\KELV310\\DATA\\SECRET.ADD", 0x02), 0);
  FileList list(1);
  int count = 0;
  // Mark the second entry, the hidden file.
  pm.script().Key(scan::kDown).Type(" \r");
  RunResult r = pm.t().Run([&] { SelectAddressFile(list, count); });
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  ASSERT_EQ(count, 1);
  EXPECT_EQ(list[1], "SECRET.ADD  ");

  // The first run has returned and its listing is gone, so a second machine without keys is
  // stopped while the listing stands on the screen.
  ToolMachine again;
  Put(again, "A.ADD");
  Put(again, "SECRET.ADD");
  fs::create_directories(DataDir(again) / "SUB.ADD");
  ASSERT_EQ(again.t().machine().dos().SetAttributes("C:\\KELV310\\DATA\\SECRET.ADD", 0x02), 0);
  ASSERT_EQ(again.t().Run([&] { SelectAddressFile(list, count); }).how, RunResult::How::Exhausted);
  EXPECT_EQ(again.t().Text(7, 35, 10), " 2 entries");
  EXPECT_TRUE(OnScreen(again.t(), "SECRET.ADD"));
  EXPECT_TRUE(OnScreen(again.t(), "_H____"));
  EXPECT_FALSE(OnScreen(again.t(), "SUB.ADD"));
}

// A name as the picker stores it, blank-filled to 12, reaches its file as it stands.
TEST(FilePickers, ThePickedEntryReachesItsFileWithItsBlanks) {
  ToolMachine pm;
  Put(pm, "NOTES.ADD", "first line\r\n");
  pm.script().Type(" \r");
  FileList list(1);
  int count = 0;
  std::string line, path;
  int exists = 0, deleted = 0;
  RunResult r = pm.t().Run([&] {
    SelectAddressFile(list, count);
    // NOTES.ADD has 9 characters, so the entry ends in 3 blanks, which go into the path untrimmed.
    path = SuiteDrive() + ":\\kelv310\\data\\" + list[size_t(count)];
    pc::Open(path, pc::FileMode::Input, 1);
    line = pc::LineInputFile(1);
    pc::Close(1);
    FileExists(path, exists);
    // Deleting comes last, since the read and the existence check need the file; number 1 is
    // closed by then.
    DeleteFile(path, deleted);
  });
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  EXPECT_EQ(path, "C:\\kelv310\\data\\NOTES.ADD   ");
  EXPECT_EQ(line, "first line");
  EXPECT_EQ(exists, 1);
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(fs::exists(DataDir(pm) / "NOTES.ADD"));
  EXPECT_EQ(CurrentFileName(list, count), "NOTES.ADD");
}

}  // namespace
}  // namespace kvy
