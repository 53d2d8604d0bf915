// How long a waiting machine sleeps: until the next change of what the program reads of the
// clock, the end of a pause or a device's next moment, and never past a key.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/runtime.h"
#include "pc/spooler.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::RunResult;
using testing::TempDir;
using testing::TestMachine;

constexpr int64_t kTick = 54925;  // one clock tick, rounded down to the microsecond

// 10:30:00.300 on the test machines' day.
int64_t StartAtThreeTenths() { return testing::DefaultStart() + 300000; }

uint16_t TickWord() {
  InterruptRegisters r;
  r.ax = 0;
  CallInterrupt(0x1A, r, r);
  return uint16_t(r.dx);
}

TEST(IdleWait, TheLimitFollowsWhatTheProgramReads) {
  struct Case {
    const char* what;
    int64_t start;
    std::function<void(Machine&)> program;
    int64_t limit;
  };
  const int64_t start = StartAtThreeTenths();
  const int64_t before_midnight = MicrosFromDateTime(1991, 3, 14, 23, 59, 59) + 500000;
  const Case cases[] = {
      {"nothing read", start, [](Machine&) {}, WaitPolicy::kMaxWaitMicros},
      {"the time in seconds", start, [](Machine&) { TimeText(); }, 700000},
      // The count is 688211 at 10:30:00.300 and 688212 from 10:30:00.320180.
      {"the tick count through INT 1Ah", start, [](Machine&) { TickWord(); }, 20180},
      {"the tick count in the BIOS data area", start, [](Machine& m) { m.Peek(0x40, 0x6C); }, 20180},
      {"the runtime's timer", start, [](Machine&) { Timer(); }, 20180},
      {"seconds and ticks: the sooner", start, [](Machine&) { TimeText(), Timer(); }, 20180},
      {"the DOS time with hundredths", start + 4000, [](Machine& m) {
         Regs r;
         r.ax = 0x2C00;
         m.Interrupt(0x21, r);
       }, 6000},
      {"the date, long before midnight", start, [](Machine&) { DateText(); }, WaitPolicy::kMaxWaitMicros},
      {"the date, half a second before midnight", before_midnight, [](Machine&) { DateText(); }, 500000},
      {"the seconds, with a set time half a second on", start, [](Machine& m) {
         m.SetDateTimeOffset(500000);
         TimeText();
       }, 200000},
      {"a key waiting that the program does not look at", start, [](Machine& m) {
         m.keyboard().Press(0x1E, 'a');
         TimeText();
       }, 700000},
      {"a pause with a quarter second to go", start, [](Machine& m) {
         m.wait().NoteDeadline(m.clock().SteadyMicros() + 250000);
       }, 250000},
      {"a pause with two seconds to go", start, [](Machine& m) {
         m.wait().NoteDeadline(m.clock().SteadyMicros() + 2000000);
       }, WaitPolicy::kMaxWaitMicros},
      {"a pause that is due", start, [](Machine& m) { m.wait().NoteDeadline(m.clock().SteadyMicros() - 1); }, 0},
      {"the seconds, read before many polls", start, [](Machine& m) {
         TimeText();
         for (int i = 0; i < WaitPolicy::kPollsRemembered; ++i) {
           m.Peek(0x40, 0x17);
           m.wait().Activity();  // no wait in between
         }
       }, WaitPolicy::kMaxWaitMicros},
      {"a printer holding bytes its sink has not taken", start, [](Machine& m) {
         m.printers().BiosPrint(0, 'A');
       }, ParallelPort::kHeldRetryMicros},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t({}, {}, c.start);
    c.program(t.machine());
    EXPECT_EQ(t.machine().wait().WaitLimit(), c.limit);
  }
}

// Wherever in a tick or a second the program reads, the wait ends on the microsecond at which
// what it read changes.
TEST(IdleWait, TheLimitEndsWhereTheReadingChanges) {
  const std::function<std::string()> readings[] = {
      [] { return std::to_string(Timer()); },
      [] { return TimeText(); },
  };
  for (int64_t offset : {int64_t(0), int64_t(1), int64_t(27462), kTick, int64_t(999999)}) {
    for (const auto& read : readings) {
      SCOPED_TRACE(offset);
      TestMachine t({}, {}, testing::DefaultStart() + offset);
      const std::string seen = read();
      const int64_t limit = t.machine().wait().WaitLimit();
      ASSERT_GT(limit, 0);
      t.clock().Advance(limit - 1);
      EXPECT_EQ(read(), seen);
      t.clock().Advance(1);
      EXPECT_NE(read(), seen);
    }
  }
}

// Each timed wait of the suite's kinds, with the machine sleeping as long as it may and no key
// coming: its length stays within one tick, and the machine wakes no more often than what the
// wait looks at changes.
TEST(IdleWait, TimedWaitsKeepTheirLength) {
  struct Case {
    const char* what;
    std::function<void()> program;
    int64_t length;
    int max_waits;
  };
  const Case cases[] = {
      {"a two-second message", [] { Pause(2); }, 2000000, 3},
      {"a three-second message", [] { Pause(3); }, 3000000, 4},
      {"a delay on the runtime's timer", [] {
         const double end = Timer() + 2;
         while (Timer() < end) {
         }
       }, 2000000, 40},
      {"a wait for the next tick", [] {
         const uint16_t start = TickWord();
         while (uint16_t(TickWord() - start) < 1) {
         }
       }, 20180, 2},
      {"eighteen ticks", [] {
         const uint16_t start = TickWord();
         while (uint16_t(TickWord() - start) < 18) {
         }
       }, 20180 + 17 * kTick, 20},
      {"a tone of nine ticks", [] { Sound(440, 9.1); }, 499822, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t({}, {}, StartAtThreeTenths());
    t.script().Wait(10);
    const int64_t before = t.machine().NowMicros();
    EXPECT_EQ(t.Run(c.program).how, RunResult::How::Returned);
    const int64_t took = t.machine().NowMicros() - before;
    EXPECT_LT(std::abs(took - c.length), kTick) << took;
    EXPECT_LE(t.frontend().waits(), c.max_waits);
  }
}

// The host's clock put back a minute in the middle of the wait: a message and a tone keep their
// length; a wait on the time of day runs until the time of day has passed its end.
TEST(IdleWait, TheClockPutBackLengthensOnlyWaitsOnTheTimeOfDay) {
  struct Case {
    const char* what;
    std::function<void()> program;
    int64_t length;
  };
  const Case cases[] = {
      {"a three-second message", [] { Pause(3); }, 3000000},
      {"a tone of nine ticks", [] { Sound(440, 9.1); }, 499822},
      {"a delay on the runtime's timer", [] {
         const double end = Timer() + 2;
         while (Timer() < end) {
         }
       }, 62000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestMachine t({}, {}, StartAtThreeTenths());
    t.script().Wait(100);
    const int64_t before = t.clock().SteadyMicros();
    t.clock().SetWhen(before + 200000, t.clock().LocalMicros() + 200000 - 60 * kMicrosPerSecond);
    EXPECT_EQ(t.Run(c.program).how, RunResult::How::Returned);
    const int64_t took = t.clock().SteadyMicros() - before;
    EXPECT_LT(std::abs(took - c.length), kTick) << took;
  }
}

TEST(IdleWait, AKeyEndsAPauseWhenItComes) {
  TestMachine t({}, {}, StartAtThreeTenths());
  t.script().Wait(0.5).Type("x");
  const int64_t before = t.machine().NowMicros();
  EXPECT_EQ(t.Run([] { Pause(2); }).how, RunResult::How::Returned);
  // Half a second, and the moment the scripted user takes between two actions.
  EXPECT_EQ(t.machine().NowMicros() - before, 500000 + 1000);
  EXPECT_FALSE(t.machine().keyboard().Empty());
}

// A queue that prints is work: the waiting machine wakes for it at the printer's pace.
TEST(IdleWait, APrintingQueueKeepsItsPace) {
  TempDir dir;
  std::filesystem::create_directories(dir.path() / "c");
  std::ofstream(dir.path() / "c" / "A.TXT", std::ios::binary) << std::string(1000, 'x');
  MachineConfig conf;
  conf.spooler_cps = 120;
  TestMachine t(conf, dir.path());
  Machine& m = t.machine();
  EXPECT_EQ(m.wait().WaitLimit(), WaitPolicy::kMaxWaitMicros);

  InterruptRegistersEx r;
  FarPtr name = m.StoreBytes("C:\\A.TXT");
  FarPtr packet = m.StoreBytes(std::string{'\0', char(name.off & 0xFF), char(name.off >> 8),
                                           char(name.seg & 0xFF), char(name.seg >> 8)});
  r.ax = 0x0101, r.ds = packet.seg, r.dx = packet.off;
  CallInterruptX(0x2F, r, r);
  ASSERT_FALSE(r.flags & Regs::kCarry);
  EXPECT_GT(m.wait().WaitLimit(), 0);
  EXPECT_LE(m.wait().WaitLimit(), kTick);

  // What the pace allows goes every second tick: the machine wakes about nine times a second.
  t.script().Wait(2);
  t.Run([] { WaitKey(); });
  const auto printed = testing::ReadFile(dir.path() / "printers" / "378.prn").size();
  EXPECT_GE(printed, 233u);
  EXPECT_LE(printed, 240u);
  EXPECT_LE(t.frontend().waits(), 2 * 10 + 2);
}

}  // namespace
}  // namespace pc
