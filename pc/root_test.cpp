#include "pc/root.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "pc/config.h"
#include "pc/errors.h"
#include "pc/program.h"
#include "pc/testing/harness.h"
#include "pc/testing/installation.h"

namespace pc {
namespace {

namespace fs = std::filesystem;

using testing::ReadFile;

TEST(MachineRoot, FreshInstallationOnFirstStartOnly) {
  testing::TempDir d;
  fs::path root = d.path() / "deep" / "kelvary";
  const Installation& set = testing::TestInstallation();
  PrepareRoot(root, set);
  EXPECT_EQ(ReadFile(root / "c" / "KVY.CFG"), "C\r\n");
  EXPECT_TRUE(fs::is_directory(root / "c" / "KELV310" / "DATA"));
  for (const auto& [place, bytes] : set.files) EXPECT_EQ(ReadFile(root / "c" / place), bytes) << place;
  // The machine.conf it writes reads as the defaults.
  MachineConfig c = LoadMachineConfig(root / "machine.conf");
  EXPECT_EQ(c.drives, (std::map<char, std::string>{{'C', "c"}}));
  // Nothing is left beside it, and a second start changes nothing.
  EXPECT_EQ(std::distance(fs::directory_iterator(root.parent_path()), fs::directory_iterator()), 1);
  std::ofstream(root / "c" / "KVY.CFG", std::ios::trunc) << "D\r\n";
  PrepareRoot(root, set);
  EXPECT_EQ(ReadFile(root / "c" / "KVY.CFG"), "D\r\n");

  std::ofstream(d.path() / "file") << "x";
  EXPECT_THROW(PrepareRoot(d.path() / "file", set), ConfigError);
}

// A machine made by a program that carries no program set (park) gets the set from the next
// program that does; what drive C holds already stays, and a set once there is not put back
// piece by piece.
TEST(MachineRoot, AMachineMadeWithoutTheSetGetsItFromTheNextProgram) {
  testing::TempDir d;
  fs::path root = d.path() / "kelvary";
  PrepareRoot(root, Installation{});
  EXPECT_TRUE(fs::is_directory(root / "c"));
  EXPECT_FALSE(fs::exists(root / "c" / "KELV310"));
  std::ofstream(root / "c" / "KVY.CFG") << "D\r\n";
  const Installation& set = testing::TestInstallation();
  PrepareRoot(root, set);
  EXPECT_EQ(ReadFile(root / "c" / "KVY.CFG"), "D\r\n");
  EXPECT_EQ(ReadFile(root / "c" / "KELV310" / "BOX.TBL"), "frames\r\n");
  EXPECT_TRUE(fs::is_directory(root / "c" / "KELV310" / "DATA"));
  EXPECT_TRUE(ReadProgramEntry(root / "c" / "KELV310" / "PARK.EXE").has_value());
  fs::remove(root / "c" / "KELV310" / "BOX.TBL");
  PrepareRoot(root, set);
  EXPECT_FALSE(fs::exists(root / "c" / "KELV310" / "BOX.TBL"));
}

// Every start points the entries of the set's programs at the copy of the set that started,
// where it has the program; an entry that already names it is not written again.
TEST(MachineRoot, EntriesNameTheProgramsOfTheCopyThatStarted) {
  testing::TempDir d;
  const fs::path first = d.path() / "build" / "bin", second = d.path() / "prefix" / "bin";
  auto program = [](const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "#!/bin/sh\n";
    fs::permissions(p, fs::perms::owner_all);
  };
  program(first / "park");
  program(first / "kvypa");
  program(second / "park");
  const fs::path root = d.path() / "kelvary", inst = root / "c" / "KELV310";
  PrepareRoot(root, testing::TestInstallation(), first);
  EXPECT_EQ(ReadProgramEntry(inst / "PARK.EXE"), first / "park");
  EXPECT_EQ(ReadProgramEntry(inst / "KVYPA.EXE"), first / "kvypa");
  const auto files = std::distance(fs::directory_iterator(inst), fs::directory_iterator());
  auto inode = [](const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_ino;
  };
  const auto kvypa = inode(inst / "KVYPA.EXE");

  PointEntriesHere(root, testing::TestInstallation(), second);
  EXPECT_EQ(ReadProgramEntry(inst / "PARK.EXE"), second / "park");
  EXPECT_EQ(ReadProgramEntry(inst / "KVYPA.EXE"), first / "kvypa") << "the second copy has none";
  EXPECT_EQ(inode(inst / "KVYPA.EXE"), kvypa) << "an entry that names the program stays as it is";
  PointEntriesHere(root, testing::TestInstallation(), first);
  EXPECT_EQ(ReadProgramEntry(inst / "PARK.EXE"), first / "park");
  EXPECT_EQ(std::distance(fs::directory_iterator(inst), fs::directory_iterator()), files)
      << "nothing is left beside the entries";
}

TEST(MachineLock, OneProgramPerMachineDirectory) {
  testing::TempDir d;
  auto first = MachineLock::Take(d.path());
  try {
    MachineLock::Take(d.path());
    ADD_FAILURE() << "a second lock on one machine";
  } catch (const MachineBusy& e) {
    EXPECT_EQ(std::string(e.what()), MachineLock::BusyMessage(d.path()));
    EXPECT_NE(std::string(e.what()).find(d.path().string()), std::string::npos);
    EXPECT_NE(std::string(e.what()).find("KVY_ROOT"), std::string::npos);
  }
  // Another machine directory is another machine.
  testing::TempDir other;
  EXPECT_NO_THROW(MachineLock::Take(other.path()));
}

// While the holder runs another program on its terminal it keeps the machine and lends it:
// one program started there takes it over, through the descriptor it inherited; a variable
// alone, a second program and anything after the lend ended are refused.
TEST(MachineLock, LentOnlyToOneProgramStartedOnTheHoldersTerminal) {
  testing::TempDir d;
  auto holder = MachineLock::Take(d.path());
  const std::string lend = holder->Lend();
  ASSERT_FALSE(lend.empty());
  const std::string pid = lend.substr(lend.find(':'));
  testing::TempDir elsewhere;
  const int other = ::open((elsewhere.path() / "other").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(other, 0);
  auto take = [&](const char* variable) {
    if (variable) ::setenv(MachineLock::kLendVariable, variable, 1);
    try {
      auto lock = MachineLock::Take(d.path());
      EXPECT_EQ(std::getenv(MachineLock::kLendVariable), nullptr);
      return lock;
    } catch (const MachineBusy& e) {
      EXPECT_EQ(std::string(e.what()), MachineLock::BusyMessage(d.path()));
      return std::unique_ptr<MachineLock>();
    }
  };
  for (const std::string& stray : {std::to_string(other) + pid, lend.substr(0, lend.find(':')) + ":1",
                                   std::string("x") + pid, std::string()})
    EXPECT_EQ(take(stray.empty() ? nullptr : stray.c_str()), nullptr) << stray;

  auto inner = take(lend.c_str());
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->borrowed());
  EXPECT_FALSE(holder->borrowed());
  EXPECT_EQ(take(lend.c_str()), nullptr) << "a second program on the lend";
  // A replacing start inside goes on with the lend.
  inner->HandOver();
  inner.release();  // as the exec leaves it: the descriptor stays open and locked
  inner = take(nullptr);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->borrowed());

  // The program inside lends on to one it starts itself (a process of its own).
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int result = 1;
    try {
      ::setenv(MachineLock::kLendVariable, inner->Lend().c_str(), 1);
      auto next = MachineLock::Take(d.path());
      const bool borrowed = next->borrowed();
      next.reset();
      result = borrowed && inner->EndLend() ? 0 : 2;
    } catch (const MachineBusy&) {
      result = 3;
    }
    ::_exit(result);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  // Back on the holder's terminal while the program inside still runs: the holder is told.
  EXPECT_FALSE(holder->EndLend());
  EXPECT_EQ(take(lend.c_str()), nullptr) << "the lend is gone";
  inner.reset();
  EXPECT_TRUE(holder->EndLend());
  EXPECT_EQ(take(nullptr), nullptr) << "the holder still has the machine";
  EXPECT_TRUE(fs::is_empty(d.path())) << "no lend is left behind";
  ::close(other);
}

// A descriptor is taken over only when the lock is held through it: neither the descriptor a
// lend is passed on in, nor an open of the machine or of a lend made anywhere else, becomes a
// lock, and the program that lent the machine does not take it back while one runs on it.
TEST(MachineLock, ADescriptorIsTakenOverOnlyWhenItHoldsTheLock) {
  testing::TempDir d;
  auto holder = MachineLock::Take(d.path());
  const std::string lend = holder->Lend();
  ASSERT_FALSE(lend.empty());
  const std::string pid = lend.substr(lend.find(':'));
  auto take = [&](const std::string& handed, const std::string& lent) {
    if (!handed.empty()) ::setenv(MachineLock::kHandOverVariable, handed.c_str(), 1);
    if (!lent.empty()) ::setenv(MachineLock::kLendVariable, lent.c_str(), 1);
    try {
      return MachineLock::Take(d.path());
    } catch (const MachineBusy&) {
      return std::unique_ptr<MachineLock>();
    }
  };
  EXPECT_EQ(take(lend, ""), nullptr) << "the lend's descriptor handed over as a lock";
  // Opens made outside the holder's terminal, of the lend, of its key and of the machine.
  const int lend_file = ::open((d.path() / (".lend" + std::string(pid).replace(0, 1, "."))).c_str(),
                               O_RDONLY | O_CLOEXEC);
  const int key_file = ::open((d.path() / (".lendkey" + std::string(pid).replace(0, 1, "."))).c_str(),
                              O_RDONLY | O_CLOEXEC);
  const int machine = ::open(d.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(lend_file, 0);
  ASSERT_GE(key_file, 0);
  ASSERT_GE(machine, 0);
  for (int forged : {lend_file, key_file}) {
    EXPECT_EQ(take("", std::to_string(forged) + pid), nullptr) << "a lend forged with " << forged;
    EXPECT_EQ(take(std::to_string(forged) + pid, ""), nullptr) << "handed over: " << forged;
  }
  EXPECT_EQ(take(std::to_string(machine), ""), nullptr) << "an open of the machine nobody holds";

  // As the shell passes both on: the program takes the lend, and the holder waits for it.
  auto inner = take(lend, lend);
  ASSERT_NE(inner, nullptr);
  EXPECT_TRUE(inner->borrowed());
  EXPECT_FALSE(holder->EndLend());
  inner.reset();
  EXPECT_TRUE(holder->EndLend());
  holder.reset();

  // A free machine taken with an open of it that holds nothing: that open does not keep it.
  ASSERT_NE(take(std::to_string(machine), ""), nullptr);
  EXPECT_NE(take("", ""), nullptr) << "the machine stayed held after its program went";
  for (int fd : {lend_file, key_file, machine}) ::close(fd);
  EXPECT_EQ(std::getenv(MachineLock::kHandOverVariable), nullptr);
  EXPECT_EQ(std::getenv(MachineLock::kLendVariable), nullptr);
}

// A child of a program that lends the machine, left as an exec would leave it: the descriptors
// of the program that started it are gone, the lend's own stays.
void CloseAsAnExecWould() {
  for (int fd = 3; fd < 1024; ++fd)
    if (int flags = ::fcntl(fd, F_GETFD); flags >= 0 && (flags & FD_CLOEXEC)) ::close(fd);
}

// The pipes between a test and the last program on a lend, which takes the machine over, says
// so, holds it until the test closes `hold`, and says when it has let go.
struct Borrower {
  int ready[2], hold[2], done[2];
  Borrower() {
    if (::pipe(ready) != 0 || ::pipe(hold) != 0 || ::pipe(done) != 0) ADD_FAILURE() << "no pipe";
  }
  ~Borrower() {
    for (int fd : {ready[0], ready[1], hold[0], hold[1], done[0], done[1]})
      if (fd >= 0) ::close(fd);
  }
  // In the forked child, which never returns.
  [[noreturn]] void Run(const fs::path& root) {
    CloseAsAnExecWould();
    ::close(hold[1]);
    char c = 'x';
    try {
      auto borrowed = MachineLock::Take(root);
      if (!borrowed->borrowed() || ::write(ready[1], &c, 1) != 1) ::_exit(2);
      while (::read(hold[0], &c, 1) > 0) {
      }
    } catch (const MachineBusy&) {
      ::_exit(3);
    }
    ::_exit(::write(done[1], &c, 1) == 1 ? 0 : 2);  // the lock has gone with `borrowed`
  }
  // In the test, once every process that passes the pipes on has them.
  bool Started() {
    ::close(hold[0]);
    ::close(ready[1]);
    ::close(done[1]);
    hold[0] = ready[1] = done[1] = -1;
    char c = 0;
    return ::read(ready[0], &c, 1) == 1;
  }
  bool Release() {
    ::close(hold[1]);
    hold[1] = -1;
    char c = 0;
    return ::read(done[0], &c, 1) == 1;
  }
};

// A program that took a lend over keeps the machine when the one that lent it is killed: a
// program started elsewhere is refused until it ends, and then finds the machine free.
TEST(MachineLock, ALendTakenOverOutlivesTheLender) {
  testing::TempDir d;
  Borrower last;
  const pid_t lender = ::fork();
  ASSERT_GE(lender, 0);
  if (lender == 0) {
    auto lock = MachineLock::Take(d.path());
    ::setenv(MachineLock::kLendVariable, lock->Lend().c_str(), 1);
    lock->PassLendOn();
    if (::fork() == 0) last.Run(d.path());
    ::pause();
    ::_exit(0);
  }
  ASSERT_TRUE(last.Started());
  ::kill(lender, SIGKILL);
  int status = 0;
  ::waitpid(lender, &status, 0);
  EXPECT_THROW(MachineLock::Take(d.path()), MachineBusy);
  ASSERT_TRUE(last.Release());
  EXPECT_NO_THROW(MachineLock::Take(d.path()));
  EXPECT_TRUE(fs::is_empty(d.path())) << "the lend of the killed program is gone";
}

// The machine lent on and on: when a program in the middle goes (killed, or ended because the
// one it lent to still runs), the first program does not take the machine back while the last
// one has it.
TEST(MachineLock, ALendIsNotEndedWhileAProgramFurtherOnHasTheMachine) {
  testing::TempDir d;
  auto holder = MachineLock::Take(d.path());
  const std::string lend = holder->Lend();
  ::setenv(MachineLock::kLendVariable, lend.c_str(), 1);
  holder->PassLendOn();
  Borrower last;
  const pid_t middle = ::fork();
  ASSERT_GE(middle, 0);
  if (middle == 0) {
    CloseAsAnExecWould();
    try {
      auto lock = MachineLock::Take(d.path());
      ::setenv(MachineLock::kLendVariable, lock->Lend().c_str(), 1);
      lock->PassLendOn();
      if (::fork() == 0) last.Run(d.path());
      ::pause();
    } catch (const MachineBusy&) {
    }
    ::_exit(3);
  }
  ::unsetenv(MachineLock::kLendVariable);
  ASSERT_TRUE(last.Started());
  ::kill(middle, SIGKILL);
  int status = 0;
  ::waitpid(middle, &status, 0);
  // Nor does a second program started in the first one's shell get the lend the middle had.
  ::setenv(MachineLock::kLendVariable, lend.c_str(), 1);
  EXPECT_THROW(MachineLock::Take(d.path()), MachineBusy);
  EXPECT_FALSE(holder->EndLend());
  ASSERT_TRUE(last.Release());
  EXPECT_TRUE(holder->EndLend());
}

// The first program of a chain killed (A, its DOS shell, B in it): B still has the machine, and
// B's own lend serves the program started in B's shell; one started elsewhere is refused.
TEST(MachineLock, AProgramFurtherOnLendsOnAfterTheFirstIsKilled) {
  testing::TempDir d;
  Borrower last;
  int middle_ready[2], go[2], middle_done[2];
  ASSERT_EQ(::pipe2(middle_ready, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
  ASSERT_EQ(::pipe2(middle_done, O_CLOEXEC), 0);
  const pid_t first = ::fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    auto lock = MachineLock::Take(d.path());
    ::setenv(MachineLock::kLendVariable, lock->Lend().c_str(), 1);
    lock->PassLendOn();
    if (::fork() == 0) {
      // B, with the ends of the pipes it uses kept across the exec it stands for.
      for (int fd : {middle_ready[1], go[0], middle_done[1]}) ::fcntl(fd, F_SETFD, 0);
      CloseAsAnExecWould();
      char c = 'x';
      try {
        auto borrowed = MachineLock::Take(d.path());
        ::setenv(MachineLock::kLendVariable, borrowed->Lend().c_str(), 1);
        borrowed->PassLendOn();
        if (::write(middle_ready[1], &c, 1) != 1 || ::read(go[0], &c, 1) != 1) ::_exit(2);
        ::close(last.hold[1]);  // the test's alone, so that it can let the last one go
        const pid_t inner = ::fork();
        if (inner == 0) last.Run(d.path());
        ::close(last.ready[1]);  // the last one's alone, so that the test hears it fail
        ::close(last.done[1]);
        int status = 0;
        ::waitpid(inner, &status, 0);
      } catch (const MachineBusy&) {
      }
      ::_exit(0);  // middle_done's end goes with it
    }
    ::pause();
    ::_exit(0);
  }
  for (int fd : {middle_ready[1], go[0], middle_done[1]}) ::close(fd);
  char c = 0;
  ASSERT_EQ(::read(middle_ready[0], &c, 1), 1);
  ::kill(first, SIGKILL);
  int status = 0;
  ::waitpid(first, &status, 0);
  ASSERT_EQ(::write(go[1], &c, 1), 1);
  EXPECT_TRUE(last.Started()) << "B's shell cannot start a program";
  EXPECT_THROW(MachineLock::Take(d.path()), MachineBusy);
  ASSERT_TRUE(last.Release());
  EXPECT_EQ(::read(middle_done[0], &c, 1), 0);  // B has ended
  EXPECT_NO_THROW(MachineLock::Take(d.path()));
  EXPECT_TRUE(fs::is_empty(d.path())) << "the lends of the chain are gone";
  for (int fd : {middle_ready[0], go[1], middle_done[0]}) ::close(fd);
}

// The kernel lets go of the lock when its process dies, however it dies.
TEST(MachineLock, DiesWithItsProgram) {
  testing::TempDir d;
  // The child reports through ready that it has the lock. Nothing is ever written to hold, so its
  // read there blocks until the kill.
  int ready[2], hold[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(hold), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto lock = MachineLock::Take(d.path());
    char c = 'x';
    if (::write(ready[1], &c, 1) != 1) ::_exit(2);
    ::read(hold[0], &c, 1);  // until it is killed
    ::_exit(0);
  }
  char c = 0;
  // Without waiting for this byte the parent could call Take before the child has the lock, and
  // find the directory free.
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_THROW(MachineLock::Take(d.path()), MachineBusy);
  ::kill(child, SIGKILL);
  int status = 0;
  ::waitpid(child, &status, 0);
  // SIGKILL runs no destructor, so only the kernel can have freed the lock. The wait above makes
  // sure that the child is gone before this try.
  EXPECT_NO_THROW(MachineLock::Take(d.path()));
  for (int fd : {ready[0], ready[1], hold[0], hold[1]}) ::close(fd);
}

// A replacing start hands the lock to the program that follows (the same process after the
// exec); a variable naming anything but this machine's directory is not taken.
TEST(MachineLock, HandedOverAcrossAReplacingStart) {
  testing::TempDir d;
  // In a child, the changed environment and the descriptor that is never closed stay out of the
  // test process.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The exit code tells what happened: 0 is success, 1 means the variable was still set, 3 that
    // a further Take got the machine, 4 that something threw.
    int result = 1;
    try {
      auto lock = MachineLock::Take(d.path());
      lock->HandOver();
      lock.release();  // as the exec leaves it: the descriptor stays open and locked
      // Works only through the descriptor in the variable: a fresh open would meet the lock still
      // held on the old one and throw, which ends in 4.
      auto next = MachineLock::Take(d.path());
      if (std::getenv(MachineLock::kHandOverVariable) == nullptr) result = 0;
      try {
        MachineLock::Take(d.path());
        result = 3;
      } catch (const MachineBusy&) {
      }
    } catch (...) {
      result = 4;
    }
    ::_exit(result);
  }
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;

  testing::TempDir other;
  // A locked directory of another machine, so its number passes for a handed-over descriptor until
  // device and inode are compared.
  int stray = ::open(other.path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(stray, 0);
  ::flock(stray, LOCK_EX);
  // Each value is refused for its own reason: the first is another directory, "1" is a standard
  // stream and "x" is no number. Take then locks the directory in the usual way.
  for (std::string value : {std::to_string(stray), std::string("1"), std::string("x")}) {
    ::setenv(MachineLock::kHandOverVariable, value.c_str(), 1);
    auto lock = MachineLock::Take(d.path());
    // The variable is removed even when its value is not used.
    EXPECT_EQ(std::getenv(MachineLock::kHandOverVariable), nullptr);
    EXPECT_THROW(MachineLock::Take(d.path()), MachineBusy) << value;
  }
  struct stat st {};
  EXPECT_EQ(::fstat(stray, &st), 0);  // left alone
  ::close(stray);
}

// A program started on a machine another program holds says so and ends with status 1.
TEST(MachineLock, ASecondProgramIsToldAndEnds) {
  fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  if (!fs::exists(here / "park")) GTEST_SKIP() << "park is not built beside the tests";
  testing::TempDir d;
  fs::path root = d.path() / "kelvary";
  PrepareRoot(root, testing::TestInstallation());
  auto lock = MachineLock::Take(root);
  int err[2];
  ASSERT_EQ(::pipe(err), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::dup2(err[1], 2);
    ::setenv("KVY_ROOT", root.c_str(), 1);
    std::string prog = (here / "park").string();
    char* argv[] = {prog.data(), nullptr};
    ::execv(prog.c_str(), argv);
    ::_exit(127);
  }
  ::close(err[1]);
  std::string said;
  char buf[256];
  for (ssize_t n; (n = ::read(err[0], buf, sizeof buf)) > 0;) said.append(buf, size_t(n));
  ::close(err[0]);
  int status = -1;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  EXPECT_EQ(said, MachineLock::BusyMessage(root, "Kelvary III") + "\n");  // park's set
}

// Environment variables set or unset for a test, and put back after.
class Environment {
 public:
  void Set(const char* name, const char* value) {
    if (!kept_.count(name)) {
      const char* old = std::getenv(name);
      kept_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~Environment() {
    for (const auto& [name, value] : kept_) Set(name.c_str(), value ? value->c_str() : nullptr);
  }

 private:
  std::map<std::string, std::optional<std::string>> kept_;
};

TEST(MachineRoot, FromTheEnvironment) {
  const passwd* user = ::getpwuid(::getuid());
  ASSERT_NE(user, nullptr);
  const fs::path from_database = fs::path(user->pw_dir) / ".local/share/kelvary";
  struct Case {
    const char *root, *xdg, *home;
    fs::path machine;
  } cases[] = {
      {"/some/where", "/xdg", "/home/me", "/some/where"},
      {nullptr, "/xdg", "/home/me", "/xdg/kelvary"},
      {"", "", "/home/me", "/home/me/.local/share/kelvary"},
      {nullptr, "data", "/home/me", "/home/me/.local/share/kelvary"},
      {nullptr, nullptr, nullptr, from_database},
      {nullptr, nullptr, "", from_database},
  };
  for (const Case& c : cases) {
    Environment env;
    env.Set("KVY_ROOT", c.root);
    env.Set("XDG_DATA_HOME", c.xdg);
    env.Set("HOME", c.home);
    EXPECT_EQ(MachineRootFromEnvironment(), c.machine) << (c.root ? c.root : "-") << " "
                                                       << (c.xdg ? c.xdg : "-") << " "
                                                       << (c.home ? c.home : "-");
  }

  // A user the password database does not know, with no HOME, is told to name the machine.
  if (::geteuid() != 0) GTEST_SKIP() << "only root can become a user with no entry";
  uid_t stranger = 54321;
  while (::getpwuid(stranger)) ++stranger;
  int said[2];
  ASSERT_EQ(::pipe(said), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::unsetenv("KVY_ROOT");
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    std::string message = "no refusal";
    if (::setuid(stranger) != 0) message = "no setuid";
    try {
      MachineRootFromEnvironment();
    } catch (const ConfigError& e) {
      message = e.what();
    }
    ::_exit(::write(said[1], message.data(), message.size()) < 0);
  }
  ::close(said[1]);
  std::string message;
  char buf[256];
  for (ssize_t n; (n = ::read(said[0], buf, sizeof buf)) > 0;) message.append(buf, size_t(n));
  ::close(said[0]);
  ::waitpid(child, nullptr, 0);
  EXPECT_NE(message.find("HOME is not set"), std::string::npos) << message;
  EXPECT_NE(message.find("KVY_ROOT"), std::string::npos) << message;
}

// What the machine directory holds after the first start, by path and bytes.
std::map<std::string, std::string> Contents(const fs::path& root) {
  std::map<std::string, std::string> contents;
  for (const auto& e : fs::recursive_directory_iterator(root))
    contents[fs::relative(e.path(), root).string()] = e.is_directory() ? "/" : ReadFile(e.path());
  return contents;
}

// A folder named as the machine directory that is there already and empty is made what a new
// one is; one the user cannot write is named with the reason, and stays as it was.
TEST(MachineRoot, AnEmptyFolderIsMadeAMachineAsANewOneIs) {
  testing::TempDir d;
  const fs::path made = d.path() / "new";
  PrepareRoot(made, testing::TestInstallation());
  const auto fresh = Contents(made);
  EXPECT_TRUE(fresh.count("printers"));
  EXPECT_TRUE(fresh.count("c/KELV310/PARK.EXE"));
  struct Case {
    const char* what;
    bool writable;
  } cases[] = {
      {"an empty folder", true},
      {"a read-only empty folder", false},
  };
  for (const Case& c : cases) {
    const fs::path root = d.path() / c.what;
    fs::create_directory(root);
    if (!c.writable) fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
    std::string refusal;
    {
      testing::WithoutRootOverride as_a_user;
      if (!as_a_user.works()) GTEST_SKIP() << "this process writes in any folder";
      try {
        PrepareRoot(root, testing::TestInstallation());
      } catch (const ConfigError& e) {
        refusal = e.what();
      }
    }
    fs::permissions(root, fs::perms::owner_all);
    EXPECT_EQ(refusal, c.writable ? "" : "cannot write in " + root.string() + ": Permission denied") << c.what;
    if (c.writable) EXPECT_EQ(Contents(root), fresh) << c.what;
    else EXPECT_TRUE(fs::is_empty(root)) << c.what;
  }
}

// Drive C made where machine.conf puts it, in a folder the user cannot write: the folder and
// the reason, not the piece made aside.
TEST(MachineRoot, DriveCThatCannotBeMadeNamesTheFolder) {
  testing::TempDir d;
  const fs::path folder = d.path() / "ro";
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
  std::string refusal;
  {
    testing::WithoutRootOverride as_a_user;
    if (!as_a_user.works()) GTEST_SKIP() << "this process writes in any folder";
    try {
      MakeDriveC(folder / "c", testing::TestInstallation());
    } catch (const std::exception& e) {
      refusal = e.what();
    }
  }
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_EQ(refusal, "cannot write in " + folder.string() + ": Permission denied");
  EXPECT_TRUE(fs::is_empty(folder));
}

// Each key the machine.conf of a first start shows, its # taken away, is read as it stands.
TEST(MachineRoot, TheKeysMachineConfShowsReadAsTheyStand) {
  testing::TempDir d;
  PrepareRoot(d.path() / "kelvary", testing::TestInstallation());
  const std::string conf = ReadFile(d.path() / "kelvary" / "machine.conf");
  std::istringstream lines(conf);
  std::set<std::string> keys;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("# ", 0) != 0 || line.find(" = ") == std::string::npos) continue;
    const std::string setting = line.substr(2);
    keys.insert(setting.substr(0, setting.find(' ')));
    std::ofstream(d.path() / "one.conf", std::ios::trunc) << setting << "\n";
    EXPECT_NO_THROW(LoadMachineConfig(d.path() / "one.conf")) << setting;
  }
  for (const char* key : {"printer.378", "printer.378.timeout", "spooler.cps", "sound"})
    EXPECT_TRUE(keys.count(key)) << key;
  EXPECT_NE(conf.find("= command lp"), std::string::npos) << conf;
}

}  // namespace
}  // namespace pc
