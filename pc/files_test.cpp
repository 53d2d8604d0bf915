/*
 * Runs the file channels, record access, deletion and whole-file replacement through DOS paths and
 * compares the outcome with the bytes on the host. The fixture prepares a temporary root and a
 * machine on it; Put and Get go straight to the host folder, while Open, PrintFile and the rest go
 * through DOS. A channel must be closed before its number is opened again. Later tests limit file
 * sizes, drop write permission or kill processes to fail at a chosen moment.
 */
#include "pc/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/root.h"
#include "pc/state.h"
#include "pc/testing/harness.h"
#include "pc/testing/installation.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::TempDir;
using testing::TestMachine;

// The order of the members matters: root_ is taken from tmp_, and the machine is made on the
// prepared root. Destruction runs backwards, so the machine goes before the directory.
class FilesTest : public ::testing::Test {
 protected:
  FilesTest() : root_(tmp_.path() / "root") {
    PrepareRoot(root_, testing::TestInstallation());
    t_ = std::make_unique<TestMachine>(MachineConfig{}, root_);
  }
  // CloseAll does nothing without a current machine, so it runs in the body, before t_ is
  // destroyed. It closes what a test cut short by an ASSERT left open.
  ~FilesTest() override { CloseAll(); }

  fs::path Data() const { return root_ / "c" / "KELV310" / "DATA"; }
  void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(Data() / name, std::ios::binary) << bytes;
  }
  // A file that cannot be opened also gives "", so an empty result does not prove that the file
  // exists.
  std::string Get(const std::string& name) {
    std::ifstream in(Data() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The runtime error a piece of code ends with ("" when it returns).
  std::string ErrorOf(const std::function<void()>& f) {
    RunResult r = t_->Run(f);
    return r.how == RunResult::How::Error ? r.message : "";
  }
  // Works on channel 1, which must be closed on entry. Eof is asked before each line because
  // LineInputFile fails once nothing is left.
  std::vector<std::string> ReadLines(const std::string& dos) {
    std::vector<std::string> lines;
    Open(dos, FileMode::Input, 1);
    while (!Eof(1)) lines.push_back(LineInputFile(1));
    Close(1);
    return lines;
  }

  TempDir tmp_;
  fs::path root_;
  std::unique_ptr<TestMachine> t_;
};

const char* kNote = "C:\\KELV310\\DATA\\NOTE.NTS";

TEST_F(FilesTest, TextFilesWriteCrLfLinesAndAppend) {
  Open(kNote, FileMode::Output, 1);
  PrintFile(1, "first");
  PrintFile(1, "sec", false);
  PrintFile(1, "ond");
  Close(1);
  // The lower-case path must reach the file made above, and not a second one.
  Open("c:\\kelv310\\data\\note.nts", FileMode::Append, 2);
  PrintFile(2, "third");
  Close(2);
  EXPECT_EQ(Get("NOTE.NTS"), "first\r\nsecond\r\nthird\r\n");
  EXPECT_EQ(ReadLines(kNote), (std::vector<std::string>{"first", "second", "third"}));
  // Append makes a file that is not there yet.
  Open("C:\\KELV310\\DATA\\NEW.NTS", FileMode::Append, 3);
  PrintFile(3, "x");
  Close(3);
  EXPECT_EQ(Get("NEW.NTS"), "x\r\n");
}

TEST_F(FilesTest, TextInputEndsAtTheEndMarkAndKeepsAFinalLineWithoutCrLf) {
  struct Case {
    const char* bytes;
    // The length is given apart from the text because one case holds a NUL, at which a plain C
    // string would end.
    size_t size;
    std::vector<std::string> lines;
  } cases[] = {
      {"a\r\nb", 4, {"a", "b"}},
      {"a\r\nb\r\n", 6, {"a", "b"}},
      {"a\r\n\x1A" "hidden\r\n", 11, {"a"}},
      {"a\x1A", 2, {"a"}},
      {"\x1A", 1, {}},
      {"", 0, {}},
      {"\r\n\r\n", 4, {"", ""}},
      {"unix\nlines\n", 11, {"unix", "lines"}},
      {"nul\0inside\r\n", 12, {std::string("nul\0inside", 10)}},
      {"cr\ronly\r", 8, {"cr", "only"}},
      {"a\rb\rc\nd", 7, {"a", "b", "c", "d"}},
      {"lf\n\rcr\r\n\nx", 10, {"lf", "", "cr", "", "x"}},
  };
  // A CR takes a following LF with it, but an LF does not take a following CR. So
  // "lf\n\rcr\r\n\nx" gives "lf", an empty line ended by the lone CR, "cr", an empty line ended by
  // the lone LF, and "x".
  for (const auto& c : cases) {
    Put("T.TXT", std::string(c.bytes, c.size));
    EXPECT_EQ(ReadLines("C:\\KELV310\\DATA\\T.TXT"), c.lines) << c.bytes;
  }
  // Line ends where the file is read a block at a time: a CR LF split between two blocks, a line
  // longer than a block, CR-ended lines far from any LF.
  const std::string full(32767, 'x'), longer(70000, 'z');
  // With a CR after each, these make 10000 bytes, and the only LF stands at offset 10000. In the
  // first two blocks LineEnd therefore finds no LF and takes the block's end as its limit. The LF
  // goes with the last CR and adds no line.
  const std::vector<std::string> crs(5000, "c");
  // HasByte reads 4096 bytes at a time. After 32767 letters the CR is the last byte of the eighth
  // block (8 * 4096 = 32768) and its LF the first of the ninth, so LineInputFile has to load a
  // block before it can skip the LF. In the second case that byte is another CR, which must stay
  // and end an empty line.
  struct Long {
    std::string bytes;
    std::vector<std::string> lines;
  } longs[] = {
      {full + "\r\ny", {full, "y"}},
      {full + "\r\r\n", {full, ""}},
      {longer + "\r\nend\r\n", {longer, "end"}},
      {[&] { std::string t; for (const auto& l : crs) t += l + "\r"; return t + "\n"; }(), crs},
  };
  for (const auto& c : longs) {
    Put("T.TXT", c.bytes);
    EXPECT_EQ(ReadLines("C:\\KELV310\\DATA\\T.TXT"), c.lines) << c.bytes.size() << " bytes";
  }
  Put("T.TXT", "only\r\n");
  Open("C:\\KELV310\\DATA\\T.TXT", FileMode::Input, 1);
  // Lof seeks to the end and back to where it was; otherwise the next read would find nothing.
  EXPECT_EQ(Lof(1), 6);
  EXPECT_EQ(LineInputFile(1), "only");
  EXPECT_EQ(ErrorOf([] { LineInputFile(1); }), "Input past end of file");
}

TEST_F(FilesTest, AppendAfterAnEndMarkStaysReadable) {
  Put("OLD.NTS", "kept\r\n\x1A");
  // Open reads the last byte, finds the mark at offset 6 and cuts the file there with an empty
  // write, so "added" follows "kept\r\n" directly.
  Open("C:\\KELV310\\DATA\\OLD.NTS", FileMode::Append, 1);
  PrintFile(1, "added");
  Close(1);
  EXPECT_EQ(ReadLines("C:\\KELV310\\DATA\\OLD.NTS"), (std::vector<std::string>{"kept", "added"}));
}

TEST_F(FilesTest, RecordFilesByRecordNumber) {
  const char* name = "C:\\KELV310\\DATA\\PEOPLE.ADD";
  Open(name, FileMode::Random, 2, 8);
  PutRecord(2, 1, "ALPHA");
  // Record 3 starts at (3 - 1) * 8 = 16 and ends at 24, the length Lof gives. Record 2, bytes 8 to
  // 15, is a gap that must read as NUL.
  PutRecord(2, 3, "CHARLIE!");
  EXPECT_EQ(Lof(2), 24);
  std::string rec;
  GetRecord(2, 1, rec);
  EXPECT_EQ(rec, "ALPHA   ");  // padded with blanks
  GetRecord(2, 2, rec);
  EXPECT_EQ(rec, std::string(8, '\0'));  // never written
  GetRecord(2, 9, rec);
  EXPECT_EQ(rec, std::string(8, '\0'));  // past the end
  PutRecord(2, 1, "AL");
  GetRecord(2, 3, rec);
  EXPECT_EQ(rec, "CHARLIE!");
  Close(2);
  EXPECT_EQ(Get("PEOPLE.ADD"), std::string("AL      ") + std::string(8, '\0') + "CHARLIE!");

  Open(name, FileMode::Random, 2, 8);
  // RecordPosition refuses numbers below 1 before any seek, and PutRecord refuses nine characters
  // for an eight-byte record before it works out a position. The file is untouched, as the last
  // check shows.
  EXPECT_EQ(ErrorOf([] { std::string r; GetRecord(2, 0, r); }), "Bad record number");
  EXPECT_EQ(ErrorOf([] { PutRecord(2, -1, "x"); }), "Bad record number");
  EXPECT_EQ(ErrorOf([] { PutRecord(2, 1, "NINE CHAR"); }), "Illegal function call");
  EXPECT_EQ(ErrorOf([] { LineInputFile(2); }), "Bad file mode");
  Close(2);
  EXPECT_EQ(Get("PEOPLE.ADD").substr(0, 8), "AL      ");
}

// Record reads are served from a block read ahead; whatever happens to the file in between, a
// record read gives exactly what the file holds.
TEST_F(FilesTest, RecordReadsAlwaysGiveWhatTheFileHolds) {
  const char* name = "C:\\KELV310\\DATA\\MANY.ADD";
  // 5000 records of 8 bytes: more than one block read ahead.
  std::string bytes;
  // Record 1 is "R1......" and record 5000 is "R5000...", so a read from the wrong place shows.
  // The file has 40000 bytes, against 32768 in a block.
  for (int i = 1; i <= 5000; ++i) {
    std::string n = std::to_string(i);
    bytes += "R" + n + std::string(7 - n.size(), '.');
  }
  Dos& dos = t_->machine().dos();
  // A write through a DOS handle of its own, at a byte position.
  auto dos_write = [&](uint32_t at, const std::string& what) {
    uint16_t h = 0;
    ASSERT_EQ(dos.Open(name, 2, h), 0);
    uint32_t moved = 0;
    size_t written = 0;
    dos.Seek(h, 0, at, moved);
    // A DOS write of no bytes sets the file's length to the handle's place. The "cut short" case
    // so leaves 20 bytes: two records and half of the third.
    dos.Write(h, what, written);
    dos.Close(h);
  };
  struct Case {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"nothing", [] {}},
      {"a record written through the channel in the block read",
       [] { PutRecord(1, 2, "TWO"); }},
      {"a record written through the channel far from it", [] { PutRecord(1, 4900, "FAR"); }},
      {"a read elsewhere, then back", [] { std::string r; GetRecord(1, 4500, r); }},
      {"a record written through another channel",
       [&] {
         // Channel 2 has a block of its own, so channel 1 learns of this write only through the
         // change count that BlockHolds compares.
         Open(name, FileMode::Random, 2, 8);
         PutRecord(2, 3, "OTHER");
         Close(2);
       }},
      {"bytes written through a DOS handle inside a record", [&] { dos_write(13, "xy"); }},
      {"the file cut short", [&] { dos_write(20, ""); }},
      {"the file made anew over the old one",
       [&] {
         // Channel 1 keeps its handle while the file is emptied under it. "NEW" with CR LF is 5
         // bytes, less than one record, which makes this the case where Eof is true after record
         // 1.
         Open(name, FileMode::Output, 2);
         PrintFile(2, "NEW");
         Close(2);
       }},
      {"the file grown past the block read",
       [&] {
         // The file grows from 40000 to 40102 bytes. Record 5013 starts at 40096, so it holds the
         // last six bytes and two NULs.
         Open(name, FileMode::Append, 2);
         PrintFile(2, std::string(100, 'g'));
         Close(2);
       }},
  };
  for (const auto& c : cases) {
    Put("MANY.ADD", bytes);
    Open(name, FileMode::Random, 1, 8);
    std::string rec;
    // Loads bytes 0 to 32767, records 1 to 4096, so that the change meets data already read ahead.
    // Records from 4500 on lie in the next block.
    GetRecord(1, 1, rec);
    c.change();
    const std::string file = Get("MANY.ADD");
    for (long r : {1L, 2L, 3L, 4L, 4500L, 4900L, 5000L, 5001L, 5013L}) {
      // substr throws when it starts beyond the end, so the start is held to the file's size. A
      // record past the end is then empty, and the resize fills it with NULs as GetRecord does.
      std::string want = file.substr(std::min(file.size(), size_t(r - 1) * 8), 8);
      want.resize(8, '\0');
      GetRecord(1, r, rec);
      EXPECT_EQ(rec, want) << c.what << ", record " << r;
    }
    // EOF follows the last record read against the file's length as it is now.
    GetRecord(1, 1, rec);
    EXPECT_EQ(Eof(1), file.size() <= 8) << c.what;
    Close(1);
  }
}

TEST_F(FilesTest, FreeFileGivesTheLowestClosedChannelAndAGuardClosesOnEveryWayOut) {
  EXPECT_EQ(FreeFile(), 1);
  Open(kNote, FileMode::Output, 1);
  Open("C:\\KELV310\\DATA\\B.NTS", FileMode::Output, 3);
  // The search goes up from 1, so it finds the gap at 2 and not the number after the highest open
  // channel.
  EXPECT_EQ(FreeFile(), 2);
  CloseAll();
  // A guard closes its channel when the scope is left by a runtime error too.
  EXPECT_EQ(ErrorOf([] {
              // The guard may stand before Open, since Close ignores a channel that is not open.
              // The note was opened for output and never written to, so the first read already
              // fails.
              ChannelGuard held(4);
              Open(kNote, FileMode::Input, 4);
              LineInputFile(4);
            }),
            "Input past end of file");
  EXPECT_EQ(FreeFile(), 1);
  Open(kNote, FileMode::Output, 4);  // not left open by the guarded scope
  Close(4);
  EXPECT_EQ(ErrorOf([] {
              for (int n = 1; n <= 15; ++n) Open("C:\\KELV310\\DATA\\N" + std::to_string(n) + ".NTS", FileMode::Output, n);
              FreeFile();
            }),
            "Too many files");
}

TEST_F(FilesTest, FailuresEndWithTheRuntimesMessages) {
  Put("RO.NTS", "x\r\n");
  fs::permissions(Data() / "RO.NTS", fs::perms::owner_write | fs::perms::group_write |
                                         fs::perms::others_write,
                  fs::perm_options::remove);
  // The refusals come from different depths: a bad channel number stops Open before the name is
  // looked at, a bad name stops in CheckName before DOS is asked, and "missing" or "read-only" are
  // DOS error codes that FailDos translates.
  struct Case {
    const char* what;
    std::function<void()> f;
    const char* message;
  } cases[] = {
      {"missing", [] { Open("C:\\KELV310\\DATA\\NONE.NTS", FileMode::Input, 1); }, "File not found"},
      {"missing dir", [] { Open("C:\\NODIR\\X.NTS", FileMode::Output, 1); }, "Path not found"},
      {"no drive", [] { Open("Q:\\X.NTS", FileMode::Input, 1); }, "Path not found"},
      {"wildcard", [] { Open("C:\\A*.NTS", FileMode::Output, 1); }, "Bad file name"},
      {"too long", [] { Open("C:\\TOOLONGNAME.NTS", FileMode::Output, 1); }, "Bad file name"},
      {"blank", [] { Open("C:\\A B.NTS", FileMode::Output, 1); }, "Bad file name"},
      {"empty", [] { Open("", FileMode::Output, 1); }, "Bad file name"},
      {"dots", [] { Open("C:\\KELV310\\..", FileMode::Input, 1); }, "Bad file name"},
      {"read-only", [] { Open("C:\\KELV310\\DATA\\RO.NTS", FileMode::Output, 1); }, "Permission denied"},
      {"append read-only", [] { Open("C:\\KELV310\\DATA\\RO.NTS", FileMode::Append, 1); },
       "Permission denied"},
      {"directory", [] { Open("C:\\KELV310\\DATA", FileMode::Input, 1); }, "Permission denied"},
      {"channel 0", [] { Open("C:\\X.NTS", FileMode::Output, 0); }, "Bad file name or number"},
      {"channel 16", [] { Open("C:\\X.NTS", FileMode::Output, 16); }, "Bad file name or number"},
      {"not open", [] { PrintFile(5, "x"); }, "Bad file name or number"},
      {"kill none", [] { Kill("C:\\KELV310\\DATA\\*.LAB"); }, "File not found"},
      {"kill read-only", [] { Kill("C:\\KELV310\\DATA\\RO.NTS"); }, "Permission denied"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ErrorOf(c.f), c.message) << c.what;
    // Should a case open its file after all, channel 1 would stay taken and the next cases would
    // fail with "File already open".
    CloseAll();
  }
  Open("C:\\KELV310\\DATA\\A.NTS", FileMode::Output, 1);
  EXPECT_EQ(ErrorOf([] { Open("C:\\KELV310\\DATA\\B.NTS", FileMode::Output, 1); }), "File already open");
  EXPECT_EQ(ErrorOf([] { LineInputFile(1); }), "Bad file mode");
  // A read-only record file can be read but not written.
  Open("C:\\KELV310\\DATA\\RO.NTS", FileMode::Random, 2, 3);
  std::string rec;
  GetRecord(2, 1, rec);
  EXPECT_EQ(rec, "x\r\n");
  EXPECT_EQ(ErrorOf([] { PutRecord(2, 1, "y"); }), "Permission denied");
}

// A new file in a folder the host does not let the user write: every way of opening it for
// writing ends with the reason the host gave, not with a file that is not there.
TEST_F(FilesTest, ANewFileInAReadOnlyFolderIsPermissionDenied) {
  Put("OLD.ADD", "AAAA");
  // Only the folder loses its write bits. OLD.ADD keeps its own, so it still opens for reading and
  // writing while no new name can be added.
  fs::permissions(Data(), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  struct Case {
    const char* what;
    FileMode mode;
    const char* name;
    const char* message;
  } cases[] = {
      {"output", FileMode::Output, "NEW.NTS", "Permission denied"},
      {"append", FileMode::Append, "NEW.NTS", "Permission denied"},
      {"records", FileMode::Random, "NEW.ADD", "Permission denied"},
      {"records of a file there", FileMode::Random, "OLD.ADD", ""},
  };
  std::vector<std::string> got;
  {
    testing::WithoutRootOverride as_a_user;
    if (!as_a_user.works()) {
      // GTEST_SKIP returns from the test at once, so the folder is made writable again first; the
      // line after the block would not be reached.
      fs::permissions(Data(), fs::perms::owner_write, fs::perm_options::add);
      GTEST_SKIP() << "this process writes in any folder";
    }
    for (const auto& c : cases) {
      got.push_back(ErrorOf([&] { Open(std::string("C:\\KELV310\\DATA\\") + c.name, c.mode, 1, 4); }));
      CloseAll();
    }
  }
  fs::permissions(Data(), fs::perms::owner_write, fs::perm_options::add);
  for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(got[i], cases[i].message) << cases[i].what;
  EXPECT_FALSE(fs::exists(Data() / "NEW.NTS"));
  EXPECT_FALSE(fs::exists(Data() / "NEW.ADD"));
}

TEST_F(FilesTest, AFullDiskIsDiskFullAndLeavesNoPartOfTheWriteBehind) {
  // A file-size limit stands in for the full disk: the write comes back short.
  Put("OLD.NTS", "kept\r\n");
  Put("REC.ADD", "AAAABBBB");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // A write beyond the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets
  // the write come back short or fail.
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  Open("C:\\KELV310\\DATA\\BIG.NTS", FileMode::Output, 1);
  Open("C:\\KELV310\\DATA\\OLD.NTS", FileMode::Append, 2);
  Open("C:\\KELV310\\DATA\\REC.ADD", FileMode::Random, 3, 4);
  struct rlimit small = old;
  // The limit counts from the start of each file. The first write gets 10 of its 21 bytes in, the
  // append 4 of 17 after the 6 already there, and record 3, which starts at 8, gets 2 of 4.
  // WriteAll then cuts the files back to 0, 6 and 8 bytes.
  small.rlim_cur = 10;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string output = ErrorOf([] { PrintFile(1, "more than ten bytes"); });
  std::string append = ErrorOf([] { PrintFile(2, "a line too long"); });
  std::string record = ErrorOf([] { PutRecord(3, 3, "CCCC"); });
  // The limit holds for the whole process, test output sent to a file included, so it is lifted
  // before anything is checked.
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  CloseAll();
  EXPECT_EQ(output, "Disk full");
  EXPECT_EQ(append, "Disk full");
  EXPECT_EQ(record, "Disk full");
  // A line or a record is in the file whole or not at all.
  EXPECT_EQ(Get("BIG.NTS"), "");
  EXPECT_EQ(Get("OLD.NTS"), "kept\r\n");
  EXPECT_EQ(Get("REC.ADD"), "AAAABBBB");
}

// The printer as a file: a fault in the middle of a line ends the program with the printer's
// message, not with a full disk.
TEST_F(FilesTest, APrinterFaultOnThePrinterDeviceEndsWithThePrintersMessage) {
  struct Case {
    PrinterStatusKind fault;
    const char* message;
  } cases[] = {
      {PrinterStatusKind::PaperOut, "Out of paper"},
      {PrinterStatusKind::Fault, "Device fault"},
      {PrinterStatusKind::Timeout, "Device timeout"},
  };
  for (const auto& c : cases) {
    ParallelPort* lpt = t_->machine().printers().adapter(0x378);
    lpt->SetStatus(PrinterStatusKind::Ready);
    // The fault strikes after three characters, so each round leaves "hel" of "hello" on the
    // printer.
    lpt->SetStatus(c.fault, 3);
    Open("PRN", FileMode::Output, 1);
    // WriteAll looks at the DOS error before it compares the number of bytes written. In the other
    // order the short count would be reported as a full disk.
    EXPECT_EQ(ErrorOf([] { PrintFile(1, "hello"); }), c.message);
    CloseAll();
  }
  std::ifstream in(root_ / "printers" / "378.prn", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "helhelhel");
}

TEST_F(FilesTest, KillTakesWildcardsAndSparesOpenFiles) {
  for (const char* n : {"A.LAB", "B.LAB", "C.ADD"}) Put(n, "x");
  Kill("C:\\KELV310\\DATA\\*.LAB");
  EXPECT_FALSE(fs::exists(Data() / "A.LAB"));
  EXPECT_FALSE(fs::exists(Data() / "B.LAB"));
  EXPECT_TRUE(fs::exists(Data() / "C.ADD"));
  Open("C:\\KELV310\\DATA\\C.ADD", FileMode::Random, 2, 10);
  // Kill compares every match with the open channels before it deletes the first, so under a
  // wildcard one open file would keep them all.
  EXPECT_EQ(ErrorOf([] { Kill("C:\\KELV310\\DATA\\C.ADD"); }), "File already open");
  Close(2);
  Kill("c:\\kelv310\\data\\c.add");
  EXPECT_FALSE(fs::exists(Data() / "C.ADD"));
}

// What the data directory holds on the host, the kept-attribute list aside.
std::vector<std::string> HostNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename() != DriveMap::kAttributeList) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(FilesTest, ReplaceFileSwapsTheWholeFileAndKeepsItsNameAndBits) {
  // The host name is in lower case and the DOS path in upper case: the replacement must go over
  // list.add and not make a second LIST.ADD beside it.
  Put("list.add", "old contents");
  Dos& dos = t_->machine().dos();
  ASSERT_EQ(dos.SetAttributes("C:\\KELV310\\DATA\\LIST.ADD", dosattr::kHidden), 0);
  ReplaceFile("C:\\KELV310\\DATA\\LIST.ADD", "new");
  EXPECT_EQ(Get("list.add"), "new");
  uint16_t attributes = 0;
  ASSERT_EQ(dos.GetAttributes("C:\\KELV310\\DATA\\LIST.ADD", attributes), 0);
  // The rename puts a new host file in place, so ReplaceFile sets the kept bits again under the
  // file's name and adds the archive bit.
  EXPECT_EQ(attributes, dosattr::kHidden | dosattr::kArchive);
  // A missing file is made; nothing is left aside.
  ReplaceFile("c:\\kelv310\\data\\fresh.add", std::string("a\0b", 3));
  EXPECT_EQ(Get("FRESH.ADD"), std::string("a\0b", 3));
  EXPECT_EQ(HostNames(Data()), (std::vector<std::string>{"FRESH.ADD", "list.add"}));
}

TEST_F(FilesTest, ReplaceFileRefusalsLeaveTheOldFileAsItWas) {
  Put("RO.ADD", "read only");
  fs::permissions(Data() / "RO.ADD", fs::perms::owner_write | fs::perms::group_write |
                                         fs::perms::others_write,
                  fs::perm_options::remove);
  Put("OPEN.ADD", "open");
  fs::create_directory(Data() / "SUB.ADD");
  Open("C:\\KELV310\\DATA\\OPEN.ADD", FileMode::Random, 2, 4);
  struct Case {
    const char* path;
    const char* message;
  } cases[] = {
      {"C:\\KELV310\\DATA\\RO.ADD", "Permission denied"},
      {"C:\\KELV310\\DATA\\OPEN.ADD", "File already open"},
      {"C:\\KELV310\\DATA\\SUB.ADD", "Permission denied"},
      {"C:\\KELV310\\DATA\\PRN", "Permission denied"},
      {"C:\\KELV310\\NODIR\\X.ADD", "Path not found"},
      {"C:\\KELV310\\DATA\\*.ADD", "Bad file name"},
  };
  // Each of these refusals comes before ReplaceFile makes its copy, so the folder must list just
  // the three entries set up above.
  for (const auto& c : cases)
    EXPECT_EQ(ErrorOf([&] { ReplaceFile(c.path, "replaced"); }), c.message) << c.path;
  EXPECT_EQ(Get("RO.ADD"), "read only");
  EXPECT_EQ(Get("OPEN.ADD"), "open");
  EXPECT_EQ(HostNames(Data()), (std::vector<std::string>{"OPEN.ADD", "RO.ADD", "SUB.ADD"}));
  EXPECT_EQ(testing::ReadFile(root_ / "printers" / "378.prn"), "") << "PRN is no file to replace";
}

TEST_F(FilesTest, ReplaceFileOnAFullDiskKeepsTheOldFileAndLeavesNothingAside) {
  Put("BIG.ADD", "0123456789");
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto old_handler = signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = old;
  // The limit lies between the old file's 10 bytes and the new one's 40: the copy is begun, takes
  // 16 bytes, and the next write fails with EFBIG, which ReplaceFile reports as "Disk full".
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message = ErrorOf([] { ReplaceFile("C:\\KELV310\\DATA\\BIG.ADD", std::string(40, 'x')); });
  setrlimit(RLIMIT_FSIZE, &old);
  signal(SIGXFSZ, old_handler);
  EXPECT_EQ(message, "Disk full");
  EXPECT_EQ(Get("BIG.ADD"), "0123456789");
  EXPECT_EQ(HostNames(Data()), (std::vector<std::string>{"BIG.ADD"}));
}

// The program killed after the new contents are on the disk and before they take the file's
// place: the old file is still whole, and the copy it left aside is one DOS cannot see.
TEST_F(FilesTest, ReplaceFileKilledBeforeTheRenameLeavesTheOldFileWhole) {
  Put("KEEP.ADD", "the old file");
  // The statement runs in a child process, so the hook set there does not exist in this one, and
  // the replacement further down runs through.
  EXPECT_EXIT(
      {
        SetReplaceFileHook([] { ::raise(SIGKILL); });
        ReplaceFile("C:\\KELV310\\DATA\\KEEP.ADD", "the new file, longer");
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(Get("KEEP.ADD"), "the old file");
  uint8_t dta[Dos::kFindSize] = {};
  Dos& dos = t_->machine().dos();
  // The killed child's copy lies beside KEEP.ADD on the host, yet the search must give KEEP.ADD
  // and then no more files.
  ASSERT_EQ(dos.FindFirst("C:\\KELV310\\DATA\\*.*", 0x27, dta), 0);
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + 30), "KEEP.ADD");
  EXPECT_EQ(dos.FindNext(dta), doserr::kNoMoreFiles);
  // The next replacement is not hindered by what the killed one left, and clears it away.
  ReplaceFile("C:\\KELV310\\DATA\\KEEP.ADD", "replaced");
  EXPECT_EQ(Get("KEEP.ADD"), "replaced");
  // The copy's name ends in the child's process number, not this one's. It goes because
  // ReplaceFile first clears leftovers by the prefix ".KEEP.ADD.", whatever number follows.
  EXPECT_EQ(HostNames(Data()), (std::vector<std::string>{"KEEP.ADD"}));
}

// Copies left aside by programs that have ended go at the next program's start, wherever on
// the machine's drives they were made and whether or not their file is replaced again; the copy
// of a program still writing it stays and takes its file's place.
TEST_F(FilesTest, CopiesOfEndedProgramsGoAtTheNextStartAndALiveProgramsCopyStays) {
  fs::create_directories(root_ / "c" / "OLD");
  std::ofstream(root_ / "c" / "OLD" / "GONE.ADD") << "never sorted again";
  Put("KEEP.ADD", "the old file");
  EXPECT_EXIT(
      {
        SetReplaceFileHook([] { ::raise(SIGKILL); });
        ReplaceFile("C:\\OLD\\GONE.ADD", "the new file");
      },
      ::testing::KilledBySignal(SIGKILL), "");
  auto copies = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(root_ / "c"))
      if (e.path().filename().string()[0] == '.') names.push_back(e.path().filename().string());
    return names;
  };
  ASSERT_EQ(copies().size(), 1u);

  // The two pipes keep the processes in step: the child reports on `ready` once its copy is
  // flushed, then waits on `go` until the parent has looked at the drive.
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = ::fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    SetReplaceFileHook([&] {
      char c = 'r';
      // _exit skips the exit handlers and destructors that came with the fork; status 2 makes the
      // parent's check of the exit status fail.
      if (::write(ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
    });
    ReplaceFile("C:\\KELV310\\DATA\\KEEP.ADD", "written by a live program");
    ::_exit(0);
  }
  char c = 0;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  { TestMachine next(MachineConfig{}, root_); }
  // The start of the second machine has cleared the dead program's copy. The one that remains ends
  // in the number of the child, which still waits in its hook.
  EXPECT_EQ(copies(), std::vector<std::string>{".KEEP.ADD." + std::to_string(writer)});
  EXPECT_EQ(testing::ReadFile(root_ / "c" / "OLD" / "GONE.ADD"), "never sorted again");

  ASSERT_EQ(::write(go[1], &c, 1), 1);
  int status = -1;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(Get("KEEP.ADD"), "written by a live program");
  EXPECT_TRUE(copies().empty());
  // ReplaceFile forgets its copy after the rename, and the start dropped the killed program's
  // entry. With both gone the record itself must be absent, not merely empty.
  EXPECT_EQ(t_->machine().state().Read("copies"), std::nullopt) << "nothing is left recorded";
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
}  // namespace pc
