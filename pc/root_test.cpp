#include "pc/root.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pc/config.h"
#include "pc/errors.h"
#include "pc/program.h"
#include "pc/tables.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;

TEST(MachineRoot, FreshInstallationOnFirstStartOnly) {
  testing::TempDir d;
  fs::path root = d.path() / "deep" / "kelvary";
  PrepareRoot(root);
  EXPECT_EQ(ReadFile(root / "c" / "KVY.CFG"), "C\r\n");
  EXPECT_TRUE(fs::is_directory(root / "c" / "KELV310" / "DATA"));
  EXPECT_EQ(ReadFile(root / "c" / "KELV310" / "BOX.TBL"), BoxTable());
  EXPECT_EQ(ReadFile(root / "c" / "KELV310" / "ASCII.TBL"), AsciiTable());
  EXPECT_EQ(ReadFile(root / "c" / "KELV310" / "KEYSCAN.TBL"), KeyscanTable());
  // The machine.conf it writes reads as the defaults.
  MachineConfig c = LoadMachineConfig(root / "machine.conf");
  EXPECT_EQ(c.drives, (std::map<char, std::string>{{'C', "c"}}));
  // Nothing is left beside it, and a second start changes nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.parent_path()), fs::directory_iterator()), 1);
  std::ofstream(root / "c" / "KVY.CFG", std::ios::trunc) << "D\r\n";
  PrepareRoot(root);
  EXPECT_EQ(ReadFile(root / "c" / "KVY.CFG"), "D\r\n");

  std::ofstream(d.path() / "file") << "x";
  EXPECT_THROW(PrepareRoot(d.path() / "file"), ConfigError);
}

// A machine directory made by a build that has moved: its entries for the suite's programs
// are pointed at the programs beside the running one; an entry that still works is kept.
TEST(MachineRoot, EntriesOfAMovedBuildArePointedAtTheProgramsHere) {
  fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  if (!fs::exists(here / "park")) GTEST_SKIP() << "park is not built beside the tests";
  testing::TempDir d;
  fs::path root = d.path() / "kelvary";
  PrepareRoot(root);
  fs::path inst = root / "c" / "KELV310";
  std::ofstream(inst / "PARK.EXE", std::ios::trunc | std::ios::binary)
      << ProgramEntryText("/gone/build/bin/park");
  std::ofstream(inst / "KVYPA.EXE", std::ios::trunc | std::ios::binary) << ProgramEntryText("/bin/true");
  PrepareRoot(root);
  EXPECT_EQ(ReadProgramEntry(inst / "PARK.EXE"), here / "park");
  EXPECT_EQ(ReadProgramEntry(inst / "KVYPA.EXE"), fs::path("/bin/true"));
}

TEST(MachineRoot, FromTheEnvironment) {
  const char* old = std::getenv("KVY_ROOT");
  std::string keep = old ? old : "";
  setenv("KVY_ROOT", "/some/where", 1);
  EXPECT_EQ(MachineRootFromEnvironment(), "/some/where");
  unsetenv("KVY_ROOT");
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(MachineRootFromEnvironment(), "/xdg/kelvary");
  unsetenv("XDG_DATA_HOME");
  if (old) setenv("KVY_ROOT", keep.c_str(), 1);
}

TEST(Tables, FitTheirViewers) {
  struct Case {
    const char* name;
    std::string text;
    size_t max_lines;
  } cases[] = {{"box", BoxTable(), 32}, {"ascii", AsciiTable(), 120}, {"keyscan", KeyscanTable(), 56}};
  for (const auto& c : cases) {
    ASSERT_GE(c.text.size(), 2u);
    EXPECT_EQ(c.text.substr(c.text.size() - 2), "\r\n") << c.name;
    size_t lines = 0, start = 0;
    while (start < c.text.size()) {
      size_t end = c.text.find("\r\n", start);
      ASSERT_NE(end, std::string::npos) << c.name;
      std::string line = c.text.substr(start, end - start);
      EXPECT_LE(line.size(), 76u) << c.name << ": " << line;
      for (unsigned char ch : line) EXPECT_GE(ch, 0x20) << c.name << ": " << line;
      ++lines;
      start = end + 2;
    }
    EXPECT_LE(lines, c.max_lines) << c.name;
    EXPECT_GE(lines, 10u) << c.name;
  }
}

TEST(Tables, HoldWhatTheyPromise) {
  std::string box = BoxTable();
  for (int code = 0xB0; code <= 0xDF; ++code) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%3d %02Xh %c", code, code, char(code));
    EXPECT_NE(box.find(cell), std::string::npos) << code;
  }
  std::string ascii = AsciiTable();
  for (int code = 0; code < 256; ++code) {
    char cell[16];
    std::snprintf(cell, sizeof cell, "%3d %02Xh ", code, code);
    EXPECT_NE(ascii.find(cell), std::string::npos) << code;
  }
  EXPECT_NE(ascii.find(" 65 41h A"), std::string::npos);
  EXPECT_NE(ascii.find(" 26 1Ah SUB"), std::string::npos);
  EXPECT_NE(ascii.find("219 DBh \xDB"), std::string::npos);
  std::string keys = KeyscanTable();
  for (const char* entry : {"F1      3Bh  0;59  0;84  0;94  0;104", "A       1Eh  97    65    1     0;30",
                            "Esc     01h  27    27    27    --", "F12     58h  0;134 0;136 0;138 0;140"})
    EXPECT_NE(keys.find(entry), std::string::npos) << entry;
}

}  // namespace
}  // namespace pc
