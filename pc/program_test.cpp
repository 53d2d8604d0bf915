#include "pc/program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/spooler.h"
#include "pc/root.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"
#include "pc/testing/installation.h"

namespace pc {
namespace {

namespace fs = std::filesystem;
using testing::RunResult;
using testing::TempDir;
using testing::TestMachine;

// One start as the hook saw it; args holds what followed the program's name, not the name itself.
struct Start {
  fs::path program;
  std::vector<std::string> args;
};

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() : root_(tmp_.path() / "root") {
    PrepareRoot(root_, testing::TestInstallation());
    t_ = std::make_unique<TestMachine>(MachineConfig{}, root_);
    t_->machine().dos().search_path = testing::TestInstallation().search_path;
    // Programs of the test's own: entries naming executables that surely exist.
    tool_ = fs::canonical("/proc/self/exe");
    Entry("KELV310/TOOL.EXE", tool_);
    Entry("KELV310/OTHER.COM", "/bin/true");
    t_->machine().dos().set_start_hook([this](const fs::path& p, const std::vector<std::string>& a) {
      starts_.push_back({p, a});
      return 0;
    });
  }

  // The stream is a temporary, so the entry is flushed and closed when the statement ends and can
  // be read at once. An existing entry is overwritten.
  void Entry(const std::string& rel, const fs::path& host) {
    std::ofstream(root_ / "c" / rel, std::ios::binary) << ProgramEntryText(host);
  }

  TempDir tmp_;
  fs::path root_;
  fs::path tool_;
  std::unique_ptr<TestMachine> t_;
  std::vector<Start> starts_;
};

TEST_F(ProgramTest, ReplacingStartAddsExeAndNamesTheHostProgram) {
  RunResult r = t_->Run([] { RunInPlace("C:\\kelv310\\tool"); });
  ASSERT_EQ(r.how, RunResult::How::Replaced);
  // Only the extension is added, in upper case; the rest stays as typed, hence the mixed case.
  EXPECT_EQ(r.dos_path, "C:\\kelv310\\tool.EXE");
  EXPECT_EQ(fs::path(r.host_path), tool_);
  r = t_->Run([] { RunInPlace("C:\\KELV310\\OTHER.COM"); });
  EXPECT_EQ(r.host_path, "/bin/true");
}

// A name without a file and a file that is no usable entry give the same message. TEXT lacks the
// mark, GONE names nothing that exists, NOTEXEC a file without execute permission and RELATIVE a
// path that is not absolute, so ReadProgramEntry turns these four down.
TEST_F(ProgramTest, ReplacingStartOfAnythingButAnEntryIsFileNotFound) {
  std::ofstream(root_ / "c" / "KELV310" / "TEXT.EXE") << "just some text\r\n";
  Entry("KELV310/GONE.EXE", root_ / "no-such-program");
  Entry("KELV310/NOTEXEC.EXE", root_ / "machine.conf");
  Entry("KELV310/RELATIVE.EXE", "bin/true");
  for (const char* p : {"C:\\KELV310\\KVY10", "C:\\KELV310\\TEXT", "C:\\KELV310\\GONE",
                        "C:\\KELV310\\NOTEXEC", "C:\\KELV310\\RELATIVE", "C:\\NODIR\\TOOL",
                        "C:\\..\\..\\bin\\true", "/bin/true"}) {
    RunResult r = t_->Run([&] { RunInPlace(p); });
    EXPECT_EQ(r.how, RunResult::How::Error) << p;
    EXPECT_EQ(r.message, "File not found") << p;
  }
}

TEST_F(ProgramTest, FreshInstallationEntriesNameTheSetsPrograms) {
  fs::path bin = fs::canonical("/proc/self/exe").parent_path();
  for (const std::string& lower : testing::TestInstallation().programs) {
    std::string name = lower;
    for (char& c : name) c = char(std::toupper(uint8_t(c)));
    std::ifstream in(root_ / "c" / "KELV310" / (name + ".EXE"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text, ProgramEntryText(bin / lower)) << name;
  }
}

TEST_F(ProgramTest, CommandInterpreterSearchesCurrentDirectoryThenPath) {
  // Nothing called TOOL is in the current directory yet, so this one is found through the search
  // path.
  t_->Run([] { Shell("tool 03-14-1991"); });
  ASSERT_EQ(starts_.size(), 1u);
  EXPECT_EQ(starts_[0].program, tool_);
  EXPECT_EQ(starts_[0].args, (std::vector<std::string>{"03-14-1991"}));
  // A program of the same name in the current directory comes first.
  Entry("TOOL.COM", "/bin/true");
  t_->Run([] { Shell("TOOL"); });
  EXPECT_EQ(starts_.back().program, "/bin/true");
  // A name with a drive or a backslash is looked up just as written, so the new TOOL.COM does not
  // get in the way. Runs of blanks and tabs leave no empty arguments.
  t_->Run([] { Shell("C:\\KELV310\\TOOL.EXE /X  a\tb"); });
  EXPECT_EQ(starts_.back().program, tool_);
  EXPECT_EQ(starts_.back().args, (std::vector<std::string>{"/X", "a", "b"}));
}

TEST_F(ProgramTest, HostileCommandLinesNeverReachAHostShell) {
  // The name ends at a blank or a slash, so "tool;" keeps its semicolon and is refused, while in
  // "tool && reboot" the rest is plain arguments. "/bin/sh" has an empty name but one argument,
  // which makes it a bad command and not the empty line that opens a shell. The NUL case needs its
  // length of 7, or the string would end at "tool".
  struct Case {
    std::string line;
    bool starts;
    std::vector<std::string> args;
  } cases[] = {
      {"tool; rm -rf /", false, {}},
      {"tool && reboot", true, {"&&", "reboot"}},
      {"tool $(reboot) `id` | x > y", true, {"$(reboot)", "`id`", "|", "x", ">", "y"}},
      {"$(reboot)", false, {}},
      {"`id`", false, {}},
      {"/bin/sh", false, {}},
      {"../../bin/sh", false, {}},
      {"C:\\..\\..\\..\\bin\\sh", false, {}},
      {"sh -c 'rm -rf /'", false, {}},
      {"TO*L", false, {}},
      {"TOOL.BAT", false, {}},
      {"KVY10", false, {}},
      {"tool\r\nrm -rf /", true, {}},
      {std::string("tool\0rm", 7), true, {}},
      {"averyveryverylongprogramname", false, {}},
  };
  for (const auto& c : cases) {
    // Starts and screen text of the case before would otherwise count for this one; the message is
    // looked for in row 1.
    starts_.clear();
    Cls();
    RunResult r = t_->Run([&] { Shell(c.line); });
    // A refused line is no runtime error: Shell writes its message and returns.
    EXPECT_EQ(r.how, RunResult::How::Returned) << c.line;
    if (c.starts) {
      ASSERT_EQ(starts_.size(), 1u) << c.line;
      EXPECT_EQ(starts_[0].program, tool_) << c.line;
      EXPECT_EQ(starts_[0].args, c.args) << c.line;
    } else {
      EXPECT_TRUE(starts_.empty()) << c.line;
      EXPECT_EQ(t_->Row(1).substr(0, 24), "Bad command or file name") << c.line;
    }
  }
}

// Sets an environment variable for a test and puts it back afterwards.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedVariable() {
    if (old_) ::setenv(name_, old_->c_str(), 1);
    else ::unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST_F(ProgramTest, EmptyLineRunsTheUsersShell) {
  // No usable SHELL: the system's shell.
  for (const char* shell : {static_cast<const char*>(nullptr), "", "/no/such/shell"}) {
    ScopedVariable use("SHELL", shell);
    for (const char* line : {"", "   ", "\r"}) {
      starts_.clear();
      t_->Run([&] { Shell(line); });
      ASSERT_EQ(starts_.size(), 1u);
      EXPECT_EQ(starts_[0].program, "/bin/sh");
    }
  }
}

// The shell reads a start-up file of ours that runs the user's own and then adds the word the
// screen names, in any case; it lives in a directory of the user's alone while the shell runs.
TEST_F(ProgramTest, TheUsersShellTakesExitInAnyCase) {
  struct Seen {
    std::vector<std::string> args;
    std::string env, user_env, text;
    fs::perms dir_perms = fs::perms::none;
    fs::path dir;
  };
  const fs::path user_env = tmp_.path() / "shrc";
  ScopedVariable env("ENV", user_env.c_str());
  const struct Case {
    const char* shell;
    bool rcfile;         // bash: named on the command line; a POSIX shell: by ENV
    const char* runs;    // what runs the user's own file first
  } cases[] = {
      {"/bin/sh", false, ". \"$KVY_SHELL_ENV\""},
      {"/bin/bash", true, ". ~/.bashrc"},
  };
  for (const Case& c : cases) {
    if (::access(c.shell, X_OK) != 0) continue;
    ScopedVariable shell("SHELL", c.shell);
    Seen seen;
    t_->machine().dos().set_start_hook([&](const fs::path& p, const std::vector<std::string>& a) {
      EXPECT_EQ(p, c.shell);
      seen.args = a;
      if (const char* e = std::getenv("ENV")) seen.env = e;
      if (const char* e = std::getenv("KVY_SHELL_ENV")) seen.user_env = e;
      const fs::path file = c.rcfile ? (a.size() == 2 ? fs::path(a[1]) : fs::path()) : fs::path(seen.env);
      seen.text = testing::ReadFile(file);
      seen.dir = file.parent_path();
      seen.dir_perms = fs::status(seen.dir).permissions();
      return 0;
    });
    EXPECT_EQ(t_->Run([] { Shell(""); }).how, RunResult::How::Returned) << c.shell;
    if (c.rcfile) {
      ASSERT_EQ(seen.args.size(), 2u) << c.shell;
      EXPECT_EQ(seen.args[0], "--rcfile") << c.shell;
      EXPECT_EQ(seen.env, user_env.string()) << c.shell;
    } else {
      EXPECT_TRUE(seen.args.empty()) << c.shell;
      EXPECT_EQ(seen.user_env, user_env.string()) << c.shell;
    }
    EXPECT_EQ(seen.dir_perms, fs::perms::owner_all) << c.shell;
    const size_t own = seen.text.find(c.runs), word = seen.text.find("EXIT() { exit \"$@\"; }");
    EXPECT_NE(own, std::string::npos) << seen.text;
    EXPECT_NE(word, std::string::npos) << seen.text;
    EXPECT_LT(own, word) << seen.text;
    EXPECT_NE(seen.text.find("eXiT()"), std::string::npos) << seen.text;
    EXPECT_FALSE(fs::exists(seen.dir)) << c.shell << ": the directory goes with the shell";
    EXPECT_STREQ(std::getenv("ENV"), user_env.c_str()) << c.shell;
    EXPECT_EQ(std::getenv("KVY_SHELL_ENV"), nullptr) << c.shell;
  }
}

// A Korn shell runs ~/.kshrc (or ~/.mkshrc) when ENV is not set; the start-up file that brings
// the word EXIT must not take that from it. Other POSIX shells run nothing then.
TEST_F(ProgramTest, AKornShellStillRunsItsOwnStartUpFileWhenEnvIsNotSet) {
  ScopedVariable env("ENV", nullptr);
  ScopedVariable home("HOME", tmp_.path().c_str());
  std::ofstream(tmp_.path() / ".kshrc") << "echo kshrc >> \"$HOME/ran\"\n";
  std::ofstream(tmp_.path() / ".mkshrc") << "echo mkshrc >> \"$HOME/ran\"\n";
  const struct {
    const char* name;
    const char* ran;
  } cases[] = {{"ksh", "kshrc\n"}, {"mksh", "mkshrc\n"}, {"dash", ""}};
  for (const auto& c : cases) {
    const fs::path shell = tmp_.path() / c.name;
    fs::copy_file("/bin/sh", shell, fs::copy_options::overwrite_existing);
    fs::remove(tmp_.path() / "ran");
    ScopedVariable use("SHELL", shell.c_str());
    int status = -1;
    t_->machine().dos().set_start_hook([&](const fs::path&, const std::vector<std::string>&) {
      // What the shell does with ENV at start, done by sh itself.
      status = std::system("/bin/sh -c '. \"$ENV\"'");
      return 0;
    });
    EXPECT_EQ(t_->Run([] { Shell(""); }).how, RunResult::How::Returned) << c.name;
    EXPECT_EQ(status, 0) << c.name;
    EXPECT_EQ(testing::ReadFile(tmp_.path() / "ran"), c.ran) << c.name;
  }
}

// dash as the DOS shell, run as an interactive shell runs its start-up: its status after
// "EXIT 7", 127 when the word is not known.
int ExitStatusUnderDash(const fs::path& dir) {
  const std::string command =
      "cd '" + dir.string() + "' && /bin/dash -i -c 'EXIT 7' </dev/null >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// EXIT works whatever TMPDIR is: one that cannot hold our start-up file, or whose name sh would
// expand, gives way to the machine's state folder, and nothing in its name runs.
TEST_F(ProgramTest, TheShellsStartUpFileIsFoundWhateverTmpdirIs) {
  if (::access("/bin/dash", X_OK) != 0) GTEST_SKIP() << "no /bin/dash";
  ScopedVariable shell("SHELL", "/bin/dash");
  ScopedVariable env("ENV", nullptr);
  const fs::path read_only = tmp_.path() / "read-only", expanded = tmp_.path() / "$(touch kvy-ran)";
  fs::create_directories(read_only);
  fs::create_directories(expanded);
  fs::permissions(read_only, fs::perms::owner_read | fs::perms::owner_exec);
  std::string too_long;
  while (too_long.size() <= PATH_MAX) too_long += "/" + std::string(200, 'a');
  const struct {
    const char* what;
    std::string tmpdir;
  } cases[] = {
      {"missing", (tmp_.path() / "missing").string()},
      {"read-only", read_only.string()},
      {"too long", too_long},
      {"expanded", expanded.string()},
  };
  for (const auto& c : cases) {
    // Nothing is read-only to root, unless it lays down its override.
    std::optional<testing::WithoutRootOverride> as_a_user;
    if (c.tmpdir == read_only.string()) {
      as_a_user.emplace();
      if (!as_a_user->works()) continue;
    }
    ScopedVariable tmpdir("TMPDIR", c.tmpdir.c_str());
    int status = -1;
    fs::path place;
    t_->machine().dos().set_start_hook([&](const fs::path&, const std::vector<std::string>&) {
      if (const char* e = std::getenv("ENV")) place = fs::path(e).parent_path().parent_path();
      status = ExitStatusUnderDash(tmp_.path());
      return 0;
    });
    EXPECT_EQ(t_->Run([] { Shell(""); }).how, RunResult::How::Returned) << c.what;
    EXPECT_EQ(status, 7) << c.what;
    EXPECT_EQ(place, root_ / "state") << c.what;
    EXPECT_FALSE(fs::exists(tmp_.path() / "kvy-ran")) << c.what << ": TMPDIR's name ran";
  }
  fs::permissions(read_only, fs::perms::owner_all);

  // The user's own ENV is expanded as sh expands it, and runs before EXIT is defined.
  ScopedVariable home("HOME", tmp_.path().c_str());
  ScopedVariable users("ENV", "$HOME/.shrc");
  std::ofstream(tmp_.path() / ".shrc") << "echo ran > \"$HOME/shrc-ran\"\n";
  int status = -1;
  t_->machine().dos().set_start_hook([&](const fs::path&, const std::vector<std::string>&) {
    status = ExitStatusUnderDash(tmp_.path());
    return 0;
  });
  EXPECT_EQ(t_->Run([] { Shell(""); }).how, RunResult::How::Returned);
  EXPECT_EQ(status, 7);
  EXPECT_EQ(testing::ReadFile(tmp_.path() / "shrc-ran"), "ran\n");
  EXPECT_STREQ(std::getenv("ENV"), "$HOME/.shrc");
}

// The DOS shell ends when its program is killed. The folder of its start-up file, left behind
// then, goes at a later start: our own files in our own folders of programs that have ended,
// nothing else there and nothing a link leads to.
TEST_F(ProgramTest, TheShellEndsWithItsProgramAndWhatItLeftIsSweptLater) {
  const fs::path bin = tmp_.path() / "bin", base = tmp_.path() / "tmp", outside = tmp_.path() / "outside";
  for (const fs::path& dir : {bin, base, outside}) fs::create_directories(dir);
  // A shell that says where its start-up file is and waits on its input.
  std::ofstream(bin / "sh") << "#!/bin/sh\necho \"$ENV\"\nread line\n";
  fs::permissions(bin / "sh", fs::perms::owner_all);
  ScopedVariable shell("SHELL", (bin / "sh").c_str());
  ScopedVariable tmpdir("TMPDIR", base.c_str());
  int input[2], said[2];
  ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(said, O_CLOEXEC), 0);
  const pid_t program = ::fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    ::dup2(input[0], 0);
    ::dup2(said[1], 1);
    t_->machine().dos().set_start_hook(nullptr);
    t_->Run([] { Shell(""); });
    ::_exit(0);
  }
  ::close(input[0]);
  ::close(said[1]);
  std::string env;
  char c = 0;
  while (::read(said[0], &c, 1) == 1 && c != '\n') env += c;
  const fs::path left = fs::path(env).parent_path();
  ASSERT_EQ(left.parent_path(), base) << env;
  ::kill(program, SIGKILL);
  int status = 0;
  ::waitpid(program, &status, 0);
  // The shell's end closes the last writer of `said`; the bound only keeps a failure short.
  pollfd p{said[0], POLLIN, 0};
  EXPECT_TRUE(::poll(&p, 1, 10000) == 1 && ::read(said[0], &c, 1) == 0) << "the shell outlived its program";
  ::close(input[1]);  // a shell that outlived it ends now
  ::close(said[0]);
  ASSERT_TRUE(fs::exists(left / "env.sh"));

  // Beside it: one of a program still running, one with a file of someone else's, and a link.
  const std::string ended = "kvy-shell-" + std::to_string(program) + "-";
  const fs::path running = base / ("kvy-shell-" + std::to_string(::getpid()) + "-aaaaaa");
  const fs::path shared = base / (ended + "bbbbbb"), link = base / (ended + "cccccc");
  for (const fs::path& dir : {running, shared}) {
    fs::create_directories(dir);
    std::ofstream(dir / "env.sh") << "ours\n";
  }
  std::ofstream(shared / "notes") << "not ours\n";
  std::ofstream(outside / ".bashrc") << "not ours\n";
  fs::create_directory_symlink(outside, link);
  t_->Run([] { Shell(""); });
  EXPECT_FALSE(fs::exists(left)) << "the killed program's folder is still there";
  EXPECT_TRUE(fs::exists(running / "env.sh"));
  EXPECT_FALSE(fs::exists(shared / "env.sh"));
  EXPECT_EQ(testing::ReadFile(shared / "notes"), "not ours\n");
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(testing::ReadFile(outside / ".bashrc"), "not ours\n");
}

TEST_F(ProgramTest, RealStartRunsTheProgramAndComesBack) {
  // Without a hook RunHost really forks and executes /bin/true.
  t_->machine().dos().set_start_hook(nullptr);
  RunResult r = t_->Run([] { Shell("OTHER"); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  // A refused command returns too; the blank row shows that no message was written.
  EXPECT_EQ(t_->Row(1).substr(0, 3), "   ");
}

// What this program printed is on the sink before a program started from it prints there too.
TEST_F(ProgramTest, WhatWasPrintedIsOnTheSinkBeforeAnotherProgramStarts) {
  // Filled inside the hook, at the moment the child would start. A look at the file after Shell
  // returns could not tell when the bytes arrived.
  std::string seen;
  t_->machine().dos().set_start_hook([&](const fs::path&, const std::vector<std::string>&) {
    seen = testing::ReadFile(root_ / "printers" / "378.prn");
    return 0;
  });
  t_->Run([] {
    size_t taken = 0;
    CurrentMachine().printers().BiosPrint(0, "first program", taken);
    Shell("tool");
  });
  EXPECT_EQ(seen, "first program");
}

// A program started through the command interpreter may be another program of the suite on
// this machine: it gets the machine for that time, and what it changed is read back after.
TEST_F(ProgramTest, AProgramStartedMeanwhileHasTheMachine) {
  auto lock = MachineLock::Take(root_);
  t_->machine().set_lock(lock.get());
  Machine& mine = t_->machine();
  bool had_it = false;
  mine.dos().set_start_hook([&](const fs::path&, const std::vector<std::string>&) {
    auto other_lock = MachineLock::Take(root_);
    had_it = true;
    TestMachine other({}, root_);
    InterruptRegistersEx r;
    FarPtr name = other.machine().StoreBytes("C:\\KVY.CFG");
    FarPtr packet = other.machine().StoreBytes(
        {'\0', char(name.off & 0xFF), char(name.off >> 8), char(name.seg & 0xFF), char(name.seg >> 8)});
    r.ax = 0x0104;
    CallInterruptX(0x2F, r, r);  // frozen, so it stays queued
    r.ax = 0x0101, r.ds = packet.seg, r.dx = packet.off;
    CallInterruptX(0x2F, r, r);
    PokeWord(0x40, 0x08, 0x278);
    return 0;
  });
  RunResult r = t_->Run([] { Shell("tool"); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  EXPECT_TRUE(had_it);
  EXPECT_THROW(MachineLock::Take(root_), MachineBusy) << "this program has the machine still";
  ASSERT_EQ(mine.spooler().queue().size(), 1u);
  EXPECT_EQ(mine.spooler().queue()[0].name, "C:\\KVY.CFG");
  EXPECT_EQ(PeekWord(0x40, 0x08), 0x278);

  // A program that keeps the machine (one left running in the background) ends this one.
  std::unique_ptr<MachineLock> kept;
  mine.dos().set_start_hook([&](const fs::path&, const std::vector<std::string>&) {
    kept = MachineLock::Take(root_);
    return 0;
  });
  r = t_->Run([] { Shell("tool"); });
  EXPECT_EQ(r.how, RunResult::How::Error);
  EXPECT_EQ(r.message, MachineLock::BusyMessage(root_));
  mine.set_lock(nullptr);
}

// The shell keeps the machine while it runs: a program of the suite started in it takes the
// machine over and hands it back when it ends; one that has no part in that shell is refused.
TEST_F(ProgramTest, TheShellKeepsTheMachineAndLendsItOnlyToAProgramStartedInIt) {
  const fs::path park = tool_.parent_path() / "park";
  if (!fs::exists(park)) GTEST_SKIP() << "park is not built beside the tests";
  auto lock = MachineLock::Take(root_);
  t_->machine().set_lock(lock.get());
  t_->machine().dos().set_start_hook(nullptr);
  Entry("KELV310/SH.COM", "/bin/sh");
  ::setenv("KVY_TEST_PARK", park.c_str(), 1);
  std::ofstream(root_ / "c" / "INNER.SH")
      << "\"$KVY_TEST_PARK\" </dev/null >/dev/null 2>inside.err; echo \"inside $?\" >said\n"
         "env -u KVY_MACHINE_LEND \"$KVY_TEST_PARK\" </dev/null >/dev/null 2>outside.err\n"
         "echo \"elsewhere $?\" >>said\n";
  RunResult r = t_->Run([] { Shell("SH INNER.SH"); });
  ::unsetenv("KVY_TEST_PARK");
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  EXPECT_EQ(testing::ReadFile(root_ / "c" / "said"), "inside 0\nelsewhere 1\n")
      << testing::ReadFile(root_ / "c" / "inside.err");
  EXPECT_EQ(testing::ReadFile(root_ / "c" / "outside.err"),
            MachineLock::BusyMessage(root_, "Kelvary III") + "\n");  // park's set
  EXPECT_THROW(MachineLock::Take(root_), MachineBusy) << "this program has the machine still";
  for (const auto& e : fs::directory_iterator(root_))
    EXPECT_NE(e.path().filename().string().rfind(".lend", 0), 0u) << "left behind: " << e.path();
  t_->machine().set_lock(nullptr);
}

// A line that is refused still fills program and args. Shell needs that to tell an empty line from
// a bad one: "/X" gives no program but one argument.
TEST(CommandLine, ParsesProgramAndArguments) {
  struct Case {
    const char* line;
    bool ok;
    const char* program;
    std::vector<std::string> args;
  } cases[] = {
      {"kvyap 03-14-1991", true, "kvyap", {"03-14-1991"}},
      {"  KVYLS  ", true, "KVYLS", {}},
      {"KVYLS/X", true, "KVYLS", {"/X"}},
      {"C:\\KELV310\\KVYAP.EXE a", true, "C:\\KELV310\\KVYAP.EXE", {"a"}},
      {"", false, "", {}},
      {"/X", false, "", {"/X"}},
      {"a;b", false, "a;b", {}},
      {"x\x01y", false, "x\x01y", {}},
  };
  for (const auto& c : cases) {
    CommandLine cl;
    EXPECT_EQ(ParseCommandLine(c.line, cl), c.ok) << c.line;
    EXPECT_EQ(cl.program, c.program) << c.line;
    EXPECT_EQ(cl.args, c.args) << c.line;
  }
}

}  // namespace
}  // namespace pc
