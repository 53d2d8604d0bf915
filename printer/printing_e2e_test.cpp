// kvypr printing for real in a terminal: a sink that fails mid-print, and the first screen.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/installation.h"
#include "pc/root.h"
#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

namespace fs = std::filesystem;
using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

bool Has(const std::string& screen, const std::string& text) { return screen.find(text) != std::string::npos; }

// The pane's rows as one, for a line longer than the pane is wide.
std::string Joined(std::string screen) {
  std::erase(screen, '\n');
  return screen;
}

// A machine directory whose LPT1 prints as `sink` says, with a text file of many pages on
// drive C.
fs::path MachineWithSink(const pc::testing::TempDir& dir, const std::string& sink, int lines) {
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  std::ofstream(root / "machine.conf") << "printer.378 = " << sink << "\n";
  std::ofstream text(root / "c" / "LONG.TXT", std::ios::binary);
  for (int i = 1; i <= lines; ++i) text << "Line " << i << " of a long file to print\r\n";
  return root;
}

// The pane's command: the program, then a line that says whether the terminal's modes are as
// before and how it ended.
std::string ProgramThenModes(const std::string& before, const fs::path& root) {
  return "before=$(stty -g); " + before + "KVY_ROOT=" + ShellQuote(root.string()) + " " +
         ShellQuote(KVYPR_PROGRAM) +
         "; status=$?; if [ \"$(stty -g)\" = \"$before\" ]; then echo \"RESTORED $status\"; "
         "else echo \"MODES CHANGED $status\"; fi";
}

// From the notice to Print File of LONG.TXT without a header.
void StartPrinting(TmuxSession& s, std::string& screen) {
  ASSERT_TRUE(s.WaitFor("Press any key to continue.", &screen)) << screen;
  s.SendKeys({"a"});
  ASSERT_TRUE(s.WaitFor("Print Spooler", &screen)) << screen;
  s.SendKeys({"M-p"});
  ASSERT_TRUE(s.WaitFor("What file do you wish to print?", &screen)) << screen;
  s.SendKeys({"LONG.TXT", "Enter"});
  ASSERT_TRUE(s.WaitFor("Would you like a page header?", &screen)) << screen;
  s.SendKeys({"n"});
}

// The program a pane's shell runs: the shell wrote its number to `shell_pid`, and it waits
// for the program (to check the modes afterwards) as its only child.
pid_t ProgramOf(const fs::path& shell_pid) {
  const std::string shell = std::to_string(std::atoi(pc::testing::ReadFile(shell_pid).c_str()));
  const std::string children = pc::testing::ReadFile("/proc/" + shell + "/task/" + shell + "/children");
  return std::atoi(children.c_str());
}

TEST(PrintingEndToEnd, ANamedPipeWhoseReaderLeavesGivesTheTerminalBack) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const fs::path pipe = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  const fs::path root = MachineWithSink(dir, "file " + pipe.string(), 6000);
  const fs::path got = dir.path() / "got";
  // The reader takes 100 bytes and goes.
  TmuxSession s(ProgramThenModes("echo SHELL WAS HERE; head -c 100 " + ShellQuote(pipe.string()) +
                                     " > " + ShellQuote(got.string()) + " & ",
                                 root));
  ASSERT_TRUE(s.started());
  std::string screen;
  ASSERT_TRUE(s.WaitFor("Press any key to continue.", &screen)) << screen;
  EXPECT_EQ(s.Format("#{alternate_on} #{mouse_any_flag}"), "1 1\n");
  StartPrinting(s, screen);
  ASSERT_TRUE(s.WaitFor("RESTORED", &screen)) << screen;
  EXPECT_TRUE(Has(screen, "RESTORED 1")) << screen;
  EXPECT_TRUE(Has(screen, "SHELL WAS HERE")) << "the program's screen is gone\n" << screen;
  EXPECT_TRUE(Has(screen, "Device fault\nprinter.378 (file " + pipe.string() + "): Broken pipe"))
      << screen;
  EXPECT_EQ(s.Format("#{alternate_on} #{mouse_any_flag}"), "0 0\n");
  std::string first;
  for (int i = 1; i <= 4; ++i) first += "Line " + std::to_string(i) + " of a long file to print\r\n";
  EXPECT_EQ(pc::testing::ReadFile(got), first.substr(0, 100));
#endif
}

TEST(PrintingEndToEnd, AStuckCommandSinkLeavesTheProgramAnswering) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const fs::path program_pid = dir.path() / "program.pid", sink_pid = dir.path() / "sink.pid";
  // A print command that never reads, and more to print than the printer and the socket hold.
  const fs::path script = dir.path() / "stuck.sh";
  std::ofstream(script) << "echo $$ > " << ShellQuote(sink_pid.string()) << "; exec sleep 100000\n";
  const fs::path root = MachineWithSink(dir, "command sh " + script.string(), 40000);
  TmuxSession s("sh -c " + ShellQuote("echo $$ > " + ShellQuote(program_pid.string()) + "; " +
                                      ProgramThenModes("", root)));
  ASSERT_TRUE(s.started());
  std::string screen;
  StartPrinting(s, screen);
  ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return fs::exists(sink_pid); }, &screen)) << screen;
  // The printer is busy and the BIOS waits; a termination is answered, not swallowed.
  ASSERT_TRUE(s.WaitFor("Printing file.", &screen)) << screen;
  const pid_t program = ProgramOf(program_pid);
  ASSERT_GT(program, 0);
  ::kill(program, SIGTERM);
  EXPECT_TRUE(s.WaitFor("RESTORED 143", &screen)) << screen;
  // The command was given its end of input and left to finish; it was never stopped.
  const pid_t sink = std::stoi(pc::testing::ReadFile(sink_pid));
  EXPECT_EQ(::kill(sink, 0), 0);
  ::kill(sink, SIGKILL);
#endif
}

// A print command has its input, its log and nothing else of the program's: not the terminal,
// which a command still running after the window closed would otherwise hold and could write
// on.
TEST(PrintingEndToEnd, APrintCommandIsGivenNoneOfTheProgramsDescriptors) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  pc::testing::TempDir dir;
  const fs::path fds = dir.path() / "fds";
  const fs::path root = MachineWithSink(dir, "", 50);
  std::ofstream(root / "machine.conf")
      << "printer.378 = command sh -c "
      << pc::ShellWords({"cat > /dev/null; for f in /proc/$$/fd/*; do readlink \"$f\" || :; done > \"$0\"",
                         fds.string()})
      << "\nprinter.378.timeout = 600\n";
  TmuxSession s(ProgramThenModes("", root));
  ASSERT_TRUE(s.started());
  std::string screen;
  StartPrinting(s, screen);
  ASSERT_TRUE(s.WaitUntil([](const std::string& sc) {
    return !Has(sc, "page header") && !Has(sc, "Printing file.") && Has(sc, "Print Spooler");
  }, &screen)) << screen;
  s.SendKeys({"M-x", "d"});
  ASSERT_TRUE(s.WaitFor("RESTORED", &screen)) << screen;
  EXPECT_TRUE(Has(screen, "RESTORED 0")) << screen;
  const std::string open = pc::testing::ReadFile(fds);
  EXPECT_TRUE(Has(open, "printers/378.log")) << open;
  EXPECT_FALSE(Has(open, "/dev/pts/") || Has(open, "/dev/tty")) << open;
#endif
}

// Print File through a command, then Exit To DOS: the bytes the command took, or, for one that
// fails its job, the line that says so once the terminal is back, and a run that did not succeed.
TEST(PrintingEndToEnd, PrintingThroughACommandAndHowItsJobEnded) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  // One page of 50 lines: the lines, 10 empty ones, the footer and the form-feed line.
  std::string page;
  for (int i = 1; i <= 50; ++i) page += "Line " + std::to_string(i) + " of a long file to print\r\n";
  for (int i = 0; i < 10; ++i) page += "\r\n";
  page += std::string(37, ' ') + "* 1 *\r\n\x0c\r\n";
  struct Case {
    const char* what;
    const char* script;
    std::string ends;  // what the pane shows last
  };
  const Case cases[] = {
      {"takes everything", "cat > 'a file with blanks'", "RESTORED 0"},
      {"fails with a message", "echo paper jam >&2; exit 3", "RESTORED 1"},
  };
  for (const Case& c : cases) {
    pc::testing::TempDir dir;
    const fs::path root = MachineWithSink(dir, "", 50);
    const fs::path out = dir.path() / "a file with blanks";
    std::string script = c.script;
    const std::string name = "'a file with blanks'";
    if (size_t at = script.find(name); at != std::string::npos) script.replace(at, name.size(), "'" + out.string() + "'");
    std::ofstream(root / "machine.conf") << "printer.378 = command sh -c \"" << script << "\"\n";
    TmuxSession s(ProgramThenModes("", root));
    ASSERT_TRUE(s.started());
    std::string screen;
    StartPrinting(s, screen);
    // Done printing: the question and the notice are gone, or the program has stopped.
    ASSERT_TRUE(s.WaitUntil([](const std::string& sc) {
      return Has(sc, "RESTORED") || (!Has(sc, "page header") && !Has(sc, "Printing file.") && Has(sc, "Print Spooler"));
    }, &screen)) << c.what << screen;
    if (!Has(screen, "RESTORED")) s.SendKeys({"M-x", "d"});
    ASSERT_TRUE(s.WaitFor("RESTORED", &screen)) << c.what << screen;
    EXPECT_TRUE(Has(screen, c.ends)) << c.what << screen;
    if (c.ends == "RESTORED 0") {
      EXPECT_EQ(pc::testing::ReadFile(out), page) << c.what;
    } else {
      EXPECT_TRUE(Has(Joined(screen), "printer.378 (command sh -c " + pc::ShellWords({script}) + "): ended with exit status 3"))
          << screen;
      EXPECT_TRUE(Has(screen, ": paper jam\n")) << screen;
    }
  }
#endif
}

// A hang-up while a print job is open: the window closed, or the hang-up passed on by a shell
// and sent again as the shell goes. The program ends the job in good order and names how it
// ended; the command, in a process group of its own, is never hung up on.
TEST(PrintingEndToEnd, AJobOpenWhenTheTerminalHangsUpStillPrints) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  for (bool window_closed : {true, false}) {
    pc::testing::TempDir dir;
    const fs::path root = MachineWithSink(dir, "", 50);
    const fs::path out = dir.path() / "out", part = dir.path() / "out.part", go = dir.path() / "go";
    const fs::path shell_pid = dir.path() / "shell.pid";
    // As a spooler does, the job is handed on once its input has ended; the command then waits
    // for the test's word (for a while at most), takes it away and fails, so that a program
    // that ended in good order names it.
    std::ofstream(root / "machine.conf")
        << "printer.378 = command sh -c "
        << pc::ShellWords({"cat > \"$0\" && mv \"$0\" \"$1\"; n=0; until rm \"$2\" 2>/dev/null || [ $n -ge 2000 ]; do sleep 0.01; n=$((n+1)); done; exit 3",
                           part.string(), out.string(), go.string()})
        << "\nprinter.378.timeout = 600\n";
    TmuxSession s("echo $$ > " + ShellQuote(shell_pid.string()) + "; " + ProgramThenModes("", root));
    ASSERT_TRUE(s.started());
    std::string screen;
    StartPrinting(s, screen);
    const std::string tail = "* 1 *\r\n\x0c\r\n";
    ASSERT_TRUE(s.WaitUntil([&](const std::string&) { return pc::testing::ReadFile(part).ends_with(tail); },
                            &screen))
        << screen;
    EXPECT_FALSE(fs::exists(out));
    const pid_t program = ProgramOf(shell_pid);
    ASSERT_GT(program, 0);
    if (window_closed) s.Kill();
    else ::kill(program, SIGHUP);
    const bool handed_on =
        s.WaitUntil([&](const std::string&) { return pc::testing::ReadFile(out).ends_with(tail); });
    // The program waits for the command to finish; a hang-up again meanwhile does not stop it.
    if (!window_closed) ::kill(program, SIGHUP);
    std::ofstream{go};
    EXPECT_TRUE(s.WaitUntil([&](const std::string&) { return !fs::exists(go); })) << window_closed;
    ASSERT_TRUE(handed_on) << window_closed << " " << pc::testing::ReadFile(out).size();
    EXPECT_TRUE(pc::testing::ReadFile(out).starts_with("Line 1 of a long file to print\r\n"));
    if (!window_closed) {
      ASSERT_TRUE(s.WaitFor("RESTORED", &screen)) << screen;
      EXPECT_TRUE(Has(Joined(screen), "): ended with exit status 3")) << screen;
      EXPECT_TRUE(Has(screen, "RESTORED 129")) << screen;
    }
  }
#endif
}

// Everything the program sends to a terminal of this type up to a quiet moment after its
// notice is complete.
std::string FirstScreen(const char* term, const fs::path& root) {
  int master = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) return "";
  if (pid == 0) {
    setenv("TERM", term, 1);
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("KVY_ROOT", root.c_str(), 1);
    execl(KVYPR_PROGRAM, KVYPR_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  std::string out;
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  bool complete = false;
  while (std::chrono::steady_clock::now() < limit) {
    pollfd p{master, POLLIN, 0};
    // Once the notice is there, a fifth of a second without output ends the screen.
    if (::poll(&p, 1, complete ? 200 : 100) <= 0) {
      if (complete) break;
      continue;
    }
    char buf[4096];
    ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) break;
    out.append(buf, size_t(n));
    complete = Has(out, "Press any key to continue.");
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(master);
  return out;
}

TEST(PrintingEndToEnd, TheFirstScreenIsDrawnOnce) {
#ifndef KVYPR_PROGRAM
  GTEST_SKIP() << "kvypr is built only with the terminal front end";
#else
  for (const char* term : {"screen-256color", "xterm-256color"}) {
    pc::testing::TempDir dir;
    const fs::path root = dir.path() / "root";
    pc::PrepareRoot(root, kvy::SuiteInstallation());
    const std::string out = FirstScreen(term, root);
    ASSERT_TRUE(Has(out, "Press any key to continue.")) << term;
    // The notice's screen is some 2,500 bytes where the terminal cannot erase in colour; a
    // screen of blanks sent before it would add 2,000 and more.
    EXPECT_LT(out.size(), 3500u) << term;
    size_t blanks = 0;
    for (size_t at = out.find(std::string(80, ' ')); at != std::string::npos;
         at = out.find(std::string(80, ' '), at + 80))
      ++blanks;
    EXPECT_LE(blanks, 20u) << term;
  }
#endif
}

}  // namespace
