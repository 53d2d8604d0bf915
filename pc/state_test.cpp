#include "pc/state.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>

#include <fstream>

#include "pc/bda.h"
#include "pc/disk.h"
#include "pc/machine.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::TempDir;
using testing::TestMachine;

// The number of a process that has ended (and been waited for); 0 when none could be made.
pid_t EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  return child > 0 && ::waitpid(child, nullptr, 0) == child ? child : 0;
}

// The two longest rows fail for different reasons: twenty nines pass the length limit and are
// stopped by the bound on the magnitude, while the 21 digits, ten times 2^64 and so zero in
// wrapped 64-bit arithmetic, are refused by length before any digit is read.
TEST(StateNumber, TakesOnlyDigitsWithinTheRange) {
  constexpr int64_t kMax = INT64_MAX, kMin = INT64_MIN;
  struct Case {
    const char* text;
    int64_t lo, hi;
    int base;
    std::optional<int64_t> value;
  } cases[] = {
      {"0", 0, 1, 10, 0},
      {"1", 0, 1, 10, 1},
      {"2", 0, 1, 10, std::nullopt},
      {"-1", 0, 10, 10, std::nullopt},
      {"-5", -10, 10, 10, -5},
      {"", 0, 10, 10, std::nullopt},
      {"-", -10, 10, 10, std::nullopt},
      {"+1", 0, 10, 10, std::nullopt},
      {" 1", 0, 10, 10, std::nullopt},
      {"1 ", 0, 10, 10, std::nullopt},
      {"2147483647", 0, 65535, 10, std::nullopt},
      {"9223372036854775807", 0, kMax, 10, kMax},
      {"9223372036854775808", 0, kMax, 10, std::nullopt},
      {"-9223372036854775808", kMin, kMax, 10, kMin},
      {"-9223372036854775809", kMin, kMax, 10, std::nullopt},
      {"99999999999999999999", 0, kMax, 10, std::nullopt},
      {"184467440737095516160", 0, kMax, 10, std::nullopt},
      {"378", 0, 0xFFFF, 16, 0x378},
      {"FFFF", 0, 0xFFFF, 16, 0xFFFF},
      {"10000", 0, 0xFFFF, 16, std::nullopt},
      {"-FFFF", 0, 0xFFFF, 16, std::nullopt},
      {"3g", 0, 0xFFFF, 16, std::nullopt},
      {"1F", 0, 100, 10, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(StateNumber(c.text, c.lo, c.hi, c.base), c.value) << c.text;
}

TEST(StateStore, ItemsAreReplacedWholeAndOnlyPlainFilesRead) {
  TempDir d;
  StateStore s(d.path() / "state");
  EXPECT_TRUE(s.Write("clock", "12\n"));
  EXPECT_TRUE(s.Write("clock", "34\n"));
  EXPECT_EQ(s.Read("clock"), "34\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(d.path() / "state"), fs::directory_iterator()), 1);
  ASSERT_EQ(::mkfifo((d.path() / "state" / "disk").c_str(), 0644), 0);
  EXPECT_EQ(s.Read("disk"), std::nullopt);  // and no hang
  // A link put in an item's place is not followed to the file it names.
  std::ofstream(d.path() / "elsewhere") << "not the machine's\n";
  fs::create_symlink(d.path() / "elsewhere", d.path() / "state" / "printing");
  EXPECT_EQ(s.Read("printing"), std::nullopt);
  EXPECT_EQ(s.Read("none"), std::nullopt);
}

// A copy written aside by a program that was stopped before its rename is cleared away by the
// next machine; a copy of a program still running, and any other file, stay.
TEST(StateStore, CopiesLeftByAStoppedProgramAreClearedAway) {
  TempDir d;
  const fs::path dir = d.path() / "state";
  fs::create_directories(dir);
  const pid_t child = EndedProcess();
  ASSERT_GT(child, 0);
  const std::string ended = std::to_string(child), running = std::to_string(::getpid());
  for (const std::string& name :
       std::vector<std::string>{"spooler.tmp" + ended, "clock.tmp" + running, "printers.tmpx", "disk"})
    std::ofstream(dir / name) << "x";
  StateStore s(dir);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"clock.tmp" + running, "disk", "printers.tmpx"}));
}

// The record of copies in progress is outside input too: only a plain file on one of the
// drives, named as the copy of the ended process its line names, is removed.
TEST(StateStore, ARecordedCopyIsRemovedOnlyWhenItIsAnEndedProcesssCopyOnADrive) {
  TempDir d;
  const fs::path drive = fs::canonical(d.path()) / "c", outside = fs::canonical(d.path()) / "elsewhere";
  fs::create_directories(drive / "SUB");
  fs::create_directories(outside);
  const pid_t child = EndedProcess();
  ASSERT_GT(child, 0);
  const std::string ended = std::to_string(child), live = std::to_string(::getpid());
  struct Case {
    std::string pid;
    fs::path copy;
    bool removed, line_kept;
  } cases[] = {
      {ended, drive / "SUB" / (".A.ADD." + ended), true, false},
      {live, drive / (".B.ADD." + live), false, true},
      {ended, outside / (".C.ADD." + ended), false, false},
      {ended, drive / ("D.ADD." + ended), false, false},
      {ended, drive / (".E.ADD." + live), false, false},
      {ended, drive / "SUB" / ".." / ".." / "elsewhere" / (".F.ADD." + ended), false, false},
  };
  std::string record;
  for (const auto& c : cases) {
    std::ofstream(c.copy) << "x";
    record += c.pid + " " + c.copy.string() + "\n";
  }
  fs::create_directories(drive / (".G.ADD." + ended));
  fs::create_symlink(outside / (".C.ADD." + ended), drive / (".H.ADD." + ended));
  record += ended + " " + (drive / (".G.ADD." + ended)).string() + "\n" + ended + " " +
            (drive / (".H.ADD." + ended)).string() + "\ndamaged\n-1 " +
            (drive / ".I.ADD.-1").string() + "\n";
  std::ofstream(drive / ".I.ADD.-1") << "x";
  StateStore s(d.path() / "state");
  ASSERT_EQ(s.TryWrite("copies", record), "");
  s.ClearLeftoverCopies({drive});
  std::string kept;
  for (const auto& c : cases) {
    EXPECT_EQ(fs::exists(c.copy), !c.removed) << c.copy;
    if (c.line_kept) kept += c.pid + " " + c.copy.string() + "\n";
  }
  EXPECT_TRUE(fs::is_directory(drive / (".G.ADD." + ended)));
  EXPECT_TRUE(fs::is_symlink(drive / (".H.ADD." + ended)));
  EXPECT_TRUE(fs::exists(drive / ".I.ADD.-1"));
  EXPECT_EQ(s.Read("copies"), kept);
}

// State that cannot be written is kept for one report after the program, by file and reason;
// a later write that succeeds takes its line back.
TEST(StateStore, FailuresAreReportedOnceByFileAndReason) {
  TempDir d;
  fs::path root = d.path();
  TestMachine t({}, root);
  // A plain file where the folder belongs makes each open below it fail with ENOTDIR, whatever the
  // user's permissions, so the test also holds for root.
  std::ofstream(root / "state") << "not a folder";
  t.machine().SetDateTimeOffset(1000000);
  PokeWord(bda::kSegment, bda::kPrinterTable, 0x278);
  t.machine().SetDateTimeOffset(2000000);
  auto& failures = t.machine().state().failures();
  // The offset was set twice, yet the map is keyed by path and holds one entry for the clock
  // beside the one for the printers.
  ASSERT_EQ(failures.size(), 2u);
  EXPECT_EQ(failures.at(root / "state" / "clock"), "Not a directory");
  std::string report = t.machine().state().FailureReport();
  EXPECT_EQ(report, "The machine state could not be saved: " + (root / "state/clock").string() +
                        ": Not a directory\n"
                        "The machine state could not be saved: " +
                        (root / "state/printers").string() + ": Not a directory\n");
  fs::remove(root / "state");
  t.machine().SetDateTimeOffset(3000000);
  // failures is a reference into the store, so it shows the clock's entry gone after the good
  // write; the printers' entry waits for a write of its own.
  EXPECT_EQ(failures.size(), 1u);
  EXPECT_EQ(ReadFile(root / "state" / "clock"), "3000000\n");
}

// Numbers of the other parts of the machine read back out of range leave that part as at
// power-on.
TEST(StateStore, OutOfRangeNumbersRestartTheirPart) {
  struct Case {
    const char* file;
    const char* record;
  } cases[] = {
      {"printers", "378 278 0 10000\n"},  {"printers", "378 278 0 -1\n"},
      {"printers", "378 278 0\n"},        {"printers", "378 278 0 -FFFF\n"},
      {"clock", "99999999999999999999\n"}, {"clock", "-9223372036854775808\n"},
      {"disk", "2147483648 0 1\n"},        {"disk", "-1 0 1\n"},
      {"disk", "10 256 1\n"},
  };
  for (const Case& c : cases) {
    TempDir d;
    fs::create_directories(d.path() / "state");
    std::ofstream(d.path() / "state" / c.file) << c.record;
    TestMachine t({}, d.path());
    // The table holds words, so + 6 is the fourth one, where the 10000 of the first record would
    // land. The three parts are checked for each record, whichever file it damages.
    EXPECT_EQ(PeekWord(bda::kSegment, bda::kPrinterTable + 6), 0) << c.file << " " << c.record;
    EXPECT_EQ(t.machine().date_time_offset(), 0) << c.file << " " << c.record;
    EXPECT_FALSE(t.machine().disk().last_seek()) << c.file << " " << c.record;
  }
}

}  // namespace
}  // namespace pc
