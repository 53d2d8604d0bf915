// The printer's host end: a file or a command, what becomes of what it is given, a command's
// job and how it ended, its log and a command still running at the end. The first tests take the
// sink alone; the others print through a machine, as a program does.
#include "pc/hostsink.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/lprint.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"
#include "pc/testing/printing.h"

namespace pc {
namespace {

using testing::AwaitEnd;
using testing::CommandSink;
using testing::FileSink;
using testing::Int17;
using testing::ManyLines;
using testing::ReadFile;
using testing::RunResult;
using testing::TempDir;
using testing::TestMachine;
using testing::WithSink;

using Kind = SinkOutcome::Kind;

TEST(HostSinkAlone, OpeningSaysWhyASinkCannotBeHad) {
  TempDir dir;
  std::ofstream(dir.path() / "file") << "x";
  ASSERT_EQ(::mkfifo((dir.path() / "pipe").c_str(), 0600), 0);
  const struct Case {
    const char* what;
    PrinterSink sink;
    std::string reason;
  } cases[] = {
      {"a file in the folder's place", FileSink(dir.path() / "file" / "out"), "Not a directory"},
      {"nothing reads the pipe", FileSink(dir.path() / "pipe"), "nothing reads the named pipe"},
      {"no command", CommandSink({}), "no command"},
      {"command not found", CommandSink({"/nonexistent/lp"}), "not found"},
  };
  for (const Case& c : cases) {
    HostSink sink(c.sink, dir.path(), {});
    const SinkOutcome opened = sink.Open();
    EXPECT_EQ(opened.kind, Kind::Failed) << c.what;
    EXPECT_EQ(opened.reason, c.reason) << c.what;
    EXPECT_FALSE(sink.is_open()) << c.what;
  }
}

TEST(HostSinkAlone, AFileIsAppendedToAndASlowReaderIsBusyWithWhatItTook) {
  TempDir dir;
  const auto out = dir.path() / "out.prn";
  std::ofstream(out) << "old";
  {
    HostSink sink(FileSink(out), dir.path(), {});
    ASSERT_EQ(sink.Open().kind, Kind::Taken);
    const SinkOutcome wrote = sink.Write("new");
    EXPECT_EQ(wrote.kind, Kind::Taken);
    EXPECT_EQ(wrote.taken, 3u);
  }
  EXPECT_EQ(ReadFile(out), "oldnew");

  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  HostSink sink(FileSink(fifo), dir.path(), {});
  ASSERT_EQ(sink.Open().kind, Kind::Taken);
  const std::string big = ManyLines(4 << 20);
  const SinkOutcome first = sink.Write(big);
  EXPECT_EQ(first.kind, Kind::Busy);
  EXPECT_GT(first.taken, 0u);
  EXPECT_LT(first.taken, big.size());
  const SinkOutcome full = sink.Write(big, true);
  EXPECT_EQ(full.kind, Kind::Busy);
  EXPECT_EQ(full.taken, 0u);
  ::close(reader);
}

// How a job ended, found once its input has ended: nothing for a job done, else why not, with
// what the command said last in its log.
TEST(HostSinkAlone, AJobEndsWithHowTheCommandDidIt) {
  const struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::string failed;
  } cases[] = {
      {"reads everything", {"sh", "-c", "cat > /dev/null"}, ""},
      {"says why it failed", {"sh", "-c", "cat > /dev/null; echo paper jam >&2; exit 3"},
       "ended with exit status 3: paper jam"},
      {"reads nothing", {"true"}, "ended with exit status 0, 5 bytes not taken"},
      {"is ended by a signal", {"sh", "-c", "kill -TERM $$"},
       std::string("ended by signal ") + strsignal(SIGTERM) + ", 5 bytes not taken"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const auto log = dir.path() / "printers" / "378.log";
    HostSink sink(CommandSink(c.argv), dir.path(), log);
    ASSERT_EQ(sink.Open().kind, Kind::Taken) << c.what;
    ASSERT_GT(sink.command_pid(), 0) << c.what;
    EXPECT_EQ(sink.Write("page\x0c").kind, Kind::Taken) << c.what;
    FailedJobs failed = sink.Close();
    if (failed.empty()) failed = sink.Reap(HostClock().SteadyMicros() + 30 * kMicrosPerSecond);
    EXPECT_FALSE(sink.finishing()) << c.what;
    EXPECT_EQ(failed, c.failed.empty() ? FailedJobs{} : FailedJobs{c.failed}) << c.what;
  }

  // A command that ends while its job is live ends the job, and the sink is closed.
  TempDir dir;
  HostSink sink(CommandSink({"false"}), dir.path(), {});
  ASSERT_EQ(sink.Open().kind, Kind::Taken);
  AwaitEnd(sink.command_pid());
  EXPECT_EQ(sink.JobOver(), "ended with exit status 1");
  EXPECT_FALSE(sink.is_open());
  EXPECT_EQ(sink.command_pid(), -1);
}

TEST(HostSinkAlone, ACommandStillRunningIsNamedWithWhatItHasNotTaken) {
  TempDir dir;
  HostSink sink(CommandSink({"sleep", "20"}), dir.path(), {});
  ASSERT_EQ(sink.Open().kind, Kind::Taken);
  const pid_t pid = sink.command_pid();
  EXPECT_EQ(sink.Write("12345").taken, 5u);
  EXPECT_EQ(sink.Close(), FailedJobs{});
  std::string failed, running;
  sink.NameStillRunning("printer", 2, failed, running);
  EXPECT_EQ(failed, "printer: still running, 7 bytes not yet taken\n");
  EXPECT_EQ(running, "");
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
}

// The sink seen through a machine, as a program prints.
TEST(PrinterSinks, ACommandThatEndsPartWayIsAPrinterFault) {
  TempDir dir;
  const auto got = dir.path() / "got";
  TestMachine t(WithSink(CommandSink({"sh", "-c", "head -c 100 > '" + got.string() + "'"})),
                dir.path());
  const std::string stream = ManyLines(4 << 20);
  RunResult r = t.Run([&] { LPrint(stream, false); });
  EXPECT_EQ(r.message, "Device fault");
  const std::string note = t.machine().printers().fault_note();
  EXPECT_EQ(note.rfind("printer.378 (command sh -c 'head -c 100 > '\\''", 0), 0) << note;
  // It ended well, but with what it was given left unread.
  EXPECT_NE(note.find("): ended with exit status 0, "), std::string::npos) << note;
  EXPECT_TRUE(note.ends_with(" bytes not taken")) << note;
  EXPECT_EQ(ReadFile(got), stream.substr(0, 100));
}

// How a command did its job, found when the program ends: the line the user is given then
// (none for a job done), and what the command said kept in its log.
TEST(PrinterSinks, ACommandThatFailsItsJobIsNamedWithWhatItSaid) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    bool ends_first;  // the command has gone before the printer hands it anything
    std::string line;
  };
  const std::string page = "page\r\n\x0c";
  const Case cases[] = {
      {"exits at once", {"false"}, true, "ended with exit status 1"},
      {"exits 0 without reading", {"true"}, true, "ended with exit status 0, 6 bytes not taken"},
      {"exits 3 with a message", {"sh", "-c", "echo paper jam >&2; exit 3"}, true,
       "ended with exit status 3: paper jam"},
      {"says what a terminal would act on", {"sh", "-c", "printf 'jam\\233[2J\\302\\233[0m\\n' >&2; exit 3"},
       true, "ended with exit status 3: jam\\x9B[2J\\xC2\\x9B[0m"},
      {"reads everything", {"sh", "-c", "cat > /dev/null"}, false, ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TestMachine t(WithSink(CommandSink(c.argv)), dir.path());
    ParallelPort* lpt = t.machine().printers().adapter(0x378);
    // Held by the printer: the command starts with the first byte and is handed the page later.
    for (char ch : page.substr(0, page.size() - 1)) ASSERT_EQ(Int17(0x00, 0, uint8_t(ch)), 0x90) << c.what;
    if (c.ends_first) AwaitEnd(lpt->command_pid());
    const std::string describe = "printer.378 (command " + ShellWords(c.argv);
    const std::string line = t.machine().printers().Finish().failed;
    EXPECT_EQ(line, c.line.empty() ? "" : describe + "): " + c.line + "\n") << c.what;
    // Given once: the machine going does not say it again.
    EXPECT_EQ(t.machine().printers().Finish().failed, "") << c.what;
    if (c.line.ends_with("paper jam")) {
      EXPECT_EQ(ReadFile(dir.path() / "printers" / "378.log"), "paper jam\n") << c.what;
    }
  }
}

TEST(PrinterSinks, ACommandsLogIsCutToItsLastLinesBeforeTheNextJob) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "printers");
  std::string old;
  for (int i = 0; int64_t(old.size()) <= HostSink::kLogMaxBytes; ++i)
    old += "old line " + std::to_string(i) + "\n";
  std::ofstream(dir.path() / "printers" / "378.log", std::ios::binary) << old;
  TestMachine t(WithSink(CommandSink({"sh", "-c", "cat > /dev/null; echo new job >&2"})), dir.path());
  t.Run([] { LPrint("page\x0c", false); });
  EXPECT_EQ(t.machine().printers().Finish().failed, "");
  const std::string log = ReadFile(dir.path() / "printers" / "378.log");
  EXPECT_LE(int64_t(log.size()), HostSink::kLogKeepBytes + 8);
  EXPECT_EQ(log.rfind("old line ", 0), 0u) << log.substr(0, 40);
  EXPECT_TRUE(old.ends_with(log.substr(0, log.size() - 8)));
  EXPECT_TRUE(log.ends_with("\nnew job\n"));
}

// Whatever was planted at the log or at a copy beside it, nothing is written through it and
// nothing waits on it: a log that is not a plain file of its own is no log, and the job prints.
TEST(PrinterSinks, NothingPlantedAtTheLogIsWrittenThroughOrWaitedOn) {
  enum class Planted { Link, Pipe, Folder };
  const struct Case {
    const char* at;
    Planted what;
  } cases[] = {
      {"378.log", Planted::Link},     {"378.log", Planted::Pipe},     {"378.log", Planted::Folder},
      {"378.log.new", Planted::Link}, {"378.log.new", Planted::Pipe}, {"378.log.new", Planted::Folder},
  };
  for (const Case& c : cases) {
    const std::string what = std::string(c.at) + " " + std::to_string(int(c.what));
    TempDir dir;
    const auto printers = dir.path() / "printers";
    const auto log = printers / "378.log", planted = printers / c.at, outside = dir.path() / "outside";
    std::filesystem::create_directories(printers);
    std::string outside_text;
    while (int64_t(outside_text.size()) <= HostSink::kLogMaxBytes) outside_text += "not the log\n";
    std::ofstream(outside, std::ios::binary) << outside_text;
    const bool at_log = planted == log;
    if (!at_log) std::ofstream(log, std::ios::binary) << outside_text;  // a log to be cut
    switch (c.what) {
      case Planted::Link: std::filesystem::create_symlink(outside, planted); break;
      case Planted::Pipe: ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0) << what; break;
      case Planted::Folder: std::filesystem::create_directory(planted); break;
    }
    const auto out = dir.path() / "out";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(60);  // a program held up fails the test instead of holding the tests up
      TestMachine t(WithSink(CommandSink({"sh", "-c", "cat > '" + out.string() + "'; echo said >&2; exit 3"})),
                    dir.path());
      RunResult r = t.Run([] { LPrint("page\x0c", false); });
      const std::string line = t.machine().printers().Finish().failed;
      const bool named =
          line.ends_with(at_log ? "ended with exit status 3\n" : "ended with exit status 3: said\n");
      ::_exit(r.how == RunResult::How::Returned && named ? 0 : 1);
    }
    int status = -1;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": " << status;
    EXPECT_EQ(ReadFile(out), "page\x0c") << what;
    EXPECT_TRUE(ReadFile(outside) == outside_text) << what << ": the file outside was written";
    const auto kind = std::filesystem::symlink_status(planted).type();
    EXPECT_EQ(kind, c.what == Planted::Link   ? std::filesystem::file_type::symlink
                    : c.what == Planted::Pipe ? std::filesystem::file_type::fifo
                                              : std::filesystem::file_type::directory)
        << what << ": left as it was";
    if (!at_log) {
      const std::string cut = ReadFile(log);
      EXPECT_LE(int64_t(cut.size()), HostSink::kLogKeepBytes + 5) << what;
      EXPECT_TRUE(cut.starts_with("not the log\n") && cut.ends_with("not the log\nsaid\n")) << what;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(printers), {}), at_log ? 1 : 2)
        << what << ": nothing is left beside the log";
  }
}

TEST(PrinterSinks, ANamedPipeWhoseReaderLeavesIsAPrinterFault) {
  TempDir dir;
  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TestMachine t(WithSink(FileSink(fifo)), dir.path());
  // Nobody reads yet: the printer is off, and the program is not held in the open.
  RunResult r = t.Run([] { LPrint("x"); });
  EXPECT_EQ(r.message, "Device fault");
  EXPECT_EQ(t.machine().printers().fault_note(),
            "printer.378 (file " + fifo.string() + "): nothing reads the named pipe");

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  t.clock().Advance(ParallelPort::kRetryMicros);
  r = t.Run([] { LPrint("first page\x0c", false); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  char buf[64] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 11);
  EXPECT_EQ(std::string(buf, 11), "first page\x0c");
  ::close(reader);
  // No signal ends the program: the printer fails and the program hears why.
  r = t.Run([] { LPrint("second page\x0c", false); });
  EXPECT_EQ(r.message, "Device fault");
  EXPECT_EQ(t.machine().printers().fault_note(), "printer.378 (file " + fifo.string() + "): Broken pipe");
}

// A command's log that is a named pipe nobody reads holds nothing up: the command prints, and
// a failed job is still named.
TEST(PrinterSinks, ALogThatIsANamedPipeHoldsNothingUp) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "printers");
  ASSERT_EQ(::mkfifo((dir.path() / "printers" / "378.log").c_str(), 0600), 0);
  const auto out = dir.path() / "out";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::alarm(60);  // a program held up fails the test instead of holding the tests up
    TestMachine t(WithSink(CommandSink({"sh", "-c", "cat > '" + out.string() + "'; exit 3"})), dir.path());
    RunResult r = t.Run([] { LPrint("page\x0c", false); });
    const std::string line = t.machine().printers().Finish().failed;
    ::_exit(r.how == RunResult::How::Returned && line.ends_with("ended with exit status 3\n") ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(ReadFile(out), "page\x0c");
}

// A command still running after the end wait is left to finish on its own, and the end names
// it: with what it has not taken yet (the printer's bytes held for it among them), which is a
// failure, or as running on when it took everything, whose job may still succeed.
TEST(PrinterSinks, ACommandStillRunningAfterTheEndWaitIsNamedAndLeftRunning) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    size_t bytes;        // printed, then the end
    bool takes_all;      // the command takes them all and stops itself, running on
    std::string failed;  // the line, with N for the count of bytes the printer took
    std::string running;
  };
  const std::string stop = "head -c 5 > /dev/null; kill -STOP $$";
  const Case cases[] = {
      {"reads nothing", {"sleep", "20"}, 5, false,
       "printer.378 (command sleep 20): still running, 5 bytes not yet taken\n", ""},
      {"reads nothing of more than the host holds", {"sleep", "20"}, 4 << 20, false,
       "printer.378 (command sleep 20): still running, N bytes not yet taken\n", ""},
      {"took everything", {"sh", "-c", stop}, 5, true, "",
       "printer.378 (command sh -c " + ShellWords({stop}) + "): still running\n"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TestMachine t(WithSink(CommandSink(c.argv)), dir.path());
    ParallelPort* lpt = t.machine().printers().adapter(0x378);
    lpt->set_end_wait(0);
    size_t taken = 0;
    t.machine().printers().BiosPrint(0, ManyLines(c.bytes).substr(0, c.bytes), taken);
    t.machine().printers().Flush();
    const pid_t pid = lpt->command_pid();
    ASSERT_GT(pid, 0) << c.what;
    if (c.takes_all) {
      siginfo_t info{};
      while (::waitid(P_PID, id_t(pid), &info, WSTOPPED | WNOWAIT) != 0 && errno == EINTR) {
      }
    }
    std::string failed = c.failed;
    if (size_t n = failed.find(" N "); n != std::string::npos) failed.replace(n + 1, 1, std::to_string(taken));
    const Printers::EndLines end = t.machine().printers().Finish();
    EXPECT_EQ(end.failed, failed) << c.what;
    EXPECT_EQ(end.running, c.running) << c.what;
    EXPECT_EQ(::kill(pid, 0), 0) << c.what;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
  }
}

}  // namespace
}  // namespace pc
