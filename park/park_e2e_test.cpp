// park as a user starts it: in a terminal, and with its output going to a file.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "pc/terminal/tmux.h"
#include "pc/testing/harness.h"

namespace {

using pc::testing::ReadFile;
using pc::testing::ShellQuote;
using pc::testing::TmuxSession;

// Each case runs the same command twice, into a file and in a tmux session, and wants the screen
// up to the EXIT line to equal the file.
TEST(ParkEndToEnd, OutputToAFileIsWhatTheTerminalShows) {
#ifndef PARK_PROGRAM
  GTEST_SKIP() << "park is built only with the terminal front end";
#else
  if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
  struct Case {
    const char* tail;
    const char* disk;  // machine.conf's disk line
    int status;
    // Cylinders 0 to 614 put the landing at 615. A lone "0:" prints ten empty lines, "1:" before
    // "0:" prints nothing more, and 1024 cylinders give a landing above 1023 and so the asterisk.
    std::string start;  // how the output begins
  };
  const std::string banner = "       Park Utility.\n";
  const Case cases[] = {
      {"", "615 4 17", 0, banner + " 615\n"},
      {"0:600", "615 4 17", 0, banner + std::string(10, '\n')},
      {"1:5 0:600", "615 4 17", 0, banner},
      {"", "1024 8 17", 0, banner + "\n*\n\n"},
  };
  for (const Case& c : cases) {
    pc::testing::TempDir dir;
    const std::filesystem::path root = dir.path() / "root";
    std::filesystem::create_directories(root);
    std::ofstream(root / "machine.conf") << "disk = " << c.disk << "\n";
    // The tail stays unquoted, so the shell passes "1:5 0:600" as two arguments.
    const std::string command = "KVY_ROOT=" + ShellQuote(root.string()) + " " + ShellQuote(PARK_PROGRAM) + " " + c.tail;

    const std::filesystem::path out = dir.path() / "out";
    int raw = std::system((command + " >" + ShellQuote(out.string()) + " 2>&1 </dev/null").c_str());
    // The result is a wait status; its exit code means something only after a normal exit.
    ASSERT_TRUE(WIFEXITED(raw)) << c.tail;
    EXPECT_EQ(WEXITSTATUS(raw), c.status) << c.tail;
    const std::string written = ReadFile(out);
    // Checked on its own, since two equally wrong outputs would still match each other below.
    EXPECT_EQ(written.substr(0, c.start.size()), c.start) << c.tail;

    TmuxSession s(command + "; echo \"EXIT $?\"");
    ASSERT_TRUE(s.started());
    std::string screen;
    const std::string exit = "EXIT " + std::to_string(c.status);
    ASSERT_TRUE(s.WaitFor(exit, &screen)) << screen;
    EXPECT_EQ(screen.substr(0, screen.find(exit)), written) << c.tail;
  }
#endif
}

// Output that cannot be written is a failure the caller hears of, never a silent success.
TEST(ParkEndToEnd, OutputThatCannotBeWrittenEndsWithAMessageAndStatus1) {
#ifndef PARK_PROGRAM
  GTEST_SKIP() << "park is built only with the terminal front end";
#else
  // Writes to /dev/full fail with "no space left", which gives the test its error.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  pc::testing::TempDir dir;
  const std::filesystem::path root = dir.path() / "root";
  const std::filesystem::path err = dir.path() / "err";
  // Standard error needs its own file, as standard output can take nothing.
  int raw = std::system(("KVY_ROOT=" + ShellQuote(root.string()) + " " + ShellQuote(PARK_PROGRAM) +
                         " >/dev/full 2>" + ShellQuote(err.string()) + " </dev/null")
                            .c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 1);
  EXPECT_NE(ReadFile(err).find("The program's output could not be written: No space left on device"),
            std::string::npos)
      << ReadFile(err);
#endif
}

}  // namespace
