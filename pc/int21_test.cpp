/*
 * Runs INT 21h calls on an emulated machine and checks both the registers that come back and the
 * host files behind drive C. Each test gets a fresh root directory with a machine on it; strings
 * and buffers are placed in the machine's own memory, and their segment and offset go into the
 * registers. Results come back three ways: in registers with the carry flag, in the transfer area
 * that find calls fill, and as files on the host. Several tests destroy the machine and build
 * another on the same root, to see what is kept on disk.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/root.h"
#include "pc/testing/harness.h"
#include "pc/testing/installation.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::TestMachine;

// Drive C is the directory "c" under the root, so a test can prepare or inspect on the host what
// the DOS calls see. Put does not create directories; a missing one leaves the file unwritten
// without an error.
class DosTest : public ::testing::Test {
 protected:
  // The root must be prepared and C:\T must exist before the machine is built on them, so t_ comes
  // last. Tests work in C:\T to keep clear of the installation's own entries in C:\.
  explicit DosTest(MachineConfig config = {}) {
    root_ = tmp_.path() / "root";
    PrepareRoot(root_, testing::TestInstallation());
    fs::create_directories(C() / "T");
    t_ = std::make_unique<TestMachine>(std::move(config), root_);
  }

  Machine& m() { return t_->machine(); }
  fs::path C() const { return root_ / "c"; }
  void Put(const std::string& rel, const std::string& bytes) {
    std::ofstream(C() / rel, std::ios::binary) << bytes;
  }
  std::string Get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // INT 21h with a text at DS:DX (and a second one at ES:DI).
  Regs Call(uint16_t ax, const std::string& text = "", uint16_t cx = 0, uint16_t bx = 0,
            const std::string& second = "") {
    // The same two pointers are set for every function, so a call that needs DS:SI, DL or a buffer
    // has to fill its own Regs instead. The returned copy holds the registers as the interrupt
    // left them.
    Regs r;
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    FarPtr p = m().StoreBytes(text);
    r.ds = p.seg;
    r.dx = p.off;
    FarPtr q = m().StoreBytes(second);
    r.es = q.seg;
    r.di = q.off;
    m().Interrupt(0x21, r);
    return r;
  }
  // The carry flag's error code, or 0.
  uint16_t Err(const Regs& r) { return r.carry() ? r.ax : 0; }

  // A transfer area of its own for the find results that follow.
  FarPtr SetDta() {
    // The machine remembers this address until the next 1Ah call, so later 4Eh and 4Fh calls write
    // their results here. 64 bytes leave room for the 43 of a find result.
    FarPtr dta = m().AllocData(64);
    Regs set;
    set.ax = 0x1A00;
    set.ds = dta.seg;
    set.dx = dta.off;
    m().Interrupt(0x21, set);
    return dta;
  }

  std::vector<std::string> Find(const std::string& pattern, uint16_t attributes) {
    std::vector<std::string> names;
    const FarPtr dta = SetDta();
    // 4Eh starts the search and each 4Fh goes on from the state in the transfer area, until carry
    // reports the end. The name sits at offset 30 and takes at most 13 bytes: 8 + 1 + 3 and the
    // closing zero.
    for (Regs r = Call(0x4E00, pattern, attributes); !r.carry(); r = Call(0x4F00)) {
      names.push_back(m().memory().ReadUntil(dta.seg, uint16_t(dta.off + 30), '\0', 13));
      // Stops a search that never ends, so that the comparison fails instead of the test hanging.
      if (names.size() > 50) break;
    }
    return names;
  }

  // Members are destroyed in reverse order, so the machine goes before the temporary directory it
  // works in.
  TempDir tmp_;
  fs::path root_;
  std::unique_ptr<TestMachine> t_;
};

TEST_F(DosTest, NamesMatchWithoutCaseAndOnlyEightThreeNamesAreSeen) {
  for (const char* host : {"Letter.txt", "longfilename.txt", "a b.txt", ".hidden", "x.y.z", "nul.txt"})
    Put(std::string("T/") + host, "x");
  struct Case {
    const char* dos;
    uint16_t err;
  } cases[] = {
      {"C:\\T\\LETTER.TXT", 0},      {"c:\\t\\letter.TXT", 0},   {"C:/T/Letter.Txt", 0},
      {"C:\\T\\LONGFILENAME.TXT", 3}, {"C:\\T\\LONGFILE.TXT", 2}, {"C:\\T\\A B.TXT", 3},
      {"C:\\T\\.HIDDEN", 3},         {"C:\\T\\X.Y.Z", 3},
  };
  // Error 3 stands for a name that does not fit the 8.3 form at all. LONGFILE.TXT does fit, but
  // longfilename.txt is not shortened to match it, so it gives 2, file not found.
  for (const auto& c : cases) {
    Regs r = Call(0x3D00, c.dos);
    EXPECT_EQ(Err(r), c.err) << c.dos;
    if (!r.carry()) Call(0x3E00, "", 0, r.ax);
  }
  // Attribute 37h asks for read-only, hidden, system, directory and archive entries together, so a
  // name absent here was left out for its form or, like nul.txt, for being a device, not for its
  // attributes.
  EXPECT_EQ(Find("C:\\T\\*.*", 0x37), (std::vector<std::string>{".", "..", "LETTER.TXT"}));
}

TEST_F(DosTest, PathsNeverLeaveTheDrive) {
  Put("T/SECRET.TXT", "inside");
  std::ofstream(root_ / "OUTSIDE.TXT") << "outside";
  // The links cover the ways out: a file link, a link to the root above the drive, and one to a
  // host directory. LINKIN.TXT stays inside the drive and must go on working.
  fs::create_symlink(root_ / "OUTSIDE.TXT", C() / "T" / "LINKOUT.TXT");
  fs::create_symlink(root_, C() / "T" / "UP");
  fs::create_symlink("/etc", C() / "ETC");
  fs::create_symlink(C() / "T" / "SECRET.TXT", C() / "T" / "LINKIN.TXT");
  // Opening a pipe for reading normally blocks until a writer comes, so it has to be refused
  // before it is opened.
  ASSERT_EQ(::mkfifo((C() / "T" / "PIPE.TXT").c_str(), 0644), 0);
  const std::string escaping[] = {
      "C:\\..\\OUTSIDE.TXT",     "C:\\..\\..\\..\\etc\\passwd", "..\\OUTSIDE.TXT",
      "C:\\T\\..\\..\\MACHINE.CONF", "C:\\T\\LINKOUT.TXT",       "C:\\T\\UP\\OUTSIDE.TXT",
      "C:\\T\\UP\\MACHINE.CONF", "C:\\ETC\\PASSWD",             "/etc/passwd",
      "C:/etc/passwd",           "\\\\host\\share\\x",           "C:\\T\\PIPE.TXT",
      (root_ / "OUTSIDE.TXT").string(),
  };
  for (const auto& p : escaping) EXPECT_TRUE(Call(0x3D00, p).carry()) << p;
  // Creating may succeed, but only ever inside the drive.
  for (const auto& p : escaping) {
    Regs c = Call(0x3C00, p);
    if (!c.carry()) Call(0x3E00, "", 0, c.ax);
  }
  EXPECT_EQ(Get(C() / "OUTSIDE.TXT"), "");
  // Nothing outside was touched by the attempts, and a link that stays inside works.
  EXPECT_EQ(Get(root_ / "OUTSIDE.TXT"), "outside");
  // Any other name in the root would mean that a create call had written above the drive.
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_TRUE(e.path().filename() == "c" || e.path().filename() == "OUTSIDE.TXT" ||
                e.path().filename() == "printers" || e.path().filename() == "machine.conf" ||
                e.path().filename() == "state")
        << e.path();
  Regs in = Call(0x3D00, "C:\\T\\LINKIN.TXT");
  ASSERT_FALSE(in.carry());
  FarPtr buf = m().AllocData(16);
  Regs rd;
  rd.ax = 0x3F00;
  rd.bx = in.ax;
  rd.cx = 16;
  rd.ds = buf.seg;
  rd.dx = buf.off;
  m().Interrupt(0x21, rd);
  EXPECT_EQ(m().memory().ReadBytes(buf.seg, buf.off, rd.ax), "inside");
  // ".." stops at the drive's root.
  EXPECT_EQ(Err(Call(0x3B00, "..\\..\\T")), 0);
  // Only a subdirectory lists "." first, so this shows that the relative pattern was searched in T
  // and not in the drive's root.
  EXPECT_EQ(Find("*.*", 0x10)[0], ".");
  // ETC is not listed even with all those attributes asked for: a link that leads out of the drive
  // is not shown.
  EXPECT_EQ(Find("C:\\*.*", 0x37),
            (std::vector<std::string>{"KELV310", "KVY.CFG", "OUTSIDE.TXT", "T"}));
}

TEST_F(DosTest, FindFirstAndNextFilterByAttributeAndKeepTheirStateInTheFindResult) {
  for (const char* n : {"B.TXT", "A.TXT", "C.DAT", "NOEXT"}) Put(std::string("T/") + n, "12345");
  fs::create_directories(C() / "T" / "SUB");
  ASSERT_EQ(Err(Call(0x4301, "C:\\T\\C.DAT", 0x02)), 0);  // hidden
  ASSERT_EQ(Err(Call(0x4301, "C:\\T\\B.TXT", 0x01)), 0);  // read-only
  using V = std::vector<std::string>;
  // Attribute bits add to what is found: 02h lets in hidden files and 10h directories, while the
  // read-only B.TXT appears without being asked for. A pattern without a dot matches names without
  // an extension, and "?" takes a single character, so "?.*" gives "." but not "..". Asking for
  // volume labels with 08h finds nothing.
  struct Case {
    const char* pattern;
    uint16_t attr;
    V names;
  } cases[] = {
      {"C:\\T\\*.*", 0x00, V{"A.TXT", "B.TXT", "NOEXT"}},
      {"C:\\T\\*.*", 0x02, V{"A.TXT", "B.TXT", "C.DAT", "NOEXT"}},
      {"C:\\T\\*.*", 0x10, V{".", "..", "A.TXT", "B.TXT", "NOEXT", "SUB"}},
      {"C:\\T\\*.TXT", 0x16, V{"A.TXT", "B.TXT"}},
      {"C:\\T\\?.*", 0x16, V{".", "A.TXT", "B.TXT", "C.DAT"}},
      {"C:\\T\\*", 0x16, V{".", "..", "NOEXT", "SUB"}},
      {"C:\\T\\a.txt", 0x00, V{"A.TXT"}},
      {"C:\\T\\*.*", 0x08, V{}},
      {"C:\\T\\Z*.*", 0x16, V{}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern, c.attr), c.names) << c.pattern << " " << c.attr;

  // The whole state is in the 43 bytes: a copy of them goes on where the search stood, and
  // a second search does not disturb the first.
  FarPtr a = m().AllocData(64), b = m().AllocData(64);
  // Unlike SetDta, this points the machine at an area that already exists, so a test can switch
  // between two searches.
  auto set_dta = [&](FarPtr p) {
    Regs r;
    r.ax = 0x1A00;
    r.ds = p.seg;
    r.dx = p.off;
    m().Interrupt(0x21, r);
  };
  auto name = [&](FarPtr p) { return m().memory().ReadUntil(p.seg, uint16_t(p.off + 30), '\0', 13); };
  set_dta(a);
  ASSERT_FALSE(Call(0x4E00, "C:\\T\\*.*", 0).carry());
  EXPECT_EQ(name(a), "A.TXT");
  m().memory().WriteBytes(b.seg, b.off, m().memory().ReadBytes(a.seg, a.off, 43));
  set_dta(b);
  ASSERT_FALSE(Call(0x4E00, "C:\\KELV310\\*.TBL", 0).carry());
  EXPECT_EQ(name(b), "ASCII.TBL");
  set_dta(a);
  // The search in KELV310 filled the other area, so going back to this one must give the name
  // after A.TXT.
  ASSERT_FALSE(Call(0x4F00).carry());
  EXPECT_EQ(name(a), "B.TXT");
  // Function 4301h replaced all the bits of B.TXT with 01h, so the archive bit is gone as well.
  EXPECT_EQ(m().memory().Get8(a.seg, uint16_t(a.off + 21)), 0x01);  // read-only alone
  EXPECT_EQ(m().memory().Get8(a.seg, uint16_t(a.off + 26)), 5);     // size
  // A file deleted between the calls is simply not there.
  fs::remove(C() / "T" / "NOEXT");
  // With NOEXT deleted, what is left after B.TXT is the hidden C.DAT and the directory SUB.
  // Attribute 0 asks for neither, so the search ends with 12h, no more files.
  Regs last = Call(0x4F00);
  EXPECT_EQ(Err(last), 0x12);
  // Garbage in the find result ends the search instead of searching anywhere.
  m().memory().WriteBytes(a.seg, a.off, std::string(43, ' '));
  EXPECT_EQ(Err(Call(0x4F00)), 0x12);
}

// A long search goes on past files that come and go between its calls: what is gone is not
// given, what came after the search's place is, what came before it is not, and nothing twice.
TEST_F(DosTest, ASearchOverManyFilesFollowsFilesAddedAndRemovedBetweenTheCalls) {
  const fs::path dir = C() / "MANY";
  fs::create_directories(dir);
  // Three digits with leading zeros make the alphabetical order the same as the numerical one.
  auto file = [](int i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    return std::string(name);
  };
  // The set sorts by name, which is the order the search is expected to give, so it can be
  // compared with the result directly.
  std::set<std::string> expected;
  for (int i = 0; i < 300; ++i) {
    Put("MANY/" + file(i), "x");
    expected.insert(file(i));
  }
  // An old stamp lets the listing be kept from the first call on; a change must still show.
  auto age = [&] { fs::last_write_time(dir, fs::file_time_type::clock::now() - std::chrono::hours(1)); };
  age();
  // An empty seen_as marks a file that exists on the host but must not be given, because of its
  // place in the order or its name.
  auto add = [&](const std::string& host, const std::string& seen_as) {
    Put("MANY/" + host, "y");
    if (!seen_as.empty()) expected.insert(seen_as);
  };
  auto remove = [&](const std::string& name) {
    fs::remove(dir / name);
    expected.erase(name);
  };
  // Keyed by the name just given: when the search returns it, the change runs before the next 4Fh
  // call.
  const std::map<std::string, std::function<void()>> changes = {
      {"F009.TXT",
       [&] {
         remove("F010.TXT");  // the next one
         // Sorts after F009.TXT and before F011.TXT, so it still lies ahead of the search.
         add("F010A.TXT", "F010A.TXT");
         // Removed directly and not through remove(), because the name has been given and must
         // stay in expected.
         fs::remove(dir / "F005.TXT");  // given already
         add("E000.TXT", "");           // before the search's place
         // Puts an old stamp on the directory again, so that a recent change time does not give
         // the additions and removals away.
         age();
       }},
      {"F150.TXT",
       [&] {
         remove("F151.TXT");
         // A lower-case host name is given in upper case.
         add("f150a.txt", "F150A.TXT");
         // Nine characters before the dot do not fit the 8.3 form, so this file is never seen.
         add("LONGNAME1.TXT", "");
       }},
      {"F298.TXT",
       [&] {
         remove("F299.TXT");
         add("G000.TXT", "G000.TXT");
       }},
  };

  const FarPtr dta = SetDta();
  std::vector<std::string> given;
  // The changes take three names out of expected and put three in, so 300 are due. The limit of
  // 400 stops a search that repeats itself and lets the comparison fail.
  for (Regs r = Call(0x4E00, "C:\\MANY\\*.*", 0); !r.carry() && given.size() < 400; r = Call(0x4F00)) {
    given.push_back(m().memory().ReadUntil(dta.seg, uint16_t(dta.off + 30), '\0', 13));
    if (auto c = changes.find(given.back()); c != changes.end()) c->second();
  }
  EXPECT_EQ(given, std::vector<std::string>(expected.begin(), expected.end()));
}

// The listing of a directory, with the bits kept beside its files, is known again from one call
// to the next; the walk from the drive's root is made at every call all the same.
TEST_F(DosTest, BetweenTwoCallsOfASearchAChangedAttributeAndAWayOutAreSeen) {
  struct Case {
    const char* what;
    std::function<void()> change;
    std::vector<std::string> given;
  } cases[] = {
      {"nothing", [] {}, {"A.TXT", "B.TXT", "C.TXT"}},
      {"the next file made hidden through DOS",
       [&] { EXPECT_EQ(Err(Call(0x4301, "C:\\T\\SUB\\B.TXT", 0x02)), 0); },
       {"A.TXT", "C.TXT"}},
      {"a directory on the way moved out and a link to it put in its place",
       [&] {
         // T now leads out of the drive, so the next call must end the search although the files
         // themselves are unchanged.
         fs::rename(C() / "T", root_ / "T.OUT");
         fs::create_symlink(root_ / "T.OUT", C() / "T");
       },
       {"A.TXT"}},
      {"a directory on the way moved aside inside the drive and linked",
       [&] {
         // The same move, but the link's target is still on the drive, so the search goes on to
         // the end.
         fs::rename(C() / "T", C() / "U");
         fs::create_symlink(C() / "U", C() / "T");
       },
       {"A.TXT", "B.TXT", "C.TXT"}},
  };
  for (const auto& c : cases) {
    // remove_all deletes a link and not what it points to, so the directories moved by the earlier
    // rounds need their own calls. This also clears the hidden bit that one round keeps beside the
    // files.
    fs::remove_all(C() / "T");
    fs::remove_all(C() / "U");
    fs::remove_all(root_ / "T.OUT");
    fs::create_directories(C() / "T" / "SUB");
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT"}) Put(std::string("T/SUB/") + n, "x");
    // Old stamps let every listing on the way be kept from the first call on.
    for (const fs::path& d : {C(), C() / "T", C() / "T" / "SUB"})
      fs::last_write_time(d, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const FarPtr dta = SetDta();
    std::vector<std::string> given;
    for (Regs r = Call(0x4E00, "C:\\T\\SUB\\*.*", 0); !r.carry() && given.size() < 10;
         r = Call(0x4F00)) {
      given.push_back(m().memory().ReadUntil(dta.seg, uint16_t(dta.off + 30), '\0', 13));
      if (given.size() == 1) c.change();
    }
    EXPECT_EQ(given, c.given) << c.what;
  }
}

TEST_F(DosTest, FindResultCarriesDateTimeSizeAndName) {
  uint16_t h = Call(0x3C00, "C:\\T\\NEW.DAT").ax;
  Regs w;
  w.ax = 0x4000;
  w.bx = h;
  FarPtr data = m().StoreBytes("hello");
  w.ds = data.seg;
  w.dx = data.off;
  w.cx = 5;
  m().Interrupt(0x21, w);
  EXPECT_EQ(w.ax, 5);
  Call(0x3E00, "", 0, h);
  const FarPtr dta = SetDta();
  ASSERT_FALSE(Call(0x4E00, "C:\\T\\NEW.DAT", 0).carry());
  Memory& mem = m().memory();
  // Stamped with the machine's clock: 14 March 1991, 10:30:00.
  EXPECT_EQ(mem.Get16(dta.seg, uint16_t(dta.off + 22)), (10 << 11) | (30 << 5));
  EXPECT_EQ(mem.Get16(dta.seg, uint16_t(dta.off + 24)), (11 << 9) | (3 << 5) | 14);
  // A newly written file has the archive bit.
  EXPECT_EQ(mem.Get8(dta.seg, uint16_t(dta.off + 21)), 0x20);
  EXPECT_EQ(mem.Get16(dta.seg, uint16_t(dta.off + 26)), 5);
  // The explicit length keeps the closing zero in the comparison: seven characters and the zero
  // make 8.
  EXPECT_EQ(mem.ReadBytes(dta.seg, uint16_t(dta.off + 30), 8), std::string("NEW.DAT\0", 8));
  // 2Fh gives the transfer area back; the default one is in the program's PSP.
  Regs get;
  get.ax = 0x2F00;
  m().Interrupt(0x21, get);
  EXPECT_EQ(get.es, dta.seg);
  EXPECT_EQ(get.bx, dta.off);
}

TEST_F(DosTest, HandlesReadWriteSeekAndTruncate) {
  Regs c = Call(0x3C00, "C:\\T\\F.BIN");
  ASSERT_FALSE(c.carry());
  uint16_t h = c.ax;
  // CX is the number of bytes, so an empty string writes zero bytes, which DOS takes as an order
  // to cut or extend the file at the current position.
  auto write = [&](const std::string& s) {
    Regs r;
    r.ax = 0x4000;
    r.bx = h;
    FarPtr p = m().StoreBytes(s);
    r.ds = p.seg;
    r.dx = p.off;
    r.cx = uint16_t(s.size());
    m().Interrupt(0x21, r);
    return r;
  };
  // The offset is a signed 32-bit number split over CX:DX; -3 goes in as FFFFh:FFFDh. how is the
  // origin: 0 start, 1 current position, 2 end.
  auto seek = [&](uint8_t how, int32_t off) {
    Regs r;
    r.ax = uint16_t(0x4200 | how);
    r.bx = h;
    r.cx = uint16_t(uint32_t(off) >> 16);
    r.dx = uint16_t(off);
    m().Interrupt(0x21, r);
    return r;
  };
  EXPECT_EQ(write("abcdefgh").ax, 8);
  // The file has 8 bytes, so 3 back from the end is position 5, returned in DX:AX.
  Regs s = seek(2, -3);
  EXPECT_FALSE(s.carry());
  EXPECT_EQ(s.ax, 5);
  EXPECT_EQ(s.dx, 0);
  EXPECT_EQ(write("").ax, 0);  // truncates at 5
  // A position before the start of the file is refused with 19h, and an origin above 2 with 01h.
  EXPECT_EQ(Err(seek(0, -1)), 0x19);
  EXPECT_EQ(Err(seek(3, 0)), 0x01);
  seek(0, 1);
  Regs r;
  FarPtr buf = m().AllocData(16);
  r.ax = 0x3F00;
  r.bx = h;
  r.cx = 16;
  r.ds = buf.seg;
  r.dx = buf.off;
  m().Interrupt(0x21, r);
  // Asked for 16 bytes from position 1 of a 5-byte file, the read returns the 4 that are left, and
  // AX tells how many.
  EXPECT_EQ(m().memory().ReadBytes(buf.seg, buf.off, r.ax), "bcde");
  EXPECT_EQ(Err(Call(0x3E00, "", 0, h)), 0);
  // The first close freed the handle, so the second finds it invalid.
  EXPECT_EQ(Err(Call(0x3E00, "", 0, h)), 6);
  EXPECT_EQ(Get(C() / "T" / "F.BIN"), "abcde");
}

TEST_F(DosTest, ErrorsComeBackAsDosCodes) {
  Put("T/RO.TXT", "x");
  fs::create_directories(C() / "T" / "FULL");
  Put("T/FULL/X.TXT", "x");
  ASSERT_EQ(Err(Call(0x4301, "C:\\T\\RO.TXT", 0x01)), 0);
  // Each row must fail, so none changes the files and the rows do not depend on their order.
  struct Case {
    const char* what;
    uint16_t ax;
    const char* path;
    uint16_t cx;
    uint16_t err;
  } cases[] = {
      {"open missing", 0x3D00, "C:\\T\\NONE.TXT", 0, 0x02},
      {"open in missing dir", 0x3D00, "C:\\NODIR\\X.TXT", 0, 0x03},
      {"open bad drive", 0x3D00, "Q:\\X.TXT", 0, 0x03},
      {"open bad access", 0x3D03, "C:\\T\\RO.TXT", 0, 0x0C},
      {"write read-only", 0x3D01, "C:\\T\\RO.TXT", 0, 0x05},
      {"create over read-only", 0x3C00, "C:\\T\\RO.TXT", 0, 0x05},
      {"open a directory", 0x3D00, "C:\\T\\FULL", 0, 0x05},
      {"delete read-only", 0x4100, "C:\\T\\RO.TXT", 0, 0x05},
      {"delete missing", 0x4100, "C:\\T\\NONE.TXT", 0, 0x02},
      {"delete a device", 0x4100, "NUL", 0, 0x05},
      {"mkdir existing", 0x3900, "C:\\T\\FULL", 0, 0x05},
      {"mkdir in missing", 0x3900, "C:\\NODIR\\X", 0, 0x03},
      {"rmdir not empty", 0x3A00, "C:\\T\\FULL", 0, 0x05},
      {"rmdir missing", 0x3A00, "C:\\T\\NONE", 0, 0x03},
      {"chdir missing", 0x3B00, "C:\\T\\NONE", 0, 0x03},
      {"chdir to a file", 0x3B00, "C:\\T\\RO.TXT", 0, 0x03},
      {"attributes of missing", 0x4300, "C:\\T\\NONE.TXT", 0, 0x02},
      {"set directory bit", 0x4301, "C:\\T\\RO.TXT", 0x10, 0x05},
      {"set on a directory", 0x4301, "C:\\T\\FULL", 0x02, 0x05},
      {"find in missing dir", 0x4E00, "C:\\NODIR\\*.*", 0, 0x03},
      {"find nothing", 0x4E00, "C:\\T\\*.XYZ", 0, 0x12},
  };
  for (const auto& c : cases) EXPECT_EQ(Err(Call(c.ax, c.path, c.cx)), c.err) << c.what;
  EXPECT_EQ(Err(Call(0x5600, "C:\\T\\NONE.TXT", 0, 0, "C:\\T\\Y.TXT")), 0x02);
  // Rename does not replace an existing target. The next line names a drive that is not
  // configured, which counts as a path not found.
  EXPECT_EQ(Err(Call(0x5600, "C:\\T\\RO.TXT", 0, 0, "C:\\T\\FULL\\X.TXT")), 0x05);
  EXPECT_EQ(Err(Call(0x5600, "C:\\T\\RO.TXT", 0, 0, "D:\\RO.TXT")), 0x03);
  Regs bad;
  bad.ax = 0x4700;
  // Function 47h counts drives from 1 for A, with 0 for the current one.
  bad.dx = 9;  // drive I
  m().Interrupt(0x21, bad);
  EXPECT_EQ(Err(bad), 0x0F);
  EXPECT_EQ(Err(Call(0x3B00, "C:\\T\\FULL")), 0);
  // FULL still holds X.TXT, yet the answer is 10h and not the 05h of the table above: being the
  // current directory is checked first. T is refused in the same way, because the current
  // directory lies inside it.
  EXPECT_EQ(Err(Call(0x3A00, "C:\\T\\FULL")), 0x10);
  EXPECT_EQ(Err(Call(0x3A00, "C:\\T")), 0x10);
}

TEST_F(DosTest, DirectoriesRenameDeleteAndTheCurrentDirectory) {
  EXPECT_EQ(Err(Call(0x3900, "C:\\T\\LETTERS")), 0);
  // Names given in lower case are created in upper case on the host.
  EXPECT_EQ(Err(Call(0x3900, "c:\\t\\letters\\old")), 0);
  EXPECT_TRUE(fs::is_directory(C() / "T" / "LETTERS" / "OLD"));
  EXPECT_EQ(Err(Call(0x3B00, "C:\\T\\LETTERS\\OLD")), 0);
  FarPtr buf = m().AllocData(64);
  Regs cwd;
  cwd.ax = 0x4700;
  cwd.ds = buf.seg;
  cwd.si = buf.off;
  m().Interrupt(0x21, cwd);
  // The path comes back without drive letter or leading backslash.
  EXPECT_EQ(m().memory().ReadUntil(buf.seg, buf.off, '\0'), "T\\LETTERS\\OLD");
  // Relative names start in the current directory.
  Regs h = Call(0x3C00, "NOTE.TXT");
  ASSERT_FALSE(h.carry());
  Call(0x3E00, "", 0, h.ax);
  EXPECT_TRUE(fs::exists(C() / "T" / "LETTERS" / "OLD" / "NOTE.TXT"));
  // Both names are relative to the current directory, so the rename moves the file up into
  // LETTERS.
  EXPECT_EQ(Err(Call(0x5600, "NOTE.TXT", 0, 0, "..\\MOVED.TXT")), 0);
  EXPECT_TRUE(fs::exists(C() / "T" / "LETTERS" / "MOVED.TXT"));
  EXPECT_EQ(Err(Call(0x4100, "..\\moved.txt")), 0);
  // The current directory cannot be removed, so the test goes back to the root first. OLD then has
  // to go before LETTERS.
  EXPECT_EQ(Err(Call(0x3B00, "\\")), 0);
  EXPECT_EQ(Err(Call(0x3A00, "C:\\T\\LETTERS\\OLD")), 0);
  EXPECT_EQ(Err(Call(0x3A00, "C:\\T\\LETTERS")), 0);
  EXPECT_FALSE(fs::exists(C() / "T" / "LETTERS"));
  // A directory holding a host file DOS cannot see is not empty.
  fs::create_directories(C() / "T" / "KEEP");
  Put("T/KEEP/long file name.txt", "x");
  EXPECT_EQ(Err(Call(0x3A00, "C:\\T\\KEEP")), 5);
  EXPECT_TRUE(fs::exists(C() / "T" / "KEEP" / "long file name.txt"));
}

TEST_F(DosTest, AttributesReadOnlyFromTheHostAndTheRestKeptBeside) {
  Put("T/A.TXT", "x");
  Regs g = Call(0x4300, "C:\\T\\A.TXT");
  EXPECT_EQ(g.cx, 0x20);
  // 07h is read-only, hidden and system. The call replaces the whole set, so the archive bit
  // disappears.
  EXPECT_EQ(Err(Call(0x4301, "C:\\T\\A.TXT", 0x07)), 0);
  EXPECT_EQ(Call(0x4300, "C:\\T\\A.TXT").cx, 0x07);
  struct stat st {};
  ASSERT_EQ(::stat((C() / "T" / "A.TXT").c_str(), &st), 0);
  // Read-only is the owner's missing write permission on the host; the host has no place for the
  // other bits.
  EXPECT_EQ(st.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(Call(0x4300, "C:\\T").cx, 0x10);
  // A new machine on the same root sees the same attributes.
  t_.reset();
  t_ = std::make_unique<TestMachine>(MachineConfig{}, root_);
  EXPECT_EQ(Call(0x4300, "C:\\T\\A.TXT").cx, 0x07);
  EXPECT_EQ(Err(Call(0x4301, "C:\\T\\A.TXT", 0x20)), 0);
  EXPECT_EQ(Call(0x4300, "C:\\T\\A.TXT").cx, 0x20);
  ASSERT_EQ(::stat((C() / "T" / "A.TXT").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u);
  // The list beside the files holds nothing for files with the usual bits.
  EXPECT_FALSE(fs::exists(C() / "T" / DriveMap::kAttributeList));
}

TEST_F(DosTest, DeviceNamesAreDevices) {
  // A device name counts with a directory, an extension or lower case around it, and creating it
  // leaves no file behind.
  for (const char* dev : {"NUL", "C:\\T\\NUL.TXT", "prn.txt", "CON"}) {
    Regs r = Call(0x3C00, dev);
    ASSERT_FALSE(r.carry()) << dev;
    Call(0x3E00, "", 0, r.ax);
  }
  EXPECT_FALSE(fs::exists(C() / "T" / "NUL.TXT"));
  EXPECT_FALSE(fs::exists(C() / "PRN.TXT"));
  EXPECT_FALSE(fs::exists(C() / "CON"));
  // Writing to CON is writing to the screen.
  Regs con = Call(0x3D01, "CON");
  Regs w;
  w.ax = 0x4000;
  w.bx = con.ax;
  FarPtr p = m().StoreBytes("HI");
  w.ds = p.seg;
  w.dx = p.off;
  w.cx = 2;
  m().Interrupt(0x21, w);
  EXPECT_EQ(w.ax, 2);
  EXPECT_EQ(t_->Row(1).substr(0, 2), "HI");
}

TEST_F(DosTest, DrivesAndDiskSpace) {
  // 19h and 0Eh count drives from 0, so 2 is C.
  EXPECT_EQ(Call(0x1900).al(), 2);
  Regs sel;
  sel.ax = 0x0E00;
  sel.dx = 3;  // D: not configured
  m().Interrupt(0x21, sel);
  // 0Eh returns the number of drives whether or not the selection worked, so only a second 19h
  // shows that C is still current.
  EXPECT_EQ(sel.al(), 5);
  EXPECT_EQ(Call(0x1900).al(), 2);
  Regs free;
  free.ax = 0x3600;
  m().Interrupt(0x21, free);
  // 36h reports a bad drive as FFFFh in AX, not through carry. On success BX is the free clusters,
  // DX all clusters and CX the bytes in a sector.
  EXPECT_NE(free.ax, 0xFFFF);
  EXPECT_EQ(free.cx, 512);
  EXPECT_LE(free.bx, free.dx);
  free.ax = 0x3600;
  // Here D is 4, because 36h counts from 1 and keeps 0 for the current drive, while 0Eh above took
  // 3 for it.
  free.dx = 4;
  m().Interrupt(0x21, free);
  EXPECT_EQ(free.ax, 0xFFFF);
}

// Adds a drive D in the directory "d" under the root. Config is static because it is called before
// the base class exists.
class TwoDrives : public DosTest {
 protected:
  TwoDrives() : DosTest(Config()) {}
  static MachineConfig Config() {
    MachineConfig c;
    c.drives['D'] = "d";
    return c;
  }
};

TEST_F(TwoDrives, EachDriveKeepsItsDirectoryAndRenameStaysOnOne) {
  fs::create_directories(root_ / "d" / "WORK");
  t_.reset();
  t_ = std::make_unique<TestMachine>(Config(), root_);  // the drive exists now
  Put("T/A.TXT", "x");
  EXPECT_EQ(Err(Call(0x3B00, "D:\\WORK")), 0);
  EXPECT_EQ(Call(0x1900).al(), 2);  // changing D's directory does not select D
  Regs sel;
  sel.ax = 0x0E00;
  sel.dx = 3;
  m().Interrupt(0x21, sel);
  EXPECT_EQ(Call(0x1900).al(), 3);
  // With D selected, a bare name goes to D's own current directory, set above while C was still
  // selected.
  Regs h = Call(0x3C00, "HERE.TXT");
  ASSERT_FALSE(h.carry());
  Call(0x3E00, "", 0, h.ax);
  EXPECT_TRUE(fs::exists(root_ / "d" / "WORK" / "HERE.TXT"));
  // Rename only changes directory entries, so a target on another drive is refused with 11h, not
  // the same device.
  EXPECT_EQ(Err(Call(0x5600, "C:\\T\\A.TXT", 0, 0, "D:\\A.TXT")), 0x11);
}

TEST_F(DosTest, SetDateAndTimeMoveTheMachineClockOnly) {
  int64_t host_before = t_->clock().LocalMicros();
  Regs d;
  d.ax = 0x2B00;
  d.cx = 2000;
  // DH is the month and DL the day. 2000 is divisible by 400, so it is a leap year and has a 29
  // February.
  d.dx = (2 << 8) | 29;
  m().Interrupt(0x21, d);
  EXPECT_EQ(d.al(), 0);
  Regs g = Call(0x2A00);
  EXPECT_EQ(g.cx, 2000);
  EXPECT_EQ(g.dh(), 2);
  EXPECT_EQ(g.dl(), 29);
  EXPECT_EQ(g.al(), 2);  // a Tuesday
  Regs tm = Call(0x2C00);
  // Setting the date leaves the time of day at 10:30; further down, setting the time leaves the
  // day at 29.
  EXPECT_EQ(tm.ch(), 10);
  EXPECT_EQ(tm.cl(), 30);
  Regs st;
  st.ax = 0x2D00;
  st.cx = (23 << 8) | 59;
  st.dx = (58 << 8) | 0;
  m().Interrupt(0x21, st);
  EXPECT_EQ(st.al(), 0);
  tm = Call(0x2C00);
  EXPECT_EQ(tm.ch(), 23);
  EXPECT_EQ(tm.cl(), 59);
  EXPECT_EQ(tm.dh(), 58);
  EXPECT_EQ(Call(0x2A00).dl(), 29);
  EXPECT_EQ(t_->clock().LocalMicros(), host_before);
  EXPECT_TRUE(m().state().Read("clock").has_value());

  // Each row breaks one limit: years 1980 to 2099, 29 February outside a leap year, month 13, 31
  // April, day 0, hour 24, minute 60 in CL, second 60 in DH and hundredth 100 in DL.
  struct Bad {
    uint16_t ax, cx, dx;
  } refused[] = {
      {0x2B00, 1979, (12 << 8) | 31}, {0x2B00, 2100, (1 << 8) | 1},  {0x2B00, 2001, (2 << 8) | 29},
      {0x2B00, 1991, (13 << 8) | 1},  {0x2B00, 1991, (4 << 8) | 31}, {0x2B00, 1991, (4 << 8) | 0},
      {0x2D00, 24 << 8, 0},           {0x2D00, 60, 0},               {0x2D00, 0, 60 << 8},
      {0x2D00, 0, 100},
  };
  for (const auto& b : refused) {
    Regs r;
    r.ax = b.ax;
    r.cx = b.cx;
    r.dx = b.dx;
    m().Interrupt(0x21, r);
    EXPECT_EQ(r.al(), 0xFF) << std::hex << b.ax << " " << std::dec << b.cx << " " << b.dx;
  }
  EXPECT_EQ(Call(0x2A00).cx, 2000);
  Regs ok;
  ok.ax = 0x2B00;
  // The last date of the range is still accepted, one day before the refused 1 January 2100.
  ok.cx = 2099;
  ok.dx = (12 << 8) | 31;
  m().Interrupt(0x21, ok);
  EXPECT_EQ(ok.al(), 0);
  EXPECT_EQ(Call(0x2A00).cx, 2099);
}

// The date a program set holds for the next program on the machine; a damaged record of it
// leaves the host's date, however large the number it holds.
TEST_F(DosTest, TheSetDateOutlivesTheProgramAndADamagedRecordIsIgnored) {
  Regs d;
  d.ax = 0x2B00;
  d.cx = 2024;
  d.dx = (6 << 8) | 1;
  m().Interrupt(0x21, d);
  ASSERT_EQ(d.al(), 0);
  t_.reset();
  t_ = std::make_unique<TestMachine>(MachineConfig{}, root_);
  Regs g = Call(0x2A00);
  EXPECT_EQ(g.cx, 2024);
  EXPECT_EQ(g.dh(), 6);
  EXPECT_EQ(g.dl(), 1);
  // The first three numbers fit in a signed 64-bit integer but lie so far out that arithmetic on
  // them can overflow: 9223372036854775000 is 807 below the maximum. The fourth does not fit, and
  // the last two are no numbers at all.
  for (const char* damaged : {"9000000000000000000\n", "9223372036854775000\n",
                              "-9000000000000000000\n", "99999999999999999999\n", "soon\n", ""}) {
    // The machine is destroyed before its record is overwritten, and the next one reads the record
    // afresh.
    t_.reset();
    std::ofstream(root_ / "state" / "clock", std::ios::trunc) << damaged;
    t_ = std::make_unique<TestMachine>(MachineConfig{}, root_);
    EXPECT_EQ(Call(0x2A00).cx, 1991) << damaged;
    EXPECT_EQ(Call(0x2C00).ch(), 10) << damaged;
  }
}

TEST_F(DosTest, HostFileUsesTheMapping) {
  Put("T/Spool.Txt", "x");
  // The result is the host's own path, with the case the file has there. Directories, devices and
  // names that match no file on the drive give no value.
  auto p = m().dos().HostFile("c:\\t\\SPOOL.TXT");
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->filename(), "Spool.Txt");
  EXPECT_FALSE(m().dos().HostFile("C:\\..\\MACHINE.CONF").has_value());
  EXPECT_FALSE(m().dos().HostFile("C:\\T").has_value());
  EXPECT_FALSE(m().dos().HostFile("PRN").has_value());
}

}  // namespace
}  // namespace pc
