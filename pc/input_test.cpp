/*
 * Checks typed-value parsing, line input, pauses, the clock and sound. The parsing tables call the
 * parsers directly; the other tests first construct a TestMachine, because the runtime's functions
 * act on the current machine. Keys and waits are queued on its script before the input code runs
 * inside Run, and the outcome is then read from the screen, the clock, the speaker log or the bell
 * count.
 */
#include <gtest/gtest.h>

#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::RunResult;
using testing::TestMachine;

TEST(TypedValue, Parsing) {
  struct Case {
    const char* line;
    bool ok;
    const char* value;
  };
  const Case cases[] = {
      {"hello", true, "hello"},
      {"   \thello  ", true, "hello"},
      {"two words ", true, "two words"},
      {"a,b", false, ""},
      {"a,", false, ""},
      {"\"a, b\"", true, "a, b"},
      {"  \"quoted\"   ", true, "quoted"},
      {"\"quoted\"x", false, ""},
      {"\"open quote", true, "open quote"},
      {"", true, ""},
      {"   ", true, ""},
  };
  for (const auto& c : cases) {
    std::string v;
    EXPECT_EQ(ParseTypedValue(c.line, v), c.ok) << c.line;
    // ParseTypedValue stores the value before it looks at the rest of the line: "a,b" leaves "a"
    // in v and still returns false, so v has no meaning after a refusal.
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.line;
    }
  }
}

TEST(TypedValue, Numbers) {
  struct Case {
    const char* line;
    bool ok;
    int value;
  };
  // Halves go to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. &HFFFF is 65535, above 7FFFh,
  // and becomes 65535 - 65536 = -1. "12abc" fails because reading stops at the "a" with text left
  // over.
  const Case cases[] = {
      {"42", true, 42},     {" -7 ", true, -7},       {"+3", true, 3},       {"32767", true, 32767},
      {"-32768", true, -32768}, {"32768", false, 0},  {"-32769", false, 0},  {"abc", false, 0},
      {"12abc", false, 0},  {"2.5", true, 2},         {"3.5", true, 4},      {"1E3", true, 1000},
      {"&H10", true, 16},   {"&HFFFF", true, -1},     {"", true, 0},         {"1,2", false, 0},
      {"1 2", true, 12},
  };
  for (const auto& c : cases) {
    // No case expects -999, so a parse that succeeds without setting v shows up.
    int v = -999;
    EXPECT_EQ(ParseTypedNumber(c.line, v), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.line;
    }
  }
}

TEST(TypedValue, EchoBackspaceAndRedo) {
  TestMachine t;
  Color(14, 1);
  Cls();
  Locate(5, 10);
  // The two backspaces take back "x" and "2", and "1" followed by "3" makes 13. "abc" is refused
  // inside the second InputNumber call, which then reads 99.
  t.script().Type("12x\b\b3\r").Type("abc\r").Type("99\r");
  int a = 0, b = 0;
  auto r = t.Run([&] {
    a = InputNumber();
    b = InputNumber();
  });
  ASSERT_EQ(r.how, RunResult::How::Returned);
  EXPECT_EQ(a, 13);
  EXPECT_EQ(b, 99);
  // The blank after "13" stands where "x" was echoed, which shows that Backspace erases the cell
  // as well as the character in the line.
  EXPECT_EQ(t.Text(5, 10, 4), "13  ");
  // Foreground 14 on background 1 is 1 * 16 + 14 = 1Eh.
  EXPECT_EQ(t.Attr(5, 10), 0x1E);
  EXPECT_EQ(t.Text(6, 1, 3), "abc");
  EXPECT_EQ(t.Text(7, 1, 15), "Redo from start");
  EXPECT_EQ(t.Text(8, 1, 2), "99");
}

TEST(TypedLine, TakesTheLineAsTyped) {
  TestMachine t;
  t.script().Type("  a, \"b\"  \r");
  std::string line;
  t.Run([&] { line = LineInput(); });
  // LineInput bypasses ParseTypedValue, so blanks at the ends, the comma and the quotes stay.
  EXPECT_EQ(line, "  a, \"b\"  ");
}

TEST(TypedLine, KeysPastTheLongestLineChimeAndChangeNothing) {
  TestMachine t;
  Cls();
  const std::string full(255, 'a');
  // With 255 characters held, "x", "y" and "z" ring the bell. Backspace frees one place, "b" fills
  // it and "c" rings again: four bells.
  t.script().Type(full).Type("xyz").Type("\bb").Type("c\r");
  std::string line;
  ASSERT_EQ(t.Run([&] { line = LineInput(); }).how, RunResult::How::Returned);
  EXPECT_EQ(line, std::string(254, 'a') + "b");
  EXPECT_EQ(t.frontend().bells(), 4);
  // 255 characters from the top left end on row 4 at column 15.
  EXPECT_EQ(t.Text(4, 1, 16), std::string(14, 'a') + "b ");
}

TEST(Pause, EndsAfterItsTimeOrEarlyOnAKeyThatStays) {
  TestMachine t;
  // On the machine's own time: the timer counts whole ticks.
  int64_t begin = t.machine().NowMicros();
  // The scripted wait outlasts the pause, so no key can end it early.
  t.script().Wait(10);
  auto r = t.Run([] { Pause(2); });
  ASSERT_EQ(r.how, RunResult::How::Returned);
  double took = double(t.machine().NowMicros() - begin) / kMicrosPerSecond;
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 2.2);

  t.script().events().clear();  // what is left of the long wait
  double start = Timer();
  t.script().Wait(0.5).Type("k");
  r = t.Run([] { Pause(3); });
  ASSERT_EQ(r.how, RunResult::How::Returned);
  EXPECT_LT(Timer() - start, 1.0);
  // Pause looks at the buffer without taking the key, so it is still there for Inkey.
  EXPECT_EQ(Inkey(), "k");
}

TEST(Clock, TicksTimeAndDateFollowTheVirtualClock) {
  TestMachine t(MachineConfig{}, {}, MicrosFromDateTime(1999, 12, 31, 23, 59, 58));
  EXPECT_EQ(DateText(), "12-31-1999");
  EXPECT_EQ(TimeText(), "23:59:58");
  InterruptRegisters r;
  r.ax = 0;
  CallInterrupt(0x1A, r, r);
  uint32_t ticks = (uint32_t(r.cx) << 16) | r.dx;
  // 23:59:58 is 86400 - 2 = 86398 seconds after midnight.
  EXPECT_NEAR(ticks, 86398 * kTicksPerSecond, 1.0);
  EXPECT_EQ(ticks, PeekWord(0x40, 0x6C) | (uint32_t(PeekWord(0x40, 0x6E)) << 16));
  t.clock().Advance(3 * kMicrosPerSecond);
  EXPECT_EQ(DateText(), "01-01-2000");
  EXPECT_EQ(TimeText(), "00:00:01");
  // The handler writes AL but leaves AH at 0, so r can be passed again and still selects function
  // 00h.
  CallInterrupt(0x1A, r, r);
  EXPECT_EQ(r.ax & 0xFF, 1);  // midnight passed since the last read
  CallInterrupt(0x1A, r, r);
  EXPECT_EQ(r.ax & 0xFF, 0);
  EXPECT_LT(Timer(), 1.5);
}

TEST(Sound, TonesThroughTheTimerAreLoggedWithTheirLength) {
  TestMachine t;
  uint8_t before = In(0x61);
  Out(0x43, 0xB6);
  Out(0x42, 0x70);  // divisor 370h: about 1355 Hz
  Out(0x42, 0x03);
  // Bits 0 and 1 of port 61h let timer 2 drive the speaker; writing the old value back ends the
  // tone, and the idle time between is its logged length.
  Out(0x61, before | 3);
  Idle(1600);
  Out(0x61, before);
  Sound(700, 0.2);
  const auto& log = t.machine().speaker().log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_NEAR(log[0].frequency, 1193182.0 / 0x370, 0.01);
  EXPECT_NEAR(log[0].ticks, 1600 * WaitPolicy::kMicrosPerIdleIteration * kTicksPerSecond / 1e6, 0.01);
  EXPECT_EQ(log[1].frequency, 700);
  EXPECT_NEAR(log[1].ticks, 0.2, 1e-9);
  // 20 is below the lowest accepted frequency, 37, so Sound fails before it reaches the speaker.
  EXPECT_EQ(t.Run([] { Sound(20, 1); }).message, "Illegal function call");
}

// A program that sounds for every key it refuses takes the keys typed ahead without waiting
// for its tones, so that a run of such keys does not hold back the keys typed after it.
TEST(Sound, TheProgramWaitsForAToneUnlessAKeyIsWaiting) {
  const struct {
    const char* name;
    bool key_waiting;
    int64_t waited;
  } cases[] = {
      {"no key", false, int64_t(3 * kMicrosPerSecond / kTicksPerSecond)},
      {"a key typed ahead", true, 0},
  };
  for (const auto& c : cases) {
    TestMachine t;
    if (c.key_waiting) t.machine().keyboard().Press(0x1E, 'a');
    const int64_t start = t.machine().NowMicros();
    Sound(1000, 3);
    // The expected wait was cut to whole microseconds, hence the tolerance of one.
    EXPECT_NEAR(double(t.machine().NowMicros() - start), double(c.waited), 1.0) << c.name;
    ASSERT_EQ(t.machine().speaker().log().size(), 1u) << c.name;
    // The logged length is the full tone even when the program did not wait for it.
    EXPECT_EQ(t.machine().speaker().log()[0].ticks, 3) << c.name;
    EXPECT_EQ(Inkey(), c.key_waiting ? "a" : "") << c.name;
  }
}

}  // namespace
}  // namespace pc
