// The terminal front end for real: the probe program runs in tmux, the test types and reads
// the screen back.
#include <signal.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::ShellQuote;
using testing::TmuxSession;

// The probe, and afterwards a line that says whether the terminal's modes are as before and
// how the probe ended.
std::string ProbeCommand(const testing::TempDir& dir) {
  return "before=$(stty -g); KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " +
         ShellQuote(KVY_TERMINAL_PROBE) +
         "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then echo \"RESTORED $status\"; "
         "else echo \"MODES CHANGED $status\"; fi";
}

bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

TEST(TerminalEndToEnd, KeysAltMouseAndExit) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  TmuxSession s(ProbeCommand(dir));
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("PROBE READY", &screen)) << screen;
  EXPECT_TRUE(s.WaitFor("\u2554\u2550\u2557\u263A\u2591", &screen)) << "code page 437 glyphs\n" << screen;
  {
    // Attribute 1Eh: yellow (bright ANSI yellow, 93) on blue (ANSI 44), colours in BIOS order.
    std::string coloured = s.CaptureWithAttributes();
    std::string row2 = coloured.substr(coloured.find('\n') + 1);
    row2 = row2.substr(0, row2.find('\n'));
    EXPECT_TRUE(Has(row2, "93") && Has(row2, "44")) << row2;
  }

  s.SendKeys({"a"});
  EXPECT_TRUE(s.WaitFor("KEY 1E61", &screen)) << screen;
  s.SendKeys({"Up"});
  EXPECT_TRUE(s.WaitFor("KEY 4800", &screen)) << screen;
  // Alt+F from a terminal without the kitty protocol: the program sees the Alt bit, clears it,
  // and then gets the plain letter.
  s.SendKeys({"M-f"});
  EXPECT_TRUE(s.WaitUntil([](const std::string& t) { return Has(t, "ALT 1") && Has(t, "KEY 2166"); }, &screen))
      << screen;
  s.SendKeys({"F10"});
  EXPECT_TRUE(s.WaitFor("ALT 2", &screen)) << screen;
  s.SendLiteral("\x1b[<0;10;5M\x1b[<0;10;5m");
  EXPECT_TRUE(s.WaitUntil([](const std::string& t) { return Has(t, "CLICKS 1") && Has(t, "MOUSE 10,5 0"); },
                          &screen))
      << screen;
  EXPECT_TRUE(Has(screen, "KEYS 1E61 4800 2166")) << "keys in the order typed\n" << screen;

  s.SendKeys({"q"});
  ASSERT_TRUE(s.WaitFor("RESTORED 0", &screen)) << screen;
  EXPECT_TRUE(Has(screen, "PROBE DONE")) << "what the program printed last stays\n" << screen;
}

TEST(TerminalEndToEnd, RuntimeErrorAndTerminationGiveTheTerminalBack) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  std::string screen;
  {
    TmuxSession s(ProbeCommand(dir));
    ASSERT_TRUE(s.WaitFor("PROBE READY", &screen)) << screen;
    s.SendKeys({"e"});
    ASSERT_TRUE(s.WaitFor("RESTORED 1", &screen)) << screen;
    EXPECT_TRUE(Has(screen, "Device fault")) << screen;
  }
  // The ones that ask the program to stop, and the ones a crash raises. After a crash the
  // handler that was there before ours has the last word: under a sanitizer that is the
  // sanitizer's report and its own exit status.
  const struct {
    int sig;
    bool crash;
  } kSignals[] = {{SIGTERM, false}, {SIGHUP, false}, {SIGQUIT, false},
                  {SIGSEGV, true},  {SIGFPE, true},  {SIGBUS, true}};
  for (const auto& c : kSignals) {
    TmuxSession s(ProbeCommand(dir));
    ASSERT_TRUE(s.WaitFor("PROBE READY PID ", &screen)) << screen;
    size_t at = screen.find("PID ") + 4;
    int pid = std::stoi(screen.substr(at));
    ASSERT_GT(pid, 1);
    kill(pid, c.sig);
    ASSERT_TRUE(s.WaitUntil([](const std::string& t) { return Has(t, "RESTORED ") || Has(t, "MODES CHANGED "); },
                            &screen))
        << "signal " << c.sig << "\n" << screen;
    EXPECT_TRUE(Has(screen, c.crash ? "RESTORED " : "RESTORED " + std::to_string(128 + c.sig)))
        << "signal " << c.sig << "\n" << screen;
  }
}

// A program that ends before the terminal has answered the question asked at the start must
// not leave the answer behind as if the user had typed it for the shell.
TEST(TerminalEndToEnd, AProgramThatEndsAtOnceLeavesNoTerminalAnswerBehind) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  TmuxSession s("KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " +
                ShellQuote(KVY_TERMINAL_PROBE) +
                " quit; before=$(stty -g); stty -icanon -echo min 0 time 5; "
                "left=$(dd bs=256 count=1 2>/dev/null | od -An -c | tr -d ' \\n'); "
                "stty \"$before\"; echo \"LEFT[$left]\"");
  std::string screen;
  ASSERT_TRUE(s.WaitFor("LEFT[", &screen)) << screen;
  EXPECT_TRUE(Has(screen, "PROBE QUIT")) << screen;
  EXPECT_TRUE(Has(screen, "LEFT[]")) << screen;
}

TEST(TerminalEndToEnd, TooSmallTerminalSaysSoUntilItGrows) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  TmuxSession s(ProbeCommand(dir), 60, 20);
  std::string screen;
  ASSERT_TRUE(s.WaitFor("too small", &screen)) << screen;
  EXPECT_FALSE(Has(screen, "PROBE READY"));
  EXPECT_TRUE(Has(screen, "larger to go on")) << "the message says what it waits for\n" << screen;
  s.Resize(80, 25);
  EXPECT_TRUE(s.WaitFor("PROBE READY", &screen)) << screen;
}

// A window made too small once the program has shown its screen: what is typed there, Esc and q
// too, reaches the program when the window is large again, in order; only Ctrl+C leaves.
TEST(TerminalEndToEnd, KeysTypedIntoAWindowMadeTooSmallWaitForItAndOnlyCtrlCLeaves) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  std::string screen;
  {
    TmuxSession s(ProbeCommand(dir));
    ASSERT_TRUE(s.WaitFor("PROBE READY", &screen)) << screen;
    s.Resize(60, 20);
    ASSERT_TRUE(s.WaitFor("ends the program here.", &screen)) << screen;
    EXPECT_TRUE(Has(screen, "runs on behind this notice") && Has(screen, "Only")) << screen;
    s.SendKeys({"a", "Escape"});
    s.Resize(80, 25);
    ASSERT_TRUE(s.WaitFor("KEYS 1E61 011B", &screen)) << screen;
    // q ends the probe itself once the window is large again, not the run from the notice.
    s.Resize(60, 20);
    ASSERT_TRUE(s.WaitFor("ends the program here.", &screen)) << screen;
    s.SendKeys({"q"});
    s.Resize(80, 25);
    ASSERT_TRUE(s.WaitFor("RESTORED 0", &screen)) << screen;
    EXPECT_TRUE(Has(screen, "PROBE DONE")) << screen;
  }
  TmuxSession s(ProbeCommand(dir));
  ASSERT_TRUE(s.WaitFor("PROBE READY", &screen)) << screen;
  s.Resize(60, 20);
  ASSERT_TRUE(s.WaitFor("ends the program here.", &screen)) << screen;
  s.SendKeys({"C-c"});
  ASSERT_TRUE(s.WaitFor("RESTORED 1", &screen)) << screen;
  EXPECT_TRUE(Has(screen, "The terminal is too small: this program needs 80 columns and")) << screen;
}

// A window one row short, as many terminals open: Ctrl+C leaves there, the terminal as it was
// and the reason left in sight; the key typed before it reached nothing.
TEST(TerminalEndToEnd, CtrlCLeavesATerminalOneRowShort) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  TmuxSession s(ProbeCommand(dir), 80, 24);
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Ctrl+C to leave", &screen)) << screen;
  s.SendKeys({"a", "C-c"});
  ASSERT_TRUE(s.WaitFor("RESTORED 1", &screen)) << screen;
  EXPECT_TRUE(Has(screen, "The terminal is too small: this program needs 80 columns and 25 rows.\nRESTORED 1"))
      << screen;
}

// A terminal without a screen of its own for the program (the Linux console): the program's
// last screen stays, and the message of a runtime error starts on the line below it.
TEST(TerminalEndToEnd, WithoutAnAlternateScreenTheLastScreenStaysAndTheMessageGoesBelow) {
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  testing::TempDir dir;
  TmuxSession s(ProbeCommand(dir), 80, 25, "linux");
  std::string screen;
  ASSERT_TRUE(s.WaitFor("PROBE READY", &screen)) << screen;
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitFor("KEYS 1E61", &screen)) << screen;
  s.SendKeys({"e"});
  ASSERT_TRUE(s.WaitFor("RESTORED 1", &screen)) << screen;
  // The screen went up to make room below its last row, every row in its place.
  std::vector<std::string> rows;
  std::istringstream lines(screen);
  for (std::string row; std::getline(lines, row);) rows.push_back(row);
  auto row_of = [&](const std::string& text) {
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].rfind(text, 0) == 0) return int(i);
    return -1;
  };
  const int keys = row_of("KEYS 1E61 1265");
  ASSERT_GE(keys, 0) << screen;
  EXPECT_EQ(row_of("PROBE LAST ROW"), keys + 19) << screen;
  EXPECT_EQ(row_of("Device fault"), keys + 20) << screen;
  EXPECT_EQ(row_of("RESTORED 1"), keys + 21) << screen;
}

}  // namespace
}  // namespace pc
