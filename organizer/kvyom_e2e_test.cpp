// kvyom for real in a terminal: the start, Select Address File on two contact files, Exit To DOS.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pc/root.h"
#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

TEST(KvyomEndToEnd, SelectAddressFileAndExitToDos) {
#ifndef KVYOM_PROGRAM
  GTEST_SKIP() << "kvyom is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  pc::PrepareRoot(root);
  for (const char* name : {"FRIENDS.ADD", "WORK.ADD"})
    std::ofstream(root / "c" / "KELV310" / "DATA" / name, std::ios::binary) << std::string(102, ' ');
  // Afterwards a line that says whether the terminal's modes are as they were before.
  TmuxSession s("before=$(stty -g); KVY_ROOT=" + ShellQuote(root.string()) + " " +
                ShellQuote(KVYOM_PROGRAM) +
                "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then echo \"RESTORED $status\"; "
                "else echo \"MODES CHANGED $status\"; fi");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Version 3.10", &screen)) << screen;
  EXPECT_NE(screen.find("Contactfile    Engagementdiary    Jotterly    Tagpressor"), std::string::npos)
      << screen;

  s.SendKeys({"M-c"});
  ASSERT_TRUE(s.WaitFor("Select Address File", &screen)) << screen;
  s.SendKeys({"s"});
  ASSERT_TRUE(s.WaitFor(" 2 entries", &screen)) << screen;
  EXPECT_NE(screen.find("FRIENDS.ADD"), std::string::npos) << screen;
  EXPECT_NE(screen.find("WORK.ADD"), std::string::npos) << screen;
  s.SendKeys({"Space", "Enter"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& text) { return text.find("entries") == std::string::npos; },
                          &screen))
      << screen;

  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To DOS", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("RESTORED 0", &screen)) << screen;
#endif
}

}  // namespace
