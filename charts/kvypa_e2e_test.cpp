// kvypa for real in a terminal: the colour chart, the ASCII chart and Exit To DOS.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

TEST(KvypaEndToEnd, ColorChartAsciiChartAndExitToDos) {
#ifndef KVYPA_PROGRAM
  GTEST_SKIP() << "kvypa is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::string root = (dir.path() / "root").string();
  // Afterwards a line says whether the terminal's modes are as before and how kvypa ended.
  TmuxSession s("before=$(stty -g); KVY_ROOT=" + ShellQuote(root) + " " + ShellQuote(KVYPA_PROGRAM) +
                "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then echo \"RESTORED $status\"; "
                "else echo \"MODES CHANGED $status\"; fi");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Scan Code Chart", &screen)) << screen;
  EXPECT_NE(screen.find("Version 3.10"), std::string::npos) << screen;

  s.SendKeys({"M-c"});
  // The title comes first and the samples after it: the chart is there once all of it is.
  ASSERT_TRUE(s.WaitUntil(
      [](const std::string& t) {
        return t.find("Programmer's Color Chart") != std::string::npos &&
               t.find("HIGH INTENSITY FOREGROUND") != std::string::npos && t.find("Vux") != std::string::npos;
      },
      &screen))
      << screen;
  s.SendKeys({"q"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& t) { return t.find("Programmer's") == std::string::npos; },
                          &screen))
      << screen;

  s.SendKeys({"M-a"});
  ASSERT_TRUE(s.WaitFor("The 256 character codes", &screen)) << screen;
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& t) { return t.find("The 256") == std::string::npos; },
                          &screen))
      << screen;

  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To Main Menu", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("RESTORED 0", &screen)) << screen;
#endif
}

// The Linux console has no screen of its own for a program: after Exit To DOS the terminal is
// as cleared as the program's screen, and after Exit To Main Menu its message has a line of its
// own.
TEST(KvypaEndToEnd, ExitsInATerminalWithoutAnAlternateScreen) {
#ifndef KVYPA_PROGRAM
  GTEST_SKIP() << "kvypa is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  const struct {
    const char* item;
    std::string pane;
  } kExits[] = {
      {"d", "RESTORED 0\n"},
      {"m", "File not found\nRESTORED 1\n"},
  };
  for (const auto& exit : kExits) {
    pc::testing::TempDir dir;
    TmuxSession s("KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " + ShellQuote(KVYPA_PROGRAM) +
                      "; echo \"RESTORED $?\"",
                  80, 25, "linux");
    std::string screen;
    ASSERT_TRUE(s.WaitFor("Version 3.10", &screen)) << screen;
    s.SendKeys({"M-x"});
    ASSERT_TRUE(s.WaitFor("Exit To Main Menu", &screen)) << screen;
    s.SendKeys({exit.item});
    ASSERT_TRUE(s.WaitFor("RESTORED", &screen)) << screen;
    // Every other row of the pane is empty.
    EXPECT_EQ(screen.substr(0, screen.find_last_not_of('\n') + 2), exit.pane) << exit.item << "\n" << screen;
  }
#endif
}

// Every letter is a key the scan-code chart refuses with a chime of three clock ticks; a run of
// them typed at once holds back the Esc typed after it no longer than a PC's keyboard buffer would.
TEST(KvypaEndToEnd, EscAfterARunOfRefusedKeysClosesTheChartSoon) {
#ifndef KVYPA_PROGRAM
  GTEST_SKIP() << "kvypa is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  TmuxSession s("KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " + ShellQuote(KVYPA_PROGRAM));
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Scan Code Chart", &screen)) << screen;
  s.SendKeys({"M-s"});
  ASSERT_TRUE(s.WaitFor("Keyboard scan codes", &screen)) << screen;

  s.SendLiteral(std::string(300, 'q'));
  const auto typed = std::chrono::steady_clock::now();
  s.SendKeys({"Escape"});
  ASSERT_TRUE(s.WaitUntil([](const std::string& t) { return t.find("Keyboard scan codes") == std::string::npos; },
                          &screen))
      << screen;
  EXPECT_LT(std::chrono::steady_clock::now() - typed, std::chrono::seconds(3)) << screen;
#endif
}

}  // namespace
