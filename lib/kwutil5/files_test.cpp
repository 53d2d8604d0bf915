#include "lib/kwutil5/files.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <fstream>

#include "pc/access.h"
#include "pc/errors.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::TempDir;
using pc::testing::TestMachine;
namespace fs = std::filesystem;

// A find result as DOS leaves it: search state, attribute, time, date, size, name.
std::string FindResult(int attr, int hour, int minute, int second, int year, int month, int day,
                       uint32_t size, const std::string& name) {
  // The NUL fill also ends the name, provided it has at most 12 characters.
  std::string b(kFindBufferSize, '\0');
  // Halving drops an odd second, so 59 is stored as 29 and decodes as 58.
  const unsigned t = unsigned(hour << 11 | minute << 5 | second / 2);
  const unsigned d = unsigned((year - 1980) << 9 | month << 5 | day);
  b[21] = char(attr);
  b[22] = char(t & 0xFF), b[23] = char(t >> 8);
  b[24] = char(d & 0xFF), b[25] = char(d >> 8);
  // Lowest byte first, the order in which ParseDirEntry joins its two words.
  for (int i = 0; i < 4; ++i) b[size_t(26 + i)] = char((size >> (8 * i)) & 0xFF);
  b.replace(30, name.size(), name);
  return b;
}

TEST(ParseDirEntry, DecodesTimesDatesAndNames) {
  struct Case {
    int hour, minute, second, year, month, day;
    const char* time;
    const char* date;
  } cases[] = {
      {13, 5, 6, 1992, 3, 5, " 1:05:06pm", " 3-05-1992"},
      {0, 0, 0, 2024, 12, 31, "12:00:00am", "12-31-2024"},
      {12, 30, 58, 1991, 12, 25, "12:30:58pm", "12-25-1991"},
      {11, 59, 59, 1980, 1, 1, "11:59:58am", " 1-01-1980"},  // DOS keeps seconds in steps of 2
      {0, 0, 0, 2107, 0, 0, "12:00:00am", " 0-00-2107"},      // no range checks
  };
  for (const Case& c : cases) {
    DirEntry e;
    ParseDirEntry(FindResult(0x20, c.hour, c.minute, c.second, c.year, c.month, c.day, 1234, "A.B"), e);
    EXPECT_EQ(e.FileTime, c.time);
    EXPECT_EQ(e.FileDate, c.date);
  }
  DirEntry e;
  // A size of 0xFFFFFFFF fills all 32 bits and reads as -1 in the signed field. The 11-character
  // name gains one blank.
  ParseDirEntry(FindResult(0x21, 9, 0, 0, 1991, 1, 2, 0xFFFFFFFF, "LETTERS.TXT"), e);
  EXPECT_EQ(e.FileName, "LETTERS.TXT ");
  EXPECT_EQ(e.Attr, 0x21);
  EXPECT_EQ(e.Size, -1);

  // A short or garbled buffer decodes without reading past its end.
  ParseDirEntry("x", e);
  // Missing bytes count as zeros, so the name is empty before padding.
  EXPECT_EQ(e.FileName, std::string(12, ' '));
  EXPECT_EQ(e.Size, 0);
  ParseDirEntry(std::string(45, 'Q'), e);
  // The name runs from offset 30 to the end when no NUL stops it: 45 - 30 = 15 characters, with no
  // cut at 12.
  EXPECT_EQ(e.FileName, std::string(15, 'Q'));
}

TEST(DirectoryTable, RefusesSubscriptsOutsideIt) {
  // The argument is the last row, so row 3 is valid and row 4 is the first one refused.
  DirectoryTable table(3);
  EXPECT_EQ(table.LastRow(), 3);
  table(3, kDirAttr) = "x";
  EXPECT_EQ(table(3, kDirAttr), "x");
  EXPECT_THROW(table(4, 0), pc::RuntimeError);
  EXPECT_THROW(table(-1, 0), pc::RuntimeError);
  EXPECT_THROW(table(1, 5), pc::RuntimeError);
}

TEST(Bits, WordsTextsAndHalves) {
  std::string bits;
  WordToBits(5, bits);
  EXPECT_EQ(bits, "0000000000000101");
  WordToBits(-1, bits);
  EXPECT_EQ(bits, std::string(16, '1'));

  struct Case {
    const char* text;
    int value;
  } cases[] = {
      {"101", 5},
      {"", 0},
      {"1000000000000000", -32768},
      {"11" "0000000000000001", 1},  // only the last 16 characters count
      {"1x1", 5},                     // any other character leaves its bit clear
  };
  for (const Case& c : cases) {
    // 99 shows that even an empty text writes its 0.
    int v = 99;
    BitsToWord(c.text, v);
    EXPECT_EQ(v, c.value) << c.text;
  }

  int high = 0, low = 0;
  SplitWord(4660, high, low);
  EXPECT_EQ(high, 18);
  EXPECT_EQ(low, 52);
  // -2 is the pattern 0xFFFE, so the halves are 0xFF and 0xFE, both positive.
  SplitWord(-2, high, low);
  EXPECT_EQ(high, 255);
  EXPECT_EQ(low, 254);

  // TestBit writes only 0 or 1, so a 7 that survives proves that bit numbers 16 and -1 leave the
  // variable alone.
  int isSet = 7;
  TestBit(0x8000, 15, isSet);
  EXPECT_EQ(isSet, 1);
  TestBit(0x8000, 0, isSet);
  EXPECT_EQ(isSet, 0);
  isSet = 7;
  TestBit(-1, 16, isSet);
  TestBit(-1, -1, isSet);
  EXPECT_EQ(isSet, 7);
}

// Drive C with a subdirectory, a hidden, a read-only, an ordinary and an attribute-less file,
// all stamped with fixed local times; drive D empty.
struct Drive {
  // Declared before the machine so that it is destroyed after it; the machine's directories
  // outlast the machine.
  TempDir dir;
  std::unique_ptr<TestMachine> t;

  Drive() {
    fs::create_directories(dir.path() / "c" / "OLD");
    fs::create_directories(dir.path() / "d");
    File("LETTERS.TXT", 1234, 1992, 3, 5, 13, 5, 6);
    File("A.B", 0, 2024, 12, 31, 0, 0, 0);
    File("HIDDEN.SYS", 10, 1991, 12, 25, 12, 30, 58);
    File("READ.ME", 20, 1991, 12, 25, 12, 30, 58);
    File("PLAIN.DAT", 30, 1991, 12, 25, 12, 30, 58);
    File("OLD/NOTE.TXT", 5, 1991, 12, 25, 12, 30, 58);
    pc::MachineConfig config;
    config.drives = {{'C', "c"}, {'D', "d"}};
    // The machine starts once the tree exists, and it must run before the attributes can be set,
    // since those calls go through DOS.
    t = std::make_unique<TestMachine>(config, dir.path());
    int ok = 0;
    // Naming only H also clears the archive bit, which is why the filter "A" does not take this
    // file later.
    SetFileAttributes("C:\\HIDDEN.SYS", "H", ok);
    EXPECT_EQ(ok, 1);
    SetFileAttributes("C:\\READ.ME", "RA", ok);
    EXPECT_EQ(ok, 1);
    // An empty text clears all settable bits, leaving the one file that the filter "N" takes.
    SetFileAttributes("C:\\PLAIN.DAT", "", ok);
    EXPECT_EQ(ok, 1);
  }

  void File(const std::string& name, size_t size, int y, int mo, int d, int h, int mi, int s) {
    const fs::path p = dir.path() / "c" / name;
    // The stream is a temporary and closes at the end of this statement, so writing the content
    // cannot alter the time stamped below.
    std::ofstream(p, std::ios::binary) << std::string(size, 'x');
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 1992 is 92 and 2.
    tm.tm_year = y - 1900, tm.tm_mon = mo - 1, tm.tm_mday = d;
    // With tm_isdst at -1, mktime works out itself whether summer time applies, so the local hour
    // stays as given.
    tm.tm_hour = h, tm.tm_min = mi, tm.tm_sec = s, tm.tm_isdst = -1;
    const time_t when = std::mktime(&tm);
    // The same moment serves as access time and modification time.
    const struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, p.c_str(), times, 0);
  }

  std::vector<std::string> Names(const DirectoryTable& table, int count) {
    std::vector<std::string> names;
    // count may exceed the table, so the last row limits the loop too.
    for (int i = 1; i <= count && i <= table.LastRow(); ++i) names.push_back(table(i, kDirName));
    return names;
  }
};

std::string Padded(std::string name) {
  name.resize(12, ' ');
  return name;
}

TEST(ReadDirectory, FiltersByAttributeLetters) {
  Drive drive;
  struct Case {
    const char* filter;
    std::vector<std::string> names;
  } cases[] = {
      {"", {}},
      {"N", {"PLAIN.DAT"}},
      {"A", {"A.B", "LETTERS.TXT", "READ.ME"}},
      {"H", {"HIDDEN.SYS"}},
      {"R", {"READ.ME"}},
      {"D", {"OLD"}},
      {"RHSAN", {"A.B", "HIDDEN.SYS", "LETTERS.TXT", "PLAIN.DAT", "READ.ME"}},
      {"NAHSR", {"A.B", "HIDDEN.SYS", "LETTERS.TXT", "PLAIN.DAT", "READ.ME"}},
      {"rhsan", {}},  // the letters are upper case only
  };
  for (const Case& c : cases) {
    DirectoryTable table;
    std::string pattern = "C:\\*.*";
    int count = -1;
    ReadDirectory(pattern, table, c.filter, count);
    std::vector<std::string> want;
    for (const auto& n : c.names) want.push_back(Padded(n));
    EXPECT_EQ(count, int(want.size())) << c.filter;
    EXPECT_EQ(drive.Names(table, count), want) << c.filter;
    EXPECT_EQ(pattern, "C:\\*.*");
  }
}

TEST(ReadDirectory, FillsTheFiveColumns) {
  Drive drive;
  DirectoryTable table;
  // Marks row 0, which the reader must leave untouched.
  table(0, kDirName) = "row 0";
  int count = 0;
  // A literal spec goes through the overload for temporaries, which drops the filled-in text.
  ReadDirectory("C:\\*.*", table, "RHSAND", count);
  // Five files plus the directory OLD, which the D in the filter lets in.
  ASSERT_EQ(count, 6);
  const std::vector<std::array<std::string, 5>> want = {
      {"A.B         ", "12-31-2024", "12:00:00am", " 0", "_____A"},
      {"HIDDEN.SYS  ", "12-25-1991", "12:30:58pm", " 10", "_H____"},
      {"LETTERS.TXT ", " 3-05-1992", " 1:05:06pm", " 1234", "_____A"},
  };
  for (size_t i = 0; i < want.size(); ++i)
    for (int c = 0; c < 5; ++c) EXPECT_EQ(table(int(i) + 1, c), want[i][size_t(c)]) << i << c;
  EXPECT_EQ(table(4, kDirName), Padded("OLD"));
  EXPECT_EQ(table(4, kDirAttr), "____D_");
  EXPECT_EQ(table(6, kDirAttr), "R____A");
  // Neither the row before the first entry nor the one after the last has been written.
  EXPECT_EQ(table(0, kDirName), "row 0");
  EXPECT_EQ(table(7, kDirName), "");
}

TEST(ReadDirectory, EmptySpecSearchesTheCurrentDirectory) {
  Drive drive;
  DirectoryTable table;
  std::string pattern;
  int count = 0, ok = 0;
  ReadDirectory(pattern, table, "RHSAN", count);
  EXPECT_EQ(pattern, "C:\\*.*");
  EXPECT_EQ(count, 5);

  ChangeDirectory("c:\\old", ok);
  ASSERT_EQ(ok, 1);
  pattern.clear();
  ReadDirectory(pattern, table, "RHSAN", count);
  EXPECT_EQ(pattern, "C:\\OLD\\*.*");
  EXPECT_EQ(count, 1);
  EXPECT_EQ(table(1, kDirName), Padded("NOTE.TXT"));

  ReadDirectory("C:\\NOWHERE\\*.*", table, "RHSAN", count);
  EXPECT_EQ(count, 0);
}

TEST(ReadDirectory, CountsEntriesBeyondTheTable) {
  // The default table stores rows 1 to 255, so 255 files just fit and 256 are one too many.
  for (int files : {255, 256}) {
    TempDir dir;
    fs::create_directories(dir.path() / "c" / "MANY");
    for (int i = 0; i < files; ++i)
      std::ofstream(dir.path() / "c" / "MANY" / ("F" + std::to_string(1000 + i) + ".TXT")) << "x";
    TestMachine t({}, dir.path());
    DirectoryTable table;
    table(0, kDirName) = "row 0";
    int count = 0;
    ReadDirectory("C:\\MANY\\*.TXT", table, "RHSAN", count);
    EXPECT_EQ(count, files);
    // Names start at F1000, so row 255 holds number 1000 + 254. With 256 files F1255.TXT is
    // counted but not stored, and row 255 must keep its entry.
    EXPECT_EQ(table(255, kDirName), Padded("F1254.TXT"));
    EXPECT_EQ(table(0, kDirName), "row 0");
  }
}

TEST(FindFiles, InterleavedSearchesKeepTheirOwnPlaceAndTheTransferArea) {
  Drive drive;
  // The program's own transfer area must survive the searches.
  pc::FarPtr own = pc::AllocData(128);
  pc::InterruptRegistersEx r;
  r.ax = 0x1A00, r.ds = own.seg, r.dx = own.off;
  pc::CallInterruptX(0x21, r, r);

  std::string a, b;
  int err = -1;
  FindFirstFile("C:\\*.*", a, err, 63);
  EXPECT_EQ(err, 0);
  EXPECT_EQ(a.size(), kFindBufferSize);
  FindFirstFile("C:\\OLD\\*.TXT", b, err, 63);
  EXPECT_EQ(err, 0);
  DirEntry e;
  ParseDirEntry(b, e);
  EXPECT_EQ(e.FileName, Padded("NOTE.TXT"));
  FindNextFile("", a, err, 0);
  EXPECT_EQ(err, 0);
  ParseDirEntry(a, e);
  EXPECT_EQ(e.FileName, Padded("HIDDEN.SYS"));
  FindNextFile("", b, err, 0);
  EXPECT_EQ(err, 1);

  r = {};
  r.ax = 0x2F00;
  pc::CallInterruptX(0x21, r, r);
  EXPECT_EQ(r.es, own.seg);
  EXPECT_EQ(r.bx, own.off);

  FindFirstFile("C:\\NONE.*", a, err, 63);
  EXPECT_EQ(err, 1);
  std::string wrong = "short";
  FindNextFile("", wrong, err, 0);
  EXPECT_EQ(err, 2);
  EXPECT_EQ(wrong, "short");
}

// Existence means that a find first succeeds, so patterns, directories and hidden files count, and
// the case of the name does not matter. Q is not a configured drive.
TEST(FileExists, FindsFilesDirectoriesAndPatterns) {
  Drive drive;
  struct Case {
    const char* name;
    int exists;
  } cases[] = {
      {"C:\\LETTERS.TXT", 1}, {"c:\\letters.txt", 1}, {"C:\\*.TXT", 1}, {"C:\\HIDDEN.SYS", 1},
      {"C:\\OLD", 1},         {"C:\\NONE.TXT", 0},    {"", 0},            {"Q:\\A.B", 0},
  };
  for (const Case& c : cases) {
    int exists = -1;
    FileExists(c.name, exists);
    EXPECT_EQ(exists, c.exists) << c.name;
  }
}

TEST(DeleteFile, DeletesOnceAndRefusesWhatDosRefuses) {
  Drive drive;
  int ok = -1;
  DeleteFile("c:\\a.b", ok);
  EXPECT_EQ(ok, 1);
  EXPECT_FALSE(fs::exists(drive.dir.path() / "c" / "A.B"));
  // The second try fails because the file is gone, which shows that the first really deleted it.
  DeleteFile("c:\\a.b", ok);
  EXPECT_EQ(ok, 0);
  DeleteFile("", ok);
  EXPECT_EQ(ok, 0);
  DeleteFile("C:\\READ.ME", ok);  // read-only
  EXPECT_EQ(ok, 0);
  DeleteFile("C:\\OLD", ok);
  EXPECT_EQ(ok, 0);
  // The refused delete must leave the read-only file on the disk.
  EXPECT_TRUE(fs::exists(drive.dir.path() / "c" / "READ.ME"));
}

TEST(Directories, MakeChangeReadAndRemove) {
  Drive drive;
  int ok = -1;
  std::string path;
  GetCurrentDir(path);
  EXPECT_EQ(path, "C:\\");
  MakeDirectory("c:\\new", ok);
  EXPECT_EQ(ok, 1);
  MakeDirectory("C:\\NEW", ok);
  EXPECT_EQ(ok, 0);
  ChangeDirectory("C:\\NEW", ok);
  EXPECT_EQ(ok, 1);
  // path is input and output: left at "C:\" it would ask for drive C by letter instead of the
  // current drive.
  path.clear();
  GetCurrentDir(path);
  EXPECT_EQ(path, "C:\\NEW");
  path = "c";
  GetCurrentDir(path);
  EXPECT_EQ(path, "C:\\NEW");
  // Only the first character is used, so the colon is harmless. Drive D has its own current
  // directory, still the root.
  path = "d:";
  GetCurrentDir(path);
  EXPECT_EQ(path, "D:\\");
  path = "Q";
  GetCurrentDir(path);
  EXPECT_EQ(path, "");
  RemoveDirectory("C:\\NEW", ok);  // the current directory
  EXPECT_EQ(ok, 0);
  // Moving to the root frees NEW, so the same removal now works.
  ChangeDirectory("C:\\", ok);
  RemoveDirectory("C:\\NEW", ok);
  EXPECT_EQ(ok, 1);
  // The three routines share one signature and one check for an empty path, so a single loop
  // covers them.
  for (auto* call : {&MakeDirectory, &RemoveDirectory, &ChangeDirectory}) {
    ok = -1;
    call("", ok);
    EXPECT_EQ(ok, 0);
  }
  ChangeDirectory("C:\\NOWHERE", ok);
  EXPECT_EQ(ok, 0);
}

TEST(Drives, SelectTestAndMeasure) {
  Drive drive;
  std::string current;
  GetCurrentDrive(current);
  EXPECT_EQ(current, "C:");
  struct Case {
    const char* drive;
    int ok;
    const char* current_after;
  } cases[] = {
      {"D", 1, "D:"}, {"c", 1, "C:"}, {"d:", 1, "D:"},  // the colon is no reason to fail
      {"Q", 0, "D:"}, {"", 0, "D:"},  {"DX", 0, "D:"},
  };
  for (const Case& c : cases) {
    int ok = -1;
    SelectDrive(c.drive, ok);
    EXPECT_EQ(ok, c.ok) << c.drive;
    GetCurrentDrive(current);
    EXPECT_EQ(current, c.current_after) << c.drive;
  }
  // D is current from the loop above, and each probe must return to it, also after successfully
  // selecting C.
  for (const Case& c : {Case{"C", 1, "D:"}, Case{"C:", 1, "D:"}, Case{"Q", 0, "D:"}}) {
    int exists = -1;
    DriveExists(c.drive, exists);
    EXPECT_EQ(exists, c.ok) << c.drive;
    GetCurrentDrive(current);
    EXPECT_EQ(current, "D:");
  }

  std::string which;
  int total = 0, spc = 0, bps = 0, free = 0;
  // An empty name is replaced by the current drive, so which must come back as "D:".
  GetDiskFree(which, total, spc, bps, free);
  EXPECT_EQ(which, "D:");
  EXPECT_GT(spc, 0);
  EXPECT_EQ(bps, 512);
  EXPECT_GE(total, free);
  GetDiskFree("Q", total, spc, bps, free);
  // DOS answers FFFFh for a missing drive, which reads as -1 in 16 signed bits.
  EXPECT_EQ(spc, -1);
}

TEST(FileAttributes, GetAndSet) {
  Drive drive;
  std::string attr = "?";
  int ok = -1;
  GetFileAttributes("C:\\LETTERS.TXT", attr, ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(attr, "_____A");
  // x and the lower-case h are ignored, leaving R and S. A is not named and so is cleared, giving
  // "R_S___".
  SetFileAttributes("C:\\LETTERS.TXT", "xRSh", ok);  // upper-case letters only
  EXPECT_EQ(ok, 1);
  GetFileAttributes("C:\\LETTERS.TXT", attr, ok);
  EXPECT_EQ(attr, "R_S___");
  GetFileAttributes("C:\\OLD", attr, ok);
  EXPECT_EQ(attr, "____D_");
  SetFileAttributes("C:\\OLD", "H", ok);
  // Refused by the routine itself, which sees the D in the attributes it reads first.
  EXPECT_EQ(ok, 0);
  GetFileAttributes("C:\\NONE", attr, ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(attr, "");
  SetFileAttributes("C:\\NONE", "A", ok);
  // A missing file already fails at that first read, so no write is tried.
  EXPECT_EQ(ok, 0);
}

}  // namespace
}  // namespace kvy
