#include "lib/installation.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "lib/tables.h"
#include "pc/program.h"
#include "pc/root.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

namespace fs = std::filesystem;

using pc::testing::ReadFile;

// The first program of the suite on a fresh machine leaves a working installation: the
// configuration naming drive C, the tables, the data directory and an entry for each program
// that names the one built beside it.
TEST(SuiteInstallation, AFreshMachineGetsTheWholeSuite) {
  pc::testing::TempDir d;
  const fs::path root = d.path() / "kelvary";
  pc::PrepareRoot(root, SuiteInstallation());
  const fs::path c = root / "c";
  EXPECT_EQ(ReadFile(c / "KVY.CFG"), "C\r\n");
  EXPECT_TRUE(fs::is_directory(c / "KELV310" / "DATA"));
  EXPECT_EQ(ReadFile(c / "KELV310" / "BOX.TBL"), BoxTable());
  EXPECT_EQ(ReadFile(c / "KELV310" / "ASCII.TBL"), AsciiTable());
  EXPECT_EQ(ReadFile(c / "KELV310" / "KEYSCAN.TBL"), KeyscanTable());
  const fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  for (const char* name : {"KVYPR", "KVYOM", "KVYLM", "KVYPA", "PARK"}) {
    std::string lower = name;
    for (char& ch : lower) ch = char(std::tolower(uint8_t(ch)));
    EXPECT_EQ(ReadFile(c / "KELV310" / (std::string(name) + ".EXE")), pc::ProgramEntryText(bin / lower))
        << name;
  }
  EXPECT_EQ(SuiteInstallation().search_path, (std::vector<std::string>{"C:\\KELV310"}));
}

}  // namespace
}  // namespace kvy
