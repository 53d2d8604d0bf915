// The printer's sinks under load and under faults: buffering, busy sinks, broken ones, retries.
#include "pc/parallel.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "pc/dos.h"
#include "pc/lprint.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/program.h"
#include "pc/root.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"
#include "pc/testing/installation.h"

namespace pc {
namespace {

using testing::ReadFile;
using testing::RunResult;
using testing::TempDir;
using testing::TestMachine;

uint8_t Int17(uint8_t function, int unit, uint8_t byte = 0) {
  InterruptRegisters r;
  r.ax = (function << 8) | byte;
  r.dx = unit;
  CallInterrupt(0x17, r, r);
  return uint8_t(r.ax >> 8);
}

MachineConfig WithSink(PrinterSink sink) {
  MachineConfig conf;
  conf.printers[0x378].sink = std::move(sink);
  return conf;
}

PrinterSink FileSink(const std::filesystem::path& p) { return {PrinterSink::Kind::File, p.string(), {}}; }

PrinterSink CommandSink(std::vector<std::string> argv) {
  return {PrinterSink::Kind::Command, "", std::move(argv)};
}

// Lines of text, more than the printer and the host hold between them.
std::string ManyLines(size_t bytes) {
  std::string s;
  for (int i = 0; s.size() < bytes; ++i) s += "line " + std::to_string(i) + " of a long print\r\n";
  return s;
}

TEST(PrinterSinks, PrintingIsWorkNotWaiting) {
  // A program that looks at the keyboard after every line, as Print File does for Esc, never
  // enters the wait for input while it prints, and its clock stands still.
  TempDir dir;
  TestMachine t({}, dir.path());
  const int64_t start = t.clock().LocalMicros();
  RunResult r = t.Run([] {
    for (int i = 0; i < 2000; ++i) {
      LPrint("line " + std::to_string(i));
      Inkey();
    }
  });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  EXPECT_EQ(t.frontend().waits(), 0);
  EXPECT_EQ(t.clock().LocalMicros(), start);
  // A program that only polls still waits.
  EXPECT_EQ(t.Run([] {
    for (int i = 0; i < 2 * Machine::kPollsBeforeWait; ++i) Inkey();
  }).how, RunResult::How::Exhausted);
  EXPECT_EQ(t.frontend().waits(), 1);
}

TEST(PrinterSinks, BufferedBytesAreTheBytesPrinted) {
  struct Case {
    const char* what;
    std::string stream;
  };
  const std::string big = ManyLines(3 * ParallelPort::kBufferBytes + 17);
  const Case cases[] = {
      {"no form feed at the end", "page one\r\n\x0c\r\npage two, not ended\r\n"},
      {"a form feed last", "only page\r\n\x0c"},
      {"control and high bytes", std::string("\x1b@\0\xff\x0c\x1bX\x01", 8)},
      {"more than the buffer", big},
      {"form feeds through a long run", big + "\x0c" + big.substr(0, 1000)},
  };
  for (const Case& c : cases) {
    std::string printed[2];
    for (bool buffered : {true, false}) {
      TempDir dir;
      const auto sink = dir.path() / "out.prn";
      {
        TestMachine t(WithSink(FileSink(sink)), dir.path());
        t.machine().printers().adapter(0x378)->set_buffered(buffered);
        RunResult r = t.Run([&] { LPrint(c.stream, false); });
        EXPECT_EQ(r.how, RunResult::How::Returned) << c.what;
        // Once the program is done the bytes are there, machine or not.
        EXPECT_EQ(ReadFile(sink), c.stream) << c.what << (buffered ? ", buffered" : "");
      }
      printed[buffered] = ReadFile(sink);
    }
    EXPECT_EQ(printed[true], printed[false]) << c.what;
  }
}

TEST(PrinterSinks, WhatIsHeldReachesTheSinkAtPagesStatusAndWaits) {
  TempDir dir;
  const auto sink = dir.path() / "out.prn";
  TestMachine t(WithSink(FileSink(sink)), dir.path());
  LPrint("held");
  EXPECT_EQ(ReadFile(sink), "");
  LPrint("\x0c", false);  // a page done is a page on the host
  EXPECT_EQ(ReadFile(sink), "held\r\n\x0c");
  LPrint("more");
  EXPECT_EQ(Int17(0x02, 0), 0x90);  // a status the program reads tells of the bytes before it
  EXPECT_EQ(ReadFile(sink), "held\r\n\x0cmore\r\n");
  std::string seen;
  t.script().Wait(0.1).Type("k");
  t.Run([&] {
    LPrint("then a wait");
    WaitKey();
    seen = ReadFile(sink);
  });
  EXPECT_EQ(seen, "held\r\n\x0cmore\r\nthen a wait\r\n");
}

TEST(PrinterSinks, AFaultAfterNBytesComesAtByteNThroughTheBuffer) {
  for (int64_t n : {int64_t(1), int64_t(500), int64_t(ParallelPort::kBufferBytes + 5)}) {
    TempDir dir;
    const std::string stream = ManyLines(size_t(n) + 5000);
    {
      TestMachine t({}, dir.path());
      t.machine().printers().adapter(0x378)->SetStatus(PrinterStatusKind::PaperOut, n);
      RunResult r = t.Run([&] { LPrint(stream, false); });
      EXPECT_EQ(r.message, "Out of paper") << n;
      EXPECT_EQ(t.machine().printers().fault_note(), "printer.378.status = paper-out") << n;
    }
    EXPECT_EQ(ReadFile(dir.path() / "printers/378.prn"), stream.substr(0, size_t(n))) << n;
  }
}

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

// Until the command has gone (it is not reaped, so the machine still sees how it ended).
void AwaitEnd(pid_t pid) {
  siginfo_t info{};
  while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

TEST(PrinterSinks, ACommandsJobEndsWhenThePrinterIdlesOrTheMachineIsHandedOn) {
  TempDir dir;
  const auto root = dir.path() / "root";
  PrepareRoot(root, testing::TestInstallation());
  const auto out = dir.path() / "out";
  MachineConfig conf = WithSink(CommandSink({"sh", "-c", "cat >> '" + out.string() + "'"}));
  TestMachine t(conf, root);
  t.machine().dos().search_path = testing::TestInstallation().search_path;
  Printers& printers = t.machine().printers();
  ParallelPort* lpt = printers.adapter(0x378);
  // The program waits for a key that comes this much later; the machine's time goes on.
  auto idle = [&](double seconds) {
    t.script().Wait(seconds).Type("k");
    t.Run([] {
      WaitKey();
      Inkey();
    });
  };

  t.Run([] { LPrint("one\x0c", false); });
  const pid_t first = lpt->command_pid();
  ASSERT_GT(first, 0);
  EXPECT_EQ(printers.NextDeadline(), t.clock().SteadyMicros() + 5 * kMicrosPerSecond);
  idle(4.5);
  EXPECT_EQ(lpt->command_pid(), first);
  idle(1);
  EXPECT_EQ(lpt->command_pid(), -1);
  EXPECT_FALSE(printers.NextDeadline());
  AwaitEnd(first);
  EXPECT_EQ(ReadFile(out), "one\x0c");

  // The next byte starts a second job; another program taking the machine ends it, and what
  // this one printed is on the host before that program runs.
  t.Run([] { LPrint("two\x0c", false); });
  EXPECT_GT(lpt->command_pid(), 0);
  std::ofstream(root / "c" / "KELV310" / "TOOL.EXE", std::ios::binary) << ProgramEntryText("/bin/true");
  pid_t during = 0;
  std::string printed_before;
  t.machine().dos().set_start_hook([&](const std::filesystem::path&, const std::vector<std::string>&) {
    during = lpt->command_pid();
    printed_before = ReadFile(out);
    return 0;
  });
  t.Run([] { Shell("TOOL"); });
  EXPECT_EQ(during, -1);
  EXPECT_EQ(printed_before, "one\x0ctwo\x0c");

  // The host's clock set back or forward (the end of summer time, a user) neither holds the
  // job open until the clock is where it was nor ends it early: the time-out is five seconds.
  t.Run([] { LPrint("back\x0c", false); });
  const pid_t before = lpt->command_pid();
  ASSERT_GT(before, 0);
  t.clock().Set(t.clock().LocalMicros() - 3600 * kMicrosPerSecond);
  idle(2);
  t.clock().Set(t.clock().LocalMicros() + 7200 * kMicrosPerSecond);
  idle(2.5);
  EXPECT_EQ(lpt->command_pid(), before);
  idle(1);
  EXPECT_EQ(lpt->command_pid(), -1);
  AwaitEnd(before);

  // With no time-out the job lasts until the program ends.
  t.machine().dos().set_start_hook(nullptr);
  MachineConfig lasting = conf;
  lasting.printers[0x378].timeout_seconds = 0;
  TestMachine t2(lasting, root);
  ParallelPort* lpt2 = t2.machine().printers().adapter(0x378);
  t2.Run([] { LPrint("three\x0c", false); });
  const pid_t only = lpt2->command_pid();
  t2.script().Wait(3600).Type("k");
  t2.Run([] { WaitKey(); });
  EXPECT_EQ(lpt2->command_pid(), only);
  EXPECT_EQ(t2.machine().printers().Finish().failed, "");
  EXPECT_EQ(ReadFile(out), "one\x0ctwo\x0c" "back\x0cthree\x0c");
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

// A job ended by the time-out whose command then fails: the printer is in fault until the
// program hears so, and the next print after that starts the command again.
TEST(PrinterSinks, AJobFailedAfterItsTimeOutIsHeardAtTheNextPrint) {
  TempDir dir;
  const auto out = dir.path() / "out";
  TestMachine t(WithSink(CommandSink({"sh", "-c", "cat >> \"$0\"; echo queue down >&2; exit 1", out.string()})),
                dir.path());
  ParallelPort* lpt = t.machine().printers().adapter(0x378);
  t.Run([] { LPrint("one\x0c", false); });
  const pid_t first = lpt->command_pid();
  t.script().Wait(6).Type("k");
  t.Run([] { WaitKey(); });
  AwaitEnd(first);
  EXPECT_EQ(Int17(0x02, 0), 0x18);  // a status read hears of it
  RunResult r = t.Run([] { LPrint("two\x0c", false); });
  EXPECT_EQ(r.message, "Device fault");
  EXPECT_EQ(t.machine().printers().fault_note(),
            "printer.378 (command sh -c 'cat >> \"$0\"; echo queue down >&2; exit 1' " + ShellWords({out.string()}) +
                "): ended with exit status 1: queue down");
  t.clock().Advance(ParallelPort::kRetryMicros);
  EXPECT_EQ(t.Run([] { LPrint("three\x0c", false); }).how, RunResult::How::Returned);
  EXPECT_GT(lpt->command_pid(), 0);
  // Heard once; the second job's failure is the one the end names.
  const std::string end = t.machine().printers().Finish().failed;
  EXPECT_TRUE(end.ends_with("): ended with exit status 1: queue down\n")) << end;
  EXPECT_EQ(ReadFile(out), "one\x0cthree\x0c");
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

TEST(PrinterSinks, ACommandThatNeverReadsTimesOutAndIsLeftToFinish) {
  TempDir dir;
  auto t = std::make_unique<TestMachine>(WithSink(CommandSink({"sleep", "100000"})), dir.path());
  ParallelPort* lpt = t->machine().printers().adapter(0x378);
  const int64_t start = t->clock().LocalMicros();
  RunResult r = t->Run([] { LPrint(ManyLines(4 << 20), false); });
  EXPECT_EQ(r.message, "Device timeout");
  EXPECT_EQ(t->machine().printers().fault_note(), "printer.378 (command sleep 100000): takes no data");
  // The BIOS gave the printer its time-out on the machine's clock, and the busy printer shows.
  EXPECT_GE(t->clock().LocalMicros() - start, Printers::kBusyTimeoutMicros);
  EXPECT_EQ(Int17(0x02, 0), 0x10);
  EXPECT_EQ(Int17(0x00, 0, 'x'), 0x11);
  // The machine goes without waiting for it longer than it was told, and without stopping it.
  const pid_t pid = lpt->command_pid();
  ASSERT_GT(pid, 0);
  lpt->set_end_wait(0);
  t.reset();
  EXPECT_EQ(::kill(pid, 0), 0);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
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

TEST(PrinterSinks, AFailedSinkIsTriedAgainAtTheNextByteASecondLater) {
  TempDir dir;
  const auto blocker = dir.path() / "printers";
  std::ofstream(blocker) << "a file where the directory should be";
  const auto sink = blocker / "378.prn";
  TestMachine t(WithSink(FileSink(sink)), dir.path());
  EXPECT_EQ(Int17(0x00, 0, 'a'), 0x19);
  EXPECT_EQ(Int17(0x02, 0), 0x18);
  EXPECT_EQ(t.machine().printers().fault_note(),
            "printer.378 (file " + sink.string() + "): Not a directory");
  std::filesystem::remove(blocker);
  // Within the second the printer stays failed; the byte is not printed.
  t.clock().Advance(ParallelPort::kRetryMicros / 2);
  EXPECT_EQ(Int17(0x00, 0, 'b'), 0x19);
  t.clock().Advance(ParallelPort::kRetryMicros);
  EXPECT_EQ(Int17(0x00, 0, 'c'), 0x90);
  EXPECT_EQ(Int17(0x02, 0), 0x90);
  EXPECT_EQ(ReadFile(sink), "c");
  EXPECT_EQ(t.machine().printers().fault_note(), "");
}

TEST(PrinterSinks, AProgramThatAsksFirstSeesThePrinterComeBack) {
  TempDir dir;
  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  TestMachine t(WithSink(FileSink(fifo)), dir.path());
  EXPECT_EQ(Int17(0x00, 0, 'a'), 0x19);  // nobody reads
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Int17(0x02, 0), 0x18);
  t.clock().Advance(ParallelPort::kRetryMicros);
  EXPECT_EQ(Int17(0x02, 0), 0x90);
  EXPECT_EQ(Int17(0x00, 0, 'b'), 0x90);
  EXPECT_EQ(Int17(0x02, 0), 0x90);
  char buf[8] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 1);
  EXPECT_EQ(buf[0], 'b');
  ::close(reader);
}

TEST(PrinterSinks, BytesTakenBeforeAFailureArePrintedOnTheRetry) {
  // A full disk: what the printer took is kept, the byte it refused is not, and once there is
  // room again nothing is lost and nothing printed twice.
  TempDir dir;
  const auto fifo = dir.path() / "pipe";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  TestMachine t(WithSink(FileSink(fifo)), dir.path());
  EXPECT_EQ(Int17(0x00, 0, 'k'), 0x90);  // held
  ::close(reader);
  EXPECT_EQ(Int17(0x00, 0, '\x0c'), 0x19);  // refused: the sink failed on the page
  reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  t.clock().Advance(ParallelPort::kRetryMicros);
  EXPECT_EQ(Int17(0x00, 0, '\x0c'), 0x90);
  char buf[8] = {};
  EXPECT_EQ(::read(reader, buf, sizeof buf), 2);
  EXPECT_EQ(std::string(buf, 2), "k\x0c");
  ::close(reader);
}

TEST(PrinterSinks, TheNoteNamesTheSinkAndTheHostsReason) {
  struct Case {
    const char* what;
    MachineConfig conf;
    std::string note;
  };
  MachineConfig missing = WithSink(CommandSink({"/nonexistent/lp", "-d", "x"}));
  MachineConfig offline;
  offline.printers[0x378].status = PrinterStatusKind::Offline;
  MachineConfig no_lpt1;
  no_lpt1.lpt[0] = 0;
  MachineConfig control = WithSink(CommandSink({"/nonexistent/\x1b]2;x\x07"}));
  const Case cases[] = {
      {"command not found", missing, "printer.378 (command /nonexistent/lp -d x): not found"},
      {"set in machine.conf", offline, "printer.378.status = offline"},
      {"no adapter", no_lpt1, "LPT1: no adapter in the BIOS printer table (lpt in machine.conf, or a port exchange kept in KVY_ROOT/state)"},
      {"control bytes shown", control, "printer.378 (command '/nonexistent/\\x1B]2;x\\x07'): not found"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    TestMachine t(c.conf, dir.path());
    RunResult r = t.Run([] { LPrint("x"); });
    EXPECT_EQ(r.how, RunResult::How::Error) << c.what;
    EXPECT_EQ(t.machine().printers().fault_note(), c.note) << c.what;
  }
}

}  // namespace
}  // namespace pc
