/*
 * Drives the spooler calls and the spooler menu operations on an emulated machine, then checks the
 * screen, the emulated memory, the job queue and the printed output. A test scripts keys or waits,
 * passes an operation to Run and looks at how it ended: Exhausted means the operation still wanted
 * input or time when the script ran out, which leaves its message on the screen to be read. Giving
 * it enough script lets it return, and then the work area must be blank. The queue, its frozen
 * state and the printed output live on in the Root directory, so a second machine opened on it
 * stands for a later run of the program.
 */
#include "printer/spoolmnu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "pc/spooler.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TempDir;
using pc::testing::TestMachine;
using How = RunResult::How;

using pc::testing::ReadFile;
using pc::testing::RightTrim;

// The DOS name of queued file i: C:\F01.TXT and on.
std::string Queued(int i) {
  // Holds for numbers of one or two digits: 7 gives F07 and 12 gives F12. With three digits 2 -
  // n.size() would wrap round to a huge unsigned count.
  std::string n = std::to_string(i);
  return "C:\\F" + std::string(2 - n.size(), '0') + n + ".TXT";
}

// A machine directory whose drive C holds F01.TXT to F20.TXT.
struct Root {
  // Tests declare Root before the machine that uses it, so the directory outlives the machine.
  TempDir dir;
  Root() {
    std::filesystem::create_directories(dir.path() / "c");
    // Each file is 602 bytes, 600 equal letters and CR LF; binary mode keeps the line end at two
    // bytes on any host. The letter follows the number, 'b' for file 1 and 'u' for file 20.
    // substr(3) drops the "C:\" to leave the host file name.
    for (int i = 1; i <= 20; ++i)
      std::ofstream(dir.path() / "c" / Queued(i).substr(3), std::ios::binary)
          << std::string(600, char('a' + i % 26)) << "\r\n";
  }
  std::string Printed() const { return ReadFile(dir.path() / "printers/378.prn"); }
};

pc::MachineConfig Config(bool resident = true) {
  pc::MachineConfig c;
  c.spooler_resident = resident;
  // More than the 20 files Root makes, so no test here runs into a full queue.
  c.spooler_capacity = 32;
  return c;
}

void Submit(TestMachine& t, int files) {
  ASSERT_EQ(t.Run([&] {
    // Spooler calls report success as -1 and refusal as 0; PrintFreezeStatus differs and gives 0
    // on success. A failed ASSERT here leaves only the lambda, so Run itself can still end as
    // Returned.
    for (int i = 1; i <= files; ++i) ASSERT_EQ(PrintSubmitFile(Queued(i)), -1) << i;
  }).how, How::Returned);
}

std::vector<std::string> QueueNames(TestMachine& t) {
  std::vector<std::string> names;
  for (const auto& job : t.machine().spooler().queue()) names.push_back(job.name);
  return names;
}

// Where a text lies in emulated memory (the data area), if anywhere.
std::optional<pc::FarPtr> FindInDataArea(TestMachine& t, const std::string& bytes) {
  // The lowest match wins. Its address comes back in normalized form, with an offset below 16:
  // linear 0x2345A becomes 2345:000A.
  for (uint32_t lin = 0x20000; lin + bytes.size() < 0x90000; ++lin) {
    bool same = true;
    for (size_t i = 0; i < bytes.size() && same; ++i)
      same = t.machine().memory().Read8(uint32_t(lin + i)) == uint8_t(bytes[i]);
    if (same) return pc::FarPtr{uint16_t(lin >> 4), uint16_t(lin & 15)};
  }
  return std::nullopt;
}

// A text centred by the library on an 80-column row, as the row shows it from column 1.
std::string Centred(const std::string& text) {
  // A 26-character text gets 27 blanks before it. An odd remainder rounds down, so the text then
  // stands half a column to the left.
  return std::string(size_t((80 - int(text.size())) / 2), ' ') + text;
}

// The text centred on a row by the library, read back from where it must stand.
std::string CentredOn(TestMachine& t, int row, const std::string& text) {
  return t.Text(row, (80 - int(text.size())) / 2 + 1, int(text.size()));
}

// The spooler prints as the machine's time goes on, a little at each step.
void RunFor(TestMachine& t, double seconds) {
  // Advance takes microseconds, so ten steps of 100,000 make one second.
  for (int i = 0; i < int(seconds * 10); ++i) t.machine().wait().Advance(100'000);
}

void ExpectWorkAreaClear(TestMachine& t, const std::string& what) {
  // Rows 1 and 25 lie outside the work area and are not looked at.
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(RightTrim(t.Row(r)), "") << what << " row " << r;
  EXPECT_TRUE(t.machine().mouse().pointer_visible()) << what;
}

TEST(SpoolInterface, InstallationCheckNameBufferAndSubmitPacket) {
  {
    TestMachine t(Config(false));
    t.Run([] { EXPECT_EQ(PrintInstalled(), 0); });
  }
  Root root;
  TestMachine t(Config(), root.dir.path());
  t.Run([&] {
    EXPECT_EQ(PrintInstalled(), -1);
    EXPECT_EQ(PrintSubmitFile("C:\\F01.TXT"), -1);
    // The packet the spooler followed: level 0 and a far pointer to the ASCIZ name.
    auto name = FindInDataArea(t, std::string("C:\\F01.TXT") + '\0');
    ASSERT_TRUE(name);
    // Both words are stored low byte first, offset before segment. The search succeeds only if the
    // program built its pointer in the same normalized form that FindInDataArea returns.
    std::string packet{'\0', char(name->off & 0xFF), char(name->off >> 8), char(name->seg & 0xFF),
                       char(name->seg >> 8)};
    EXPECT_TRUE(FindInDataArea(t, packet));
    EXPECT_EQ(PrintSubmitFile("C:\\MISSING.TXT"), 0);
    EXPECT_EQ(PrintSubmitFile("C:\\F02.TXT"), -1);
    EXPECT_EQ(PrintSubmitFile("c:\\f03.txt"), -1);
  });
  // The refused file left no entry, and names stay in the case in which they were submitted.
  EXPECT_EQ(QueueNames(t), (std::vector<std::string>{"C:\\F01.TXT", "C:\\F02.TXT", "c:\\f03.txt"}));

  // Empty texts and texts the 64-byte buffer cannot hold never reach the spooler, though this
  // one would match every queued file.
  const std::string too_long = "C:\\*.TXT" + std::string(56, 'X');
  t.Run([&] {
    EXPECT_EQ(PrintSubmitFile(""), 0);
    EXPECT_EQ(PrintRemoveFile(""), 0);
    EXPECT_EQ(PrintSubmitFile(too_long), 0);
    EXPECT_EQ(PrintRemoveFile(too_long), 0);
    // Looking for the first 20 characters also catches a copy that was cut short.
    EXPECT_FALSE(FindInDataArea(t, too_long.substr(0, 20)));
  });
  EXPECT_EQ(QueueNames(t).size(), 3u);

  t.Run([] {
    // One call removes all three jobs, the lower-case c:\f03.txt among them, so matching ignores
    // case.
    EXPECT_EQ(PrintRemoveFile("c:\\F0?.TXT"), -1);
    EXPECT_EQ(PrintRemoveFile("c:\\F0?.TXT"), 0);  // nothing left to match
    EXPECT_EQ(PrintCancelAll(), -1);
  });
  EXPECT_TRUE(QueueNames(t).empty());
}

TEST(SpoolInterface, FrozenQueueWalkAndRelease) {
  Root root;
  TestMachine t(Config(), root.dir.path());
  Submit(t, 3);
  const std::string blank(64, ' ');
  t.Run([&] {
    std::string name(64, '*');
    // Without a held queue the call fails but still blanks the caller's buffer.
    EXPECT_EQ(PrintQueueNext(name), 0) << "nothing held yet";
    EXPECT_EQ(name, blank);
    EXPECT_EQ(PrintRelease(), 0);

    ASSERT_EQ(PrintFreezeStatus(), 0);
    EXPECT_TRUE(t.machine().spooler().frozen());
    // A buffer under 64 characters is refused and left untouched, and the walk does not move on:
    // the next call below still gets file 1.
    std::string shorter(63, '*');
    EXPECT_EQ(PrintQueueNext(shorter), 0);
    EXPECT_EQ(shorter, std::string(63, '*'));
    for (int i = 1; i <= 3; ++i) {
      EXPECT_EQ(PrintQueueNext(name), -1);
      EXPECT_EQ(name, Queued(i) + std::string(64 - Queued(i).size(), ' '));
    }
    // At the end of the queue the whole buffer is blanked, even beyond 64 characters. Asking again
    // gives the same answer and does not release the queue.
    std::string longer(70, '*');
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(PrintQueueNext(longer), 0);
      EXPECT_EQ(longer, std::string(70, ' '));
    }
    EXPECT_TRUE(t.machine().spooler().frozen());

    EXPECT_EQ(PrintRelease(), -1);
    EXPECT_FALSE(t.machine().spooler().frozen());
    // Frozen again by someone else: a second release is not this program's to make.
    pc::InterruptRegistersEx r;
    // Function 01h of the multiplex interrupt is PRINT, and subfunction 04h holds the queue for a
    // status read. Calling it directly bypasses PrintFreezeStatus, so PrintRelease has no hold of
    // its own to give up, while PrintResume releases the queue whoever froze it.
    r.ax = 0x0104;
    pc::CallInterruptX(0x2F, r, r);
    EXPECT_EQ(PrintRelease(), 0);
    EXPECT_TRUE(t.machine().spooler().frozen());
    EXPECT_EQ(PrintResume(), -1);
    EXPECT_FALSE(t.machine().spooler().frozen());
  });
}

TEST(SpoolMenu, EveryItemRefusesWithoutAResidentSpooler) {
  const std::string refusal = "PRINT.COM must be installed before using this option.";
  struct Case {
    const char* what;
    void (*operation)();
  };
  const Case cases[] = {{"add", SpoolAdd},     {"delete", SpoolDelete}, {"flush", SpoolFlush},
                        {"list", SpoolList},   {"start", SpoolStart},   {"suspend", SpoolSuspend}};
  for (const Case& c : cases) {
    TestMachine t(Config(false));
    // With no script the run stops while the refusal is showing; the second run gets the two
    // seconds it needs to clear the screen and return.
    EXPECT_EQ(t.Run(c.operation).how, How::Exhausted) << c.what;
    EXPECT_EQ(CentredOn(t, 4, refusal), refusal) << c.what;
    EXPECT_EQ(RightTrim(t.Row(6)), "") << c.what << ": no question was asked";
    t.script().Wait(2);
    EXPECT_EQ(t.Run(c.operation).how, How::Returned) << c.what;
    ExpectWorkAreaClear(t, c.what);
  }
}

TEST(SpoolMenu, CheckTellsWhetherTheSpoolerIsResident) {
  {
    TestMachine t(Config());
    EXPECT_EQ(t.Run(SpoolCheck).how, How::Exhausted);
    // Column 29 is where a centred text of 23 characters starts: (80 - 23) / 2 + 1.
    EXPECT_EQ(t.Text(4, 29, 23), "PRINT.COM is installed.");
    t.script().Wait(2);
    EXPECT_EQ(t.Run(SpoolCheck).how, How::Returned);
    ExpectWorkAreaClear(t, "installed");
  }
  TestMachine t(Config(false));
  // This branch takes longer than the installed one: 2.1 seconds leave the advice on the screen,
  // while waits of 2 and 3 seconds let the run finish.
  t.script().Wait(2.1);
  EXPECT_EQ(t.Run(SpoolCheck).how, How::Exhausted);
  EXPECT_EQ(CentredOn(t, 4, "Exit Kelvary and type 'PRINT' if you wish to"), "Exit Kelvary and type 'PRINT' if you wish to");
  EXPECT_EQ(CentredOn(t, 5, "install PRINT.COM.  Rerun Kelvary after you"), "install PRINT.COM.  Rerun Kelvary after you");
  EXPECT_EQ(CentredOn(t, 6, "have completed the installation."), "have completed the installation.");
  t.script().Wait(2).Wait(3);
  EXPECT_EQ(t.Run(SpoolCheck).how, How::Returned);
  ExpectWorkAreaClear(t, "not installed");
}

// Rows 4 to 17 inside the list box, columns 6 to 74, without trailing blanks.
std::map<int, std::string> ListBox(TestMachine& t) {
  // Blank rows are left out, so comparing whole maps also proves that no other row of the box
  // holds text.
  std::map<int, std::string> rows;
  for (int r = 4; r <= 17; ++r)
    if (std::string s = RightTrim(t.Text(r, 6, 69)); !s.empty()) rows[r] = s;
  return rows;
}

std::map<int, std::string> Headings() {
  // Offsets count from column 6: 23 blanks put the first heading at column 29, its centred place
  // on the full row.
  return {{4, std::string(23, ' ') + "PRINT SPOOLER SUSPENDED."},
          {5, std::string(22, ' ') + "Files in print queue are:"}};
}

std::map<int, std::string> Names(int first, int last, int row) {
  std::map<int, std::string> rows;
  for (int i = first; i <= last; ++i) rows[row++] = "    " + Queued(i);
  return rows;
}

std::map<int, std::string> Join(std::map<int, std::string> a, const std::map<int, std::string>& b) {
  // insert keeps the entry of a when both maps have the same row; headings use rows 4 and 5 and
  // names start at row 7, so they do not meet.
  a.insert(b.begin(), b.end());
  return a;
}

TEST(SpoolMenu, ListShowsTheHeldQueueAndReleasesItAfterAKey) {
  struct Case {
    const char* what;
    // With 15 files, names 1 to 11 fill rows 7 to 17, and the second page shows 12 to 15 from row
    // 7 without headings. Ten files need one page only.
    int files;
    bool frozen_before;  // an earlier run left the queue frozen
    // The box at each key prompt, in order.
    std::vector<std::map<int, std::string>> screens;
  };
  const Case cases[] = {
      {"empty queue", 0, false, {Headings()}},
      {"three files", 3, false, {Join(Headings(), Names(1, 3, 7))}},
      {"ten files fill the box", 10, false, {Join(Headings(), Names(1, 10, 7))}},
      {"fifteen files", 15, false, {Join(Headings(), Names(1, 11, 7)), Names(12, 15, 7)}},
      {"frozen by an earlier run", 2, true, {Join(Headings(), Names(1, 2, 7))}},
  };
  for (const Case& c : cases) {
    // Each run on a machine of its own: the first stops at the prompt of page `pages`, the last
    // is given a key for every prompt and returns.
    for (size_t pages = 0; pages <= c.screens.size(); ++pages) {
      Root root;
      {
        // This machine is gone before the next one opens the directory, so the list has to work on
        // a queue, and perhaps a freeze, left by an earlier run.
        TestMachine earlier(Config(), root.dir.path());
        Submit(earlier, c.files);
        if (c.frozen_before) earlier.Run([] { PrintFreezeStatus(); });
      }
      TestMachine t(Config(), root.dir.path());
      t.script().Type(std::string(pages, 'x'));
      if (pages < c.screens.size()) {
        EXPECT_EQ(t.Run(SpoolList).how, How::Exhausted) << c.what;
        EXPECT_EQ(ListBox(t), c.screens[pages]) << c.what << " page " << pages;
        EXPECT_EQ(RightTrim(t.Row(20)), Centred("Press any key to continue.")) << c.what;
        EXPECT_TRUE(t.machine().spooler().frozen()) << c.what;
        continue;
      }
      EXPECT_EQ(t.Run(SpoolList).how, How::Returned) << c.what;
      EXPECT_FALSE(t.machine().spooler().frozen()) << c.what;
      ExpectWorkAreaClear(t, c.what);
      // Listing removes no job.
      EXPECT_EQ(QueueNames(t).size(), size_t(c.files)) << c.what;
    }
  }
}

TEST(SpoolMenu, AddSubmitsTheTypedFileOrSaysWhyNot) {
  struct Case {
    std::string typed;
    std::string message;  // row 5 while the message shows; "" when none
    std::vector<std::string> queue;
  };
  const Case cases[] = {
      {"\r", "A file spec must be entered.", {}},
      {"c:\\f02.txt\r", "", {"c:\\f02.txt"}},
      {"c:\\nothere.txt\r", "The print spooler did not accept that file.", {}},
      {"c:\\*.txt\r", "The print spooler did not accept that file.", {}},
      {"c:\\" + std::string(61, 'a') + "\r",
       "The print spooler did not accept that file.", {}},
  };
  for (const Case& c : cases) {
    Root root;
    TestMachine t(Config(), root.dir.path());
    t.script().Type(c.typed);
    RunResult r = t.Run(SpoolAdd);
    // Success shows no message and needs no wait, so the run returns at once; a refusal stays on
    // row 5 until time passes.
    if (c.message.empty()) {
      EXPECT_EQ(r.how, How::Returned) << c.typed;
      ExpectWorkAreaClear(t, c.typed);
    } else {
      EXPECT_EQ(r.how, How::Exhausted) << c.typed;
      EXPECT_EQ(CentredOn(t, 5, c.message), c.message) << c.typed;
    }
    EXPECT_EQ(QueueNames(t), c.queue) << c.typed;
  }
}

TEST(SpoolMenu, DeleteConfirmsOnlyWhatWasRemoved) {
  // The result text adds 39 characters to the spec. With 46 that makes 85, too wide for one row,
  // so the spec goes on row 5 and the rest on row 6.
  const std::string long_spec = "c:\\" + std::string(38, '?') + "*.txt";  // 46 characters
  const std::string too_long = "c:\\*.txt" + std::string(56, 'x');       // 64 characters
  auto upper = [](std::string s) {
    // The cast matters because toupper is undefined for negative char values.
    for (char& ch : s) ch = char(std::toupper(uint8_t(ch)));
    return s;
  };
  struct Case {
    std::string typed;
    std::string row5, row6;
    size_t left;  // files still queued of three
  };
  const Case cases[] = {
      {"", "A file spec must be entered.", "", 3},
      {"a:*.txt", "A:*.TXT was not found in the print queue.", "", 3},
      {"c:\\f0?.txt", "C:\\F0?.TXT has been deleted from the print queue.", "", 0},
      {"c:\\f02.txt", "C:\\F02.TXT has been deleted from the print queue.", "", 2},
      {long_spec, upper(long_spec), "has been deleted from the print queue.", 0},
      {too_long, upper(too_long), "was not found in the print queue.", 3},
  };
  for (const Case& c : cases) {
    Root root;
    TestMachine t(Config(), root.dir.path());
    Submit(t, 3);
    // Input is typed in lower case, yet the messages show the spec in capitals. An empty spec is
    // just the Enter key.
    t.script().Type(c.typed + "\r");
    EXPECT_EQ(t.Run(SpoolDelete).how, How::Exhausted) << c.typed;
    EXPECT_EQ(CentredOn(t, 5, c.row5), c.row5) << c.typed;
    if (c.row6.empty())
      EXPECT_EQ(t.Text(6, 11, 59), std::string(59, ' ')) << c.typed;
    else
      EXPECT_EQ(CentredOn(t, 6, c.row6), c.row6) << c.typed;
    EXPECT_EQ(QueueNames(t).size(), c.left) << c.typed;
  }
}

TEST(SpoolMenu, FlushEmptiesTheQueue) {
  Root root;
  TestMachine t(Config(), root.dir.path());
  Submit(t, 4);
  EXPECT_EQ(t.Run(SpoolFlush).how, How::Exhausted);
  EXPECT_EQ(CentredOn(t, 4, "All files have been flushed from the print queue."), "All files have been flushed from the print queue.");
  // The queue is already empty while the message is still showing. The second run then flushes an
  // empty queue and ends normally.
  EXPECT_TRUE(QueueNames(t).empty());
  t.script().Wait(2);
  EXPECT_EQ(t.Run(SpoolFlush).how, How::Returned);
  ExpectWorkAreaClear(t, "flush");
}

TEST(SpoolMenu, SuspendHoldsPrintingAndStartResumesIt) {
  Root root;
  // 600 letters plus CR LF, as Root writes them.
  const size_t file_bytes = 602;
  {
    TestMachine t(Config(), root.dir.path());
    Submit(t, 2);
    EXPECT_EQ(t.Run(SpoolSuspend).how, How::Exhausted);
    // The text includes the blank after the 0, which is the success status of the freeze.
    EXPECT_EQ(t.Text(4, 29, 25), "Print spooler status:  0 ");
    EXPECT_EQ(CentredOn(t, 6, "Printing has been suspended."), "Printing has been suspended.");
    EXPECT_TRUE(t.machine().spooler().frozen());
    // The same 30 seconds print both files after the restart, so the empty output here comes from
    // the freeze and not from too little time.
    RunFor(t, 30);
    EXPECT_EQ(root.Printed(), "");

    EXPECT_EQ(t.Run(SpoolStart).how, How::Exhausted);
    EXPECT_EQ(CentredOn(t, 4, "Printing has been restarted."), "Printing has been restarted.");
    EXPECT_FALSE(t.machine().spooler().frozen());
    RunFor(t, 30);
    EXPECT_EQ(root.Printed().size(), 2 * file_bytes);

    // Suspended and left so: the queue stays frozen for the next program.
    Submit(t, 1);
    t.script().Wait(2);
    EXPECT_EQ(t.Run(SpoolSuspend).how, How::Returned);
  }
  TestMachine t(Config(), root.dir.path());
  EXPECT_TRUE(t.machine().spooler().frozen());
  t.script().Wait(2);
  EXPECT_EQ(t.Run(SpoolStart).how, How::Returned);
  EXPECT_FALSE(t.machine().spooler().frozen()) << "a queue frozen by an earlier run is released";
  ExpectWorkAreaClear(t, "start");
  RunFor(t, 30);
  // Output from both machines adds up in one printer file: 3 * 602 = 1806 bytes.
  EXPECT_EQ(root.Printed().size(), 3 * file_bytes);
}

}  // namespace
}  // namespace kvy
