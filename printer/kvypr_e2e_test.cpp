// kvypr for real in a terminal: from the notice through a panel to Exit To DOS.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

// A file that does not exist reads as "": the stream fails to open and the iterator is at its end
// at once. The tests rely on this when they poll a printer file that the program has yet to
// create.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(KvyprEndToEnd, NoticeMainMenuEpsonPanelAndExitToDos) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  // The assignment before the command reaches kvypr alone. The echo after it puts the exit status
  // on the screen, which the last wait looks for.
  TmuxSession s("KVY_ROOT=" + ShellQuote(root.string()) + " " + ShellQuote(KVYPR_PROGRAM) +
                "; echo \"EXIT $?\"");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Press any key to continue.", &screen)) << screen;
  EXPECT_NE(screen.find("Please insure the printer is on and is"), std::string::npos) << screen;

  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
  EXPECT_NE(screen.find("Version 3.10"), std::string::npos) << screen;

  s.SendKeys({"M-2"});
  ASSERT_TRUE(s.WaitFor("Epson 24 Pin", &screen)) << screen;
  s.SendKeys({"e"});
  ASSERT_TRUE(s.WaitFor("Justify", &screen)) << screen;

  // Pitch, "5 Char. Per Inch": pica, then double width.
  s.SendKeys({"M-p"});
  ASSERT_TRUE(s.WaitFor("5 Char. Per Inch", &screen)) << screen;
  s.SendKeys({"5"});
  const std::filesystem::path sink = root / "printers" / "378.prn";
  const std::string line("\x1b\x50\x1c\x57\x01\r\n");
  // Printer output does not show on the screen, so the wait reads the file and ignores the screen
  // it is handed. Equality with the whole file means that opening the panel and its menus has sent
  // nothing.
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return ReadFile(sink) == line; }, &screen))
      << screen;

  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To Printer Menu", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("EXIT 0", &screen)) << screen;
  EXPECT_EQ(ReadFile(sink), line);
#endif
}

// Unlike a program that only writes, kvypr cannot run with its output going to a file.
TEST(KvyprEndToEnd, WithoutATerminalSaysSo) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  pc::testing::TempDir dir;
  const std::filesystem::path out = dir.path() / "out", err = dir.path() / "err";
  // None of the three streams is a terminal. std::system gives back a wait status and not the exit
  // code, so WIFEXITED has to hold before WEXITSTATUS means anything.
  const int raw = std::system(("KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " +
                               ShellQuote(KVYPR_PROGRAM) + " >" + ShellQuote(out.string()) + " 2>" +
                               ShellQuote(err.string()) + " </dev/null")
                                  .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_EQ(ReadFile(err), "This program must be run in a terminal.\n");
  EXPECT_EQ(ReadFile(out), "");
#endif
}

// Splits at line feeds and keeps empty rows, since the test goes by row number. "a\n\nb" gives
// "a", "" and "b"; a line feed at the very end adds no further row.
std::vector<std::string> Rows(const std::string& screen) {
  std::vector<std::string> rows;
  size_t at = 0;
  while (at < screen.size()) {
    size_t end = screen.find('\n', at);
    if (end == std::string::npos) end = screen.size();
    rows.push_back(screen.substr(at, end - at));
    at = end + 1;
  }
  return rows;
}

// From the start through the notice and the DOS Shell title to the shell's prompt.
::testing::AssertionResult OpenDosShell(TmuxSession& s, const std::string& prompt, std::string& screen) {
  for (const auto& [wait_for, keys] : {std::pair<std::string, std::string>{"Press any key to continue.", "a"},
                                       {"Print Spooler", "M-d"}}) {
    if (!s.WaitFor(wait_for, &screen)) return ::testing::AssertionFailure() << screen;
    s.SendKeys({keys});
  }
  if (!s.WaitFor(prompt, &screen)) return ::testing::AssertionFailure() << screen;
  return ::testing::AssertionSuccess();
}

// The shell gets a cleared terminal: the message on row 2, the prompt right below it, none of
// what the terminal showed before; the program's screen comes back after EXIT.
TEST(KvyprEndToEnd, DosShellStartsOnAClearedScreen) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  TmuxSession s("for i in 1 2 3 4 5 6 7 8 9 10; do echo EARLIER; done; SHELL=/bin/sh PS1='PROMPT> ' KVY_ROOT=" +
                ShellQuote((dir.path() / "root").string()) + " " + ShellQuote(KVYPR_PROGRAM) +
                "; echo \"EXIT $?\"");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(OpenDosShell(s, "PROMPT>", screen));
  const std::vector<std::string> rows = Rows(screen);
  ASSERT_GE(rows.size(), 3u) << screen;
  EXPECT_EQ(rows[0], "") << screen;
  EXPECT_EQ(rows[1], std::string(23, ' ') + "Type EXIT to reenter Kelvary III.") << screen;
  EXPECT_EQ(rows[2].rfind("PROMPT>", 0), 0u) << screen;
  EXPECT_EQ(screen.find("EARLIER"), std::string::npos) << screen;

  s.SendKeys({"exit", "Enter"});
  ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
  EXPECT_EQ(screen.find("PROMPT>"), std::string::npos) << screen;
#endif
}

// The shell has the terminal on its standard descriptors alone: the copy the program draws its
// screen through stays behind, however many frames went through it before.
TEST(KvyprEndToEnd, DosShellHoldsNoOtherCopyOfTheTerminal) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  TmuxSession s("SHELL=/bin/sh PS1='PROMPT> ' KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " +
                ShellQuote(KVYPR_PROGRAM));
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(OpenDosShell(s, "PROMPT>", screen));
  // The answer's first word is made by the shell, so that the typed line cannot be taken for it.
  s.SendLiteral("echo \"TTYS$((0)):$(for n in 3 4 5 6 7 8 9; do [ -t $n ] && printf '%s ' $n; done)END\"\r");
  ASSERT_TRUE(s.WaitFor("TTYS0:", &screen)) << screen;
  EXPECT_NE(screen.find("TTYS0:END"), std::string::npos) << screen;
#endif
}

// The word the screen names ends the DOS shell in any case, in the shells the suite prepares,
// after the user's own start-up file has run; nothing of the preparation stays behind.
TEST(KvyprEndToEnd, ExitInAnyCaseLeavesTheDosShell) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  namespace fs = std::filesystem;
  const struct Case {
    const char* shell;
    const char* word;
    bool zdotdir;  // zsh's files in a folder of the user's own choice rather than the home folder
  } cases[] = {{"/bin/sh", "EXIT", false}, {"/bin/sh", "Exit", false}, {"bash", "EXIT", false},
               {"bash", "eXiT", false},    {"zsh", "EXIT", false},     {"zsh", "exIT", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shell) + " " + c.word);
    std::string shell = c.shell;
    if (shell[0] != '/') {
      if (std::system(("command -v " + shell + " >/dev/null 2>&1").c_str()) != 0) continue;
      shell = "$(command -v " + shell + ")";
    }
    pc::testing::TempDir dir;
    const fs::path home = dir.path() / "home", tmp = dir.path() / "tmp";
    fs::create_directories(home);
    fs::create_directories(tmp);
    // The user's own start-up files: bash's and zsh's in the home folder (zsh's in ZDOTDIR if
    // set), a POSIX shell's named by ENV.
    const fs::path zdot = home / "zsh";
    fs::create_directories(zdot);
    for (const char* rc : {".bashrc", "shrc"}) std::ofstream(home / rc) << "PS1='USER-RC> '\n";
    std::ofstream(c.zdotdir ? zdot / ".zshrc" : home / ".zshrc") << "PS1='USER-RC> '\n";
    const std::string zdotdir = c.zdotdir ? " ZDOTDIR=" + ShellQuote(zdot.string()) : "";
    TmuxSession s("HOME=" + ShellQuote(home.string()) + zdotdir + " ENV=" + ShellQuote((home / "shrc").string()) +
                  " TMPDIR=" + ShellQuote(tmp.string()) + " SHELL=" + shell +
                  " KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " + ShellQuote(KVYPR_PROGRAM));
    ASSERT_TRUE(s.started());
    std::string screen;
    ASSERT_TRUE(OpenDosShell(s, "USER-RC>", screen));
    s.SendKeys({c.word, "Enter"});
    ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
    EXPECT_TRUE(fs::is_empty(tmp));
  }
#endif
}

// Everything for a print at once, as a paste: the file's name, the one-key answer and the
// header, far more keys than the BIOS buffer holds.
TEST(KvyprEndToEnd, APasteLosesNoKeys) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  std::filesystem::create_directories(root / "c");
  std::ofstream(root / "c" / "REPORT.TXT", std::ios::binary) << "First line\r\n";
  TmuxSession s("KVY_ROOT=" + ShellQuote(root.string()) + " " + ShellQuote(KVYPR_PROGRAM));
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Press any key to continue.", &screen)) << screen;
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
  s.SendKeys({"M-p"});
  ASSERT_TRUE(s.WaitFor("What file do you wish to print?", &screen)) << screen;
  // These are 51 keys against the 15 the BIOS buffer holds: 32 for the path and its Enter, y,
  // which is taken without Enter, then 16 for the header and its Enter. The two .. steps lead from
  // c:\kelv310\data back to the root.
  s.SendLiteral("c:\\kelv310\\data\\..\\..\\report.txt\ryQuarterly Report\r");
  const std::filesystem::path sink = root / "printers" / "378.prn";
  // The form feed goes out after the page's text and footer, so the bytes compared below are
  // already in the file.
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return ReadFile(sink).find('\f') != std::string::npos; },
                          &screen))
      << screen << ReadFile(sink);
  // The 34 bytes are 2 + 18 + 2 for the header block and 12 for the line.
  EXPECT_EQ(ReadFile(sink).substr(0, 34), "\r\nQuarterly Report\r\n\r\nFirst line\r\n");
#endif
}

// The DOS shell keeps the machine: a program started from elsewhere on it is refused, one
// started inside the shell runs, and the first goes on after EXIT.
TEST(KvyprEndToEnd, TheDosShellKeepsTheMachineForWhatRunsInIt) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root", err = dir.path() / "err";
  TmuxSession s("SHELL=/bin/sh PS1='PROMPT> ' KVY_ROOT=" + ShellQuote(root.string()) + " " +
                ShellQuote(KVYPR_PROGRAM) + "; echo \"EXIT $?\"");
  ASSERT_TRUE(s.started());
  std::string screen;
  // A kvypr from its notice to its main menu, and from there to DOS.
  auto past_the_notice = [&] {
    if (!s.WaitFor("Press any key to continue.", &screen)) return false;
    s.SendKeys({"a"});
    return s.WaitFor("Print Spooler", &screen);
  };
  auto exit_to_dos = [&](const std::string& then) {
    s.SendKeys({"M-x"});
    if (!s.WaitFor("Exit To DOS", &screen)) return false;
    s.SendKeys({"d"});
    return s.WaitFor(then, &screen);
  };
  ASSERT_TRUE(past_the_notice()) << screen;
  s.SendKeys({"M-d"});
  ASSERT_TRUE(s.WaitFor("PROMPT>", &screen)) << screen;

  const int raw = std::system(("KVY_ROOT=" + ShellQuote(root.string()) + " " + ShellQuote(KVYPR_PROGRAM) +
                               " >/dev/null 2>" + ShellQuote(err.string()) + " </dev/null")
                                  .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(ReadFile(err).find("is in use by another program of Kelvary III"), std::string::npos)
      << ReadFile(err);

  s.SendKeys({ShellQuote(KVYPR_PROGRAM) + "; echo \"INSIDE $?\"", "Enter"});
  ASSERT_TRUE(past_the_notice()) << screen;
  ASSERT_TRUE(exit_to_dos("INSIDE 0")) << screen;

  s.SendKeys({"exit", "Enter"});
  ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
  ASSERT_TRUE(exit_to_dos("EXIT 0")) << screen;
#endif
}

// A DOS shell killed outright gives the terminal back to no one: the program takes it back,
// as a shell does after a job, and goes on.
TEST(KvyprEndToEnd, AKilledDosShellLeavesTheProgramTheTerminal) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const std::filesystem::path pid = dir.path() / "shell.pid";
  TmuxSession s("SHELL=/bin/sh PS1='PROMPT> ' KVY_ROOT=" + ShellQuote((dir.path() / "root").string()) + " " +
                ShellQuote(KVYPR_PROGRAM) + "; echo \"EXIT $?\"");
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(OpenDosShell(s, "PROMPT>", screen));
  s.SendKeys({"echo $$ > " + ShellQuote(pid.string()) + "; echo WRITTEN", "Enter"});
  ASSERT_TRUE(s.WaitFor("WRITTEN", &screen)) << screen;
  ASSERT_EQ(::kill(std::stoi(ReadFile(pid)), SIGKILL), 0);
  ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
  s.SendKeys({"M-x"});
  ASSERT_TRUE(s.WaitFor("Exit To DOS", &screen)) << screen;
  s.SendKeys({"d"});
  ASSERT_TRUE(s.WaitFor("EXIT 0", &screen)) << screen;
#endif
}

}  // namespace
