// The suite as an install leaves it: the five programs in PREFIX/bin, and kvyom there giving way
// to the kvylm beside it, as the programs of a build do in build/bin, on a machine the build's
// programs made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "lib/installation.h"
#include "pc/program.h"
#include "pc/root.h"
#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

namespace fs = std::filesystem;
using pc::testing::ReadFile;
using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

TEST(InstalledSuite, ProgramsLandInBinAndFindOneAnother) {
#if !defined(KVYOM_PROGRAM) || !defined(KVY_BUILD_DIR)
  GTEST_SKIP() << "the programs are built only with the terminal front end";
#else
  pc::testing::TempDir dir;
  const fs::path prefix = dir.path() / "prefix";
  const fs::path log = dir.path() / "install.log";
  const std::string install = ShellQuote(KVY_CMAKE) + " --install " + ShellQuote(KVY_BUILD_DIR) +
                              " --prefix " + ShellQuote(prefix.string()) + " >" +
                              ShellQuote(log.string()) + " 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadFile(log);
  for (const char* program : {"kvypr", "kvyom", "kvylm", "kvypa", "park"})
    EXPECT_TRUE(fs::is_regular_file(prefix / "bin" / program)) << program;

  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  // The machine was first started from the build tree, whose programs its entries name.
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  TmuxSession s("KVY_ROOT=" + ShellQuote(root.string()) + " " +
                ShellQuote((prefix / "bin" / "kvyom").string()) + "; echo \"EXIT $?\"");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Engagementdiary", &screen)) << screen;
  // The installed program points the entries at the programs beside it.
  const auto entry = pc::ReadProgramEntry(root / "c" / "KELV310" / "KVYLM.EXE");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(fs::canonical(*entry), fs::canonical(prefix / "bin" / "kvylm"));

  // kvyom's Tagpressor starts the installed kvylm, whose Exit finds the installed kvyom again.
  s.SendKeys({"M-t"});
  ASSERT_TRUE(s.WaitFor("Box Characters", &screen)) << screen;
  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Contactfile", &screen)) << screen;
  EXPECT_EQ(screen.find("EXIT"), std::string::npos) << screen;
#endif
}

}  // namespace
