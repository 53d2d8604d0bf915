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
    for (int i = 0; i < 2 * WaitPolicy::kPollsBeforeWait; ++i) Inkey();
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
