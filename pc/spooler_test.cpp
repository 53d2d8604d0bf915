/*
 * Drives the print spooler through interrupt 2Fh on machines built in temporary folders, then
 * compares the printer's file, the queue and the returned registers with what is expected. Int2F
 * loads the registers as a DOS program would and RunFor moves the machine's time on, which is when
 * queued files print. The helpers act on the current machine, so the order in which machines are
 * made and ended matters. Tests of what survives a program's end make a second machine on the same
 * Root, which is declared first so that it outlives them.
 */
#include "pc/spooler.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestMachine;

using pc::testing::ReadFile;

// A machine root with files on drive C.
struct Root {
  TempDir dir;
  using Files = std::map<std::string, std::string>;
  // The files must be there before a machine starts, because the spooler resolves the paths in its
  // record in its constructor and drops the jobs that name nothing.
  explicit Root(const Files& files) {
    std::filesystem::create_directories(dir.path() / "c");
    for (auto& [name, bytes] : files) std::ofstream(dir.path() / "c" / name, std::ios::binary) << bytes;
  }
  // This is the output of the adapter at port 378h only; a test that moves LPT1 to another port
  // has to read that port's file itself.
  std::string Printed() const { return ReadFile(dir.path() / "printers/378.prn"); }
};

// The registers as the interrupt leaves them. With carry set, ax is the refusal code; function 04h
// answers with the error count in dx and the queue image at ds:si.
struct Reply {
  bool carry;
  uint16_t ax, dx, ds, si;
};

// Calls multiplex function 01h with the subfunction in AL. Only submit (01h) and remove (02h) use
// the name; the others ignore it.
Reply Int2F(uint8_t function, const std::string& name = "") {
  InterruptRegistersEx r;
  r.ax = 0x0100 | function;
  if (function == 0x01) {
    FarPtr n = CurrentMachine().StoreBytes(name);
    // Submit wants DS:DX at a packet, not at the name: a zero byte, then the far pointer with the
    // offset first, low bytes first. A name at 1234:0056 gives 00 56 00 34 12. The brace form
    // keeps the zero bytes, which a C string would end at.
    std::string packet{'\0', char(n.off & 0xFF), char(n.off >> 8), char(n.seg & 0xFF), char(n.seg >> 8)};
    FarPtr p = CurrentMachine().StoreBytes(packet);
    r.ds = p.seg, r.dx = p.off;
  } else if (function == 0x02) {
    // Remove takes DS:DX straight at the pattern, without a packet.
    FarPtr n = CurrentMachine().StoreBytes(name);
    r.ds = n.seg, r.dx = n.off;
  }
  CallInterruptX(0x2F, r, r);
  return {bool(r.flags & Regs::kCarry), uint16_t(r.ax), uint16_t(r.dx), uint16_t(r.ds), uint16_t(r.si)};
}

// Freezes the queue and reads the names function 04h points to.
std::vector<std::string> Frozen() {
  // Reading the queue this way has a side effect: it stays frozen until function 05h, so a test
  // that wants printing afterwards must release it.
  Reply r = Int2F(0x04);
  EXPECT_FALSE(r.carry);
  std::vector<std::string> names;
  // Entries lie 64 bytes apart and the first empty one ends the list. The spooler writes one entry
  // more than its capacity, so a full queue ends too: three names are read at offsets 0, 64 and
  // 128, and the loop stops at 192.
  for (uint16_t off = r.si;; off += 64) {
    std::string s = CurrentMachine().memory().ReadUntil(r.ds, off, '\0', 64);
    if (s.empty()) break;
    names.push_back(s);
  }
  return names;
}

// Time goes on in steps of 100 ms, so 3.5 seconds make 35 steps and anything below a tenth is
// dropped. At 120 characters a second one step earns the printer 12 bytes.
void RunFor(TestMachine& t, double seconds) {
  for (int i = 0; i < int(seconds * 10); ++i) t.machine().wait().Advance(100000);
}

TEST(Spooler, InstallationCheckAndAbsentSpooler) {
  {
    // The inner block ends this machine before the one without a spooler is made, so the calls
    // below reach the second one.
    TestMachine t;
    EXPECT_EQ(Int2F(0x00).ax & 0xFF, 0xFF);
  }
  MachineConfig conf;
  conf.spooler_resident = false;
  TestMachine t(conf);
  EXPECT_EQ(Int2F(0x00).ax & 0xFF, 0x00);
  Reply r = Int2F(0x01, "C:\\A.TXT");
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 1);
}

TEST(Spooler, QueueKeepsNamesAsSubmittedAndRefusesWithDosCodes) {
  Root root(Root::Files{{"a.txt", "a"}, {"b.txt", "b"}, {"c.doc", "c"}});
  MachineConfig conf;
  conf.spooler_capacity = 3;
  TestMachine t(conf, root.dir.path());
  EXPECT_FALSE(Int2F(0x01, "C:\\A.TXT").carry);
  EXPECT_FALSE(Int2F(0x01, "c:\\b.txt").carry);
  // The last name is 3 + 61 = 64 characters, the first length that no longer fits a 64-byte image
  // entry with its closing zero. It is refused for its length before any file is looked up, hence
  // 0Ch and not 2.
  struct Refusal {
    std::string name;
    uint16_t code;
  } refusals[] = {{"C:\\NONE.TXT", 2}, {"", 2}, {"C:\\" + std::string(61, 'A'), 0x0C}};
  for (auto& f : refusals) {
    Reply r = Int2F(0x01, f.name);
    EXPECT_TRUE(r.carry) << f.name;
    EXPECT_EQ(r.ax, f.code) << f.name;
  }
  // The refused names took no place, so the third of three slots is still free.
  EXPECT_FALSE(Int2F(0x01, "C:\\C.DOC").carry);
  // This file exists and its name is fine, so the full queue is the only ground left for refusing
  // it. No time is run in this test, so no job has printed away.
  Reply full = Int2F(0x01, "C:\\A.TXT");
  EXPECT_TRUE(full.carry);
  EXPECT_EQ(full.ax, 8);
  EXPECT_EQ(Frozen(), (std::vector<std::string>{"C:\\A.TXT", "c:\\b.txt", "C:\\C.DOC"}));
  EXPECT_EQ(Int2F(0x04).dx, 0);  // no printer errors
}

TEST(Spooler, RemoveWithWildcardsAndCancelAll) {
  Root root(Root::Files{{"a.txt", "a"}, {"b.txt", "b"}, {"c.doc", "c"}});
  TestMachine t({}, root.dir.path());
  Int2F(0x04);  // frozen, so nothing prints away under the test
  for (const char* n : {"C:\\A.TXT", "C:\\B.TXT", "C:\\C.DOC"}) EXPECT_FALSE(Int2F(0x01, n).carry);
  EXPECT_FALSE(Int2F(0x02, "c:\\*.txt").carry);
  EXPECT_EQ(Frozen(), std::vector<std::string>{"C:\\C.DOC"});
  // A pattern that removes nothing is answered as file not found, not as success.
  Reply none = Int2F(0x02, "C:\\*.XYZ");
  EXPECT_TRUE(none.carry);
  EXPECT_EQ(none.ax, 2);
  EXPECT_FALSE(Int2F(0x01, "C:\\A.TXT").carry);
  EXPECT_FALSE(Int2F(0x03).carry);
  EXPECT_TRUE(Frozen().empty());
}

TEST(Spooler, NameMatching) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.TXT", "C:\\DOCS\\A.TXT", true},     {"C:\\DOCS\\*.*", "c:\\docs\\letter.doc", true},
      {"C:\\*.TXT", "C:\\DOCS\\A.TXT", false}, {"A?.TXT", "AB.TXT", true},
      {"A?.TXT", "A.TXT", true},               {"A?.TXT", "ABC.TXT", false},
      {"LET*", "LETTER", true},                {"LET*", "LETTER.DOC", false},
      {"A:*.TXT", "A:X.TXT", true},            {"A:*.TXT", "C:X.TXT", false},
      {"B.TXT", "AB.TXT", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SpoolNameMatches(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(Spooler, PrintsInTheBackgroundAtAPrintersPace) {
  std::string a(300, 'a'), b = "second\r\n";
  Root root(Root::Files{{"a.txt", a}, {"b.txt", b}});
  TestMachine t({}, root.dir.path());
  Int2F(0x01, "C:\\A.TXT");
  Int2F(0x01, "C:\\B.TXT");
  RunFor(t, 1);
  size_t after_a_second = root.Printed().size();
  // The bounds are wide because printing goes in chunks on clock ticks, and the first background
  // call only starts the measuring of time and earns nothing.
  EXPECT_GT(after_a_second, 60u);
  EXPECT_LT(after_a_second, 200u);
  RunFor(t, 5);
  EXPECT_EQ(root.Printed(), a + b);
  EXPECT_TRUE(t.machine().spooler().queue().empty());
}

TEST(Spooler, OnlyReleaseEndsAFreezeAndAnotherMachineSeesIt) {
  Root root(Root::Files{{"a.txt", "hello"}});
  {
    TestMachine t({}, root.dir.path());
    Int2F(0x01, "C:\\A.TXT");
    Int2F(0x04);
    // Submitting to a frozen queue, and the failed removal after it, must leave the freeze as it
    // is: both pass the present flag on or change nothing.
    Int2F(0x01, "C:\\A.TXT");
    Int2F(0x02, "C:\\NONE.TXT");
    RunFor(t, 2);
    EXPECT_EQ(root.Printed(), "");
  }
  {
    TestMachine t({}, root.dir.path());
    EXPECT_TRUE(t.machine().spooler().frozen());
    // The same file submitted twice makes two jobs, which is why it prints twice after the
    // release.
    EXPECT_EQ(Frozen(), (std::vector<std::string>{"C:\\A.TXT", "C:\\A.TXT"}));
    RunFor(t, 2);
    EXPECT_EQ(root.Printed(), "");
    EXPECT_FALSE(Int2F(0x05).carry);
    RunFor(t, 2);
    EXPECT_EQ(root.Printed(), "hellohello");
  }
}

TEST(Spooler, AFileInterruptedByTheProgramsEndGoesOnInTheNext) {
  std::string a;
  // Numbered lines make a gap or a repeat at the point of interruption show up in the comparison.
  for (int i = 0; i < 100; ++i) a += "line " + std::to_string(i) + "\r\n";
  Root root(Root::Files{{"a.txt", a}});
  {
    TestMachine t({}, root.dir.path());
    Int2F(0x01, "C:\\A.TXT");
    // The end of this block destroys the machine, and the spooler's destructor records how far it
    // has printed. The next machine reads that offset back.
    RunFor(t, 1);
  }
  size_t part = root.Printed().size();
  EXPECT_GT(part, 0u);
  EXPECT_LT(part, a.size());
  TestMachine t({}, root.dir.path());
  RunFor(t, 20);
  EXPECT_EQ(root.Printed(), a);
}

// A queue made smaller in machine.conf keeps its first jobs, each with its own file; a name
// no submit could have made is not taken from a damaged record.
TEST(Spooler, AQueueReadBackKeepsEachJobWithItsOwnFile) {
  Root root(Root::Files{{"a.txt", "aaa"}, {"b.txt", "bbb"}, {"c.txt", "ccc"}});
  {
    TestMachine t({}, root.dir.path());
    Int2F(0x04);
    for (const char* n : {"C:\\A.TXT", "C:\\B.TXT", "C:\\C.TXT"}) EXPECT_FALSE(Int2F(0x01, n).carry);
  }
  {
    MachineConfig small;
    // Loading stops taking jobs at the capacity, in the order of the record, so the third job is
    // the one dropped.
    small.spooler_capacity = 2;
    TestMachine t(small, root.dir.path());
    EXPECT_EQ(Frozen(), (std::vector<std::string>{"C:\\A.TXT", "C:\\B.TXT"}));
    Int2F(0x05);
    RunFor(t, 2);
    EXPECT_EQ(root.Printed(), "aaabbb");
  }
  std::string host = (root.dir.path() / "c" / "a.txt").string();
  // The first name has 100 characters, over the limit for an entry, so that job is skipped. The
  // second has no path line and is resolved from its name; host lines are ignored.
  std::ofstream(root.dir.path() / "state" / "spooler", std::ios::trunc)
      << "frozen 1\nfile " << std::string(100, 'X') << "\nhost " << host << "\nfile C:\\A.TXT\nhost "
      << host << "\n";
  TestMachine t({}, root.dir.path());
  EXPECT_EQ(Frozen(), (std::vector<std::string>{"C:\\A.TXT"}));
}

TEST(Spooler, PrinterFaultsAreCountedAndNothingIsLostOrDoubled) {
  std::string a(200, 'x');
  // The odd byte at 150 lies in the part printed after the fault, so a restart at the wrong place
  // would move it even if the length came out right.
  a[150] = 'y';
  Root root(Root::Files{{"a.txt", a}});
  TestMachine t({}, root.dir.path());
  ParallelPort* lpt = t.machine().printers().adapter(0x378);
  lpt->SetStatus(PrinterStatusKind::PaperOut, 100);
  Int2F(0x01, "C:\\A.TXT");
  // After a fault the spooler waits a second before it tries again, so five seconds give several
  // faults in a row and a count above 1.
  RunFor(t, 5);
  EXPECT_EQ(root.Printed(), a.substr(0, 100));
  Reply r = Int2F(0x04);
  EXPECT_GT(r.dx, 1);
  // The count was read with function 04h, which froze the queue; without this release nothing more
  // would print.
  Int2F(0x05);
  lpt->SetStatus(PrinterStatusKind::Ready);
  RunFor(t, 5);
  EXPECT_EQ(root.Printed(), a);
  // The first byte the printer takes again sets the count back to zero.
  EXPECT_EQ(t.machine().spooler().errors(), 0);
}

TEST(Spooler, PrintsOnTheAdapterThatIsLpt1Now) {
  Root root(Root::Files{{"a.txt", "abc"}});
  TestMachine t({}, root.dir.path());
  // The first word of the BIOS printer table is the port of LPT1. Changing it here, after the
  // machine has started, must be enough to send the job to the other adapter.
  PokeWord(bda::kSegment, bda::kPrinterTable, 0x278);
  Int2F(0x01, "C:\\A.TXT");
  RunFor(t, 1);
  EXPECT_EQ(ReadFile(root.dir.path() / "printers/278.prn"), "abc");
}

// Whatever a damaged or hostile record claims, a job prints only a plain file that its DOS name
// still names on a drive, and a number out of range starts the spooler afresh.
TEST(Spooler, DamagedRecordsAreNeverTrusted) {
  struct Case {
    const char* what;
    std::string record;
    std::vector<std::string> queue;  // as the queue reads back
    std::string printed;             // once the queue has printed
    uint16_t errors = 0;             // as function 04h reports them
  };
  // Two good jobs follow most of the damaged lines, so that a case shows whether one job was
  // dropped or the whole record. A number out of range leaves the queue empty; a bad job costs
  // only itself.
  const std::string jobs = "file C:\\A.TXT\npath C:\\A.TXT\nfile C:\\B.TXT\npath C:\\B.TXT\n";
  // An offset counts only if the first job is kept: offset 2 leaves one byte of aaa and prints
  // abbb, but if the first job has gone, A.TXT starts from its beginning and aaabbb comes out.
  Case cases[] = {
      {"a host line naming another file", "file C:\\A.TXT\nhost /etc/passwd\n", {"C:\\A.TXT"}, "aaa"},
      {"a path out of the drive", "file C:\\A.TXT\npath C:\\..\\..\\..\\etc\\passwd\n", {}, ""},
      {"a link that leads out", "file C:\\OUT.TXT\npath C:\\OUT.TXT\n" + jobs, {"C:\\A.TXT", "C:\\B.TXT"},
       "aaabbb"},
      {"a FIFO", "file C:\\FIFO.TXT\npath C:\\FIFO.TXT\noffset 2\n" + jobs, {"C:\\A.TXT", "C:\\B.TXT"},
       "aaabbb"},
      {"a directory", "file C:\\SUB\npath C:\\SUB\n" + jobs, {"C:\\A.TXT", "C:\\B.TXT"}, "aaabbb"},
      {"a job gone takes its offset along", "offset 2\nfile C:\\GONE.TXT\npath C:\\GONE.TXT\n" + jobs,
       {"C:\\A.TXT", "C:\\B.TXT"}, "aaabbb"},
      {"an offset within the first job", "offset 2\n" + jobs, {"C:\\A.TXT", "C:\\B.TXT"}, "abbb"},
      {"an error count at the top of int", "errors 2147483647\n" + jobs, {}, ""},
      {"an error count too large for any type", "errors 99999999999999999999999\n" + jobs, {}, ""},
      {"a negative offset", "offset -1\n" + jobs, {}, ""},
      {"an offset past any file", "offset 9223372036854775807\n" + jobs, {}, ""},
      {"a frozen flag of 2", "frozen 2\n" + jobs, {}, ""},
      {"a number with trailing bytes", "errors 1x\n" + jobs, {}, ""},
      {"a largest error count", "errors 65535\n" + jobs, {"C:\\A.TXT", "C:\\B.TXT"}, "aaabbb", 0xFFFF},
  };
  for (const Case& c : cases) {
    Root root(Root::Files{{"a.txt", "aaa"}, {"b.txt", "bbb"}});
    fs::path drive = root.dir.path() / "c";
    fs::create_symlink("/etc/passwd", drive / "out.txt");
    ASSERT_EQ(::mkfifo((drive / "fifo.txt").c_str(), 0644), 0);
    fs::create_directories(drive / "sub");
    fs::create_directories(root.dir.path() / "state");
    // The leading line freezes the queue, so that it can be examined before it prints. It does not
    // survive a record that is rejected as a whole.
    std::ofstream(root.dir.path() / "state" / "spooler", std::ios::binary) << "frozen 1\n" << c.record;
    TestMachine t({}, root.dir.path());
    std::vector<std::string> names;
    for (const auto& j : t.machine().spooler().queue()) names.push_back(j.name);
    EXPECT_EQ(names, c.queue) << c.what;
    EXPECT_EQ(Int2F(0x04).dx, c.errors) << c.what;
    Int2F(0x05);
    RunFor(t, 5);
    EXPECT_EQ(root.Printed(), c.printed) << c.what;
    EXPECT_TRUE(t.machine().spooler().queue().empty()) << c.what;
    EXPECT_EQ(t.machine().spooler().errors(), 0) << c.what;
  }
}

TEST(Spooler, ASubmitTakesOnlyAPlainFileOnADrive) {
  Root root(Root::Files{{"a.txt", "a"}});
  fs::path drive = root.dir.path() / "c";
  fs::create_symlink("/etc/passwd", drive / "out.txt");
  ASSERT_EQ(::mkfifo((drive / "fifo.txt").c_str(), 0644), 0);
  TestMachine t({}, root.dir.path());
  // The link, the FIFO and the path climbing out of the drive get the same answer as a file that
  // does not exist.
  for (auto [name, code] : {std::pair{"C:\\OUT.TXT", 2}, {"C:\\FIFO.TXT", 2}, {"C:\\..\\..\\etc\\passwd", 2}}) {
    Reply r = Int2F(0x01, name);
    EXPECT_TRUE(r.carry) << name;
    EXPECT_EQ(r.ax, code) << name;
  }
  EXPECT_TRUE(t.machine().spooler().queue().empty());
  // A name given without its directory is kept as typed, and found again in the next program.
  EXPECT_FALSE(Int2F(0x01, "a.txt").carry);
  // The first machine is still running here, so the job can be found only because a submit writes
  // the record before it answers.
  TestMachine next({}, root.dir.path());
  ASSERT_EQ(next.machine().spooler().queue().size(), 1u);
  EXPECT_EQ(next.machine().spooler().queue()[0].path, "C:\\A.TXT");
}

TEST(Spooler, AJobWhoseFileTurnedIntoAFifoIsDropped) {
  Root root(Root::Files{{"a.txt", "aaa"}, {"b.txt", "bbb"}});
  TestMachine t({}, root.dir.path());
  Int2F(0x04);
  Int2F(0x01, "C:\\A.TXT");
  Int2F(0x01, "C:\\B.TXT");
  // The swap comes after the submit has checked the file, so it is the second check, when the file
  // is opened to print, that must notice. The job then counts as finished and the next one starts.
  fs::remove(root.dir.path() / "c" / "a.txt");
  ASSERT_EQ(::mkfifo((root.dir.path() / "c" / "a.txt").c_str(), 0644), 0);
  Int2F(0x05);
  RunFor(t, 2);
  EXPECT_EQ(root.Printed(), "bbb");
  EXPECT_EQ(t.machine().spooler().errors(), 0);
}

// A change the machine state cannot take is refused, and the queue stays as the disk has it.
TEST(Spooler, AChangeThatCannotBeSavedIsRefused) {
  enum Damage { StateIsAFile, RecordIsAFolder };
  for (Damage damage : {StateIsAFile, RecordIsAFolder}) {
    Root root(Root::Files{{"a.txt", "aaa"}, {"b.txt", "bbb"}});
    {
      TestMachine t({}, root.dir.path());
      Int2F(0x04);
      EXPECT_FALSE(Int2F(0x01, "C:\\A.TXT").carry);
    }
    // This machine reads the good record first and the damage is done afterwards, so it holds a
    // queue that it can no longer save.
    TestMachine t({}, root.dir.path());
    fs::path state = root.dir.path() / "state";
    if (damage == StateIsAFile) {
      fs::rename(state, root.dir.path() / "kept");
      std::ofstream(state) << "x";
    } else {
      fs::remove(state / "spooler");
      fs::create_directories(state / "spooler" / "x");
    }
    const std::vector<std::string> before{"C:\\A.TXT"};
    auto queue = [&] {
      std::vector<std::string> names;
      for (const auto& j : t.machine().spooler().queue()) names.push_back(j.name);
      return names;
    };
    EXPECT_EQ(queue(), before);
    struct Call {
      uint8_t function;
      const char* name;
    } calls[] = {{0x01, "C:\\B.TXT"}, {0x02, "C:\\A.TXT"}, {0x03, ""}, {0x04, ""}, {0x05, ""}};
    // Each call would change the record: add a job, remove it, empty the queue or release it.
    // Function 04h is the exception on a frozen queue: the record would stay the same, so nothing
    // is written and it succeeds.
    for (const Call& c : calls) {
      bool was_frozen = t.machine().spooler().frozen();
      Reply r = Int2F(c.function, c.name);
      if (c.function == 0x04 && was_frozen) continue;  // nothing changes
      EXPECT_TRUE(r.carry) << int(c.function);
      EXPECT_EQ(r.ax, 0x1D) << int(c.function);
      EXPECT_EQ(queue(), before) << int(c.function);
      EXPECT_EQ(t.machine().spooler().frozen(), was_frozen) << int(c.function);
    }
    // Nothing reached the printer, and the refusals leave nothing for the end of the program.
    RunFor(t, 2);
    // The refused release left the queue frozen, so running time prints nothing.
    EXPECT_EQ(root.Printed(), "");
    EXPECT_TRUE(t.machine().state().failures().empty());
  }
}

// One background call prints at most 65536 bytes, so 200000 bytes need four calls, one to a tick,
// well within a second. At 1000 a second the chunks come every second tick, about 110 bytes each,
// so the total is not expected to be exactly 1000.
TEST(Spooler, PaceComesFromMachineConf) {
  std::string big(200000, 'x');
  for (int cps : {0, 1000}) {
    Root root(Root::Files{{"a.txt", big}});
    MachineConfig conf;
    conf.spooler_cps = cps;
    TestMachine t(conf, root.dir.path());
    Int2F(0x01, "C:\\A.TXT");
    RunFor(t, 1);
    size_t printed = root.Printed().size();
    if (cps == 0) {
      EXPECT_EQ(printed, big.size());
    } else {
      EXPECT_GE(printed, 900u);
      EXPECT_LE(printed, 1100u);
    }
  }
}

// A printer slower than the queue is busy, not failing: the spooler offers it the rest again in
// a moment, counts no error, and prints every byte once.
TEST(Spooler, ABusyPrinterIsWaitedOnNotCountedAsAnError) {
  std::string big;
  for (int i = 0; big.size() < 600000; ++i) big += "line " + std::to_string(i) + "\r\n";
  Root root(Root::Files{{"a.txt", big}});
  const fs::path fifo = root.dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // The reading end is opened first and without blocking: it need not wait for a writer, and the
  // printer's side finds a reader when it opens the pipe.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  MachineConfig conf;
  conf.spooler_cps = 0;
  conf.printers[0x378].sink = {PrinterSink::Kind::File, fifo.string(), {}};
  TestMachine t(conf, root.dir.path());
  Int2F(0x01, "C:\\A.TXT");
  std::string got;
  char buf[65536];
  // The limit on rounds ends the test if printing stalls. A read takes at most 65536 bytes, so
  // 600000 bytes need at least ten of them.
  for (int round = 0; round < 1000 && got.size() < big.size(); ++round) {
    // The pipe is full long before the file is done; the spooler looks again every few
    // milliseconds of the machine's time.
    t.machine().wait().Advance(Spooler::kBusyRetryMicros);
    // Checked in every round, because the next byte printed would set a wrongly counted error back
    // to zero.
    EXPECT_EQ(t.machine().spooler().errors(), 0);
    ssize_t n = ::read(reader, buf, sizeof buf);
    if (n > 0) got.append(buf, size_t(n));
  }
  ::close(reader);
  // A plain comparison, so that a failure reports sizes and not 600000 bytes of text.
  EXPECT_TRUE(got == big) << got.size() << " bytes of " << big.size();
  EXPECT_EQ(Int2F(0x04).dx, 0);
}

// A program killed while the spooler prints at full speed: the next program goes on exactly where
// the sink stopped. The child is killed by the kernel at the first byte past a file size limit,
// in the middle of the spooler's work, as kill -9 would.
// A program killed while the queue prints: the next one goes on from the place last saved, so
// what is printed twice is at most what a second of printing took (and the tick in hand).
TEST(Spooler, AProgramKilledWhilePrintingPrintsAtMostASecondsWorthAgain) {
  std::string big;
  for (int i = 0; big.size() < 100000; ++i) big += "line " + std::to_string(i) + "\r\n";
  struct Case {
    const char* how;
    int cps;
    bool file_limit;  // killed by the host at a write past a file size limit
    size_t again;     // the most printed twice
  };
  // The first limit is a second at 120 plus one tick's worth, 120 / 18.2 being just under 7. In
  // the second case the child dies within its first chunk, with offset 0 still on record, so
  // everything up to the 10000-byte limit may print again.
  const Case cases[] = {
      {"killed after 3.5 s at 120 a second", 120, false, 120 + 7},
      {"killed at a write, as fast as it goes", 0, true, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Root root(Root::Files{{"a.txt", big}});
    MachineConfig conf;
    conf.spooler_cps = c.cps;
    // The kill has to hit a real process: no destructor runs in the child, so the place is not
    // saved on the way out as it is when a machine ends normally.
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      TestMachine t(conf, root.dir.path());
      Int2F(0x01, "C:\\A.TXT");
      if (c.file_limit) {
        // The limit holds for every file the child writes, but the spooler's record is far
        // smaller, so it is the printer's file that reaches it.
        rlimit limit{10000, 10000};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::signal(SIGXFSZ, SIG_DFL);
      }
      RunFor(t, c.file_limit ? 5 : 3.5);
      ::raise(SIGKILL);
    }
    int ws = 0;
    ASSERT_EQ(::waitpid(pid, &ws, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(ws));
    const size_t first = root.Printed().size();
    ASSERT_GT(first, 0u);
    TestMachine t(conf, root.dir.path());
    // At 120 a second, 1000 seconds allow 120000 bytes, enough for the whole file of about 100000.
    RunFor(t, c.cps ? 1000 : 1);
    const std::string printed = root.Printed();
    ASSERT_GE(printed.size(), big.size());
    // The surplus length is what was printed twice. If the child printed 420 bytes and the record
    // said 300, the next program starts at 300, so 120 bytes come again and the output from 420 on
    // equals the file from 300 on.
    const size_t again = printed.size() - big.size();
    EXPECT_LE(again, c.again);
    EXPECT_EQ(printed.substr(0, first), big.substr(0, first));
    EXPECT_TRUE(printed.substr(first) == big.substr(first - again)) << again << " bytes again";
  }
}

// A fault that never ends counts up to what DX carries, and no further.
TEST(Spooler, ErrorCountStopsAtItsTop) {
  Root root(Root::Files{{"a.txt", "aaa"}});
  {
    TestMachine t({}, root.dir.path());
    Int2F(0x01, "C:\\A.TXT");
  }
  std::string record = ReadFile(root.dir.path() / "state" / "spooler");
  // Starting one below the top needs only one fault to reach 65535; the further retries within
  // five seconds show that the count stays there.
  record.replace(record.find("errors 0"), 8, "errors 65534");
  std::ofstream(root.dir.path() / "state" / "spooler", std::ios::trunc) << record;
  TestMachine t({}, root.dir.path());
  t.machine().printers().adapter(0x378)->SetStatus(PrinterStatusKind::Offline);
  RunFor(t, 5);
  EXPECT_EQ(t.machine().spooler().errors(), Spooler::kMaxErrors);
  EXPECT_EQ(Int2F(0x04).dx, 0xFFFF);
}

TEST(Spooler, ReloadTakesUpWhatAnotherProgramLeft) {
  Root root(Root::Files{{"a.txt", "aaa"}});
  TestMachine t({}, root.dir.path());
  Int2F(0x04);
  {
    // The second machine reads the freeze from the shared record, so the job it submits stays
    // queued and is left for the first.
    TestMachine other({}, root.dir.path());
    EXPECT_FALSE(Int2F(0x01, "C:\\A.TXT").carry);
  }
  // Makes the first machine the current one again, since Frozen below calls the interrupt on
  // whichever machine is current.
  MachineScope back(t.machine());
  // The queue in memory does not follow the record by itself; only the reload below brings the new
  // job in.
  EXPECT_TRUE(t.machine().spooler().queue().empty());
  t.machine().ReloadState();
  EXPECT_EQ(Frozen(), std::vector<std::string>{"C:\\A.TXT"});
}

}  // namespace
}  // namespace pc
