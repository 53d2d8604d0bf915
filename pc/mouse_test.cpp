#include <gtest/gtest.h>

#include <vector>

#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::TestMachine;

InterruptRegisters MouseFn(int ax, int bx = 0) {
  InterruptRegisters r;
  r.ax = ax;
  r.bx = bx;
  CallInterrupt(0x33, r, r);
  return r;
}

TEST(MouseDriver, ResetShowHideCounter) {
  TestMachine t;
  EXPECT_EQ(MouseFn(0).ax, 0xFFFF);
  EXPECT_FALSE(t.machine().mouse().pointer_visible());
  MouseFn(1);
  EXPECT_TRUE(t.machine().mouse().pointer_visible());
  MouseFn(1);  // the counter never rises above 0
  MouseFn(2);
  EXPECT_FALSE(t.machine().mouse().pointer_visible());
  // Two more hides take the counter from -1 to -3, so three shows are needed.
  MouseFn(2);
  MouseFn(2);
  MouseFn(1);
  MouseFn(1);
  EXPECT_FALSE(t.machine().mouse().pointer_visible());
  MouseFn(1);
  EXPECT_TRUE(t.machine().mouse().pointer_visible());
}

TEST(MouseDriver, PositionsInPixelsAndCounters) {
  TestMachine t;
  pc::Mouse& m = t.machine().mouse();
  m.MoveTo(10, 3);
  auto r = MouseFn(3);
  EXPECT_EQ(r.cx, 72);
  EXPECT_EQ(r.dx, 16);
  EXPECT_EQ(r.bx, 0);
  m.Press(0);
  m.Release(0);  // held back until a position call has seen the press, and a short click on
  EXPECT_EQ(MouseFn(3).bx, 1);
  EXPECT_EQ(MouseFn(3).bx, 1);
  t.clock().Advance(pc::Mouse::kShortestClickMicros);
  EXPECT_EQ(MouseFn(3).bx, 0);
  m.Press(1);
  m.Release(1);
  m.Press(0);
  EXPECT_EQ(MouseFn(3).bx, 3);
  t.clock().Advance(pc::Mouse::kShortestClickMicros);
  r = MouseFn(5, 0);
  EXPECT_EQ(r.bx, 2);  // two presses of the left button
  EXPECT_EQ(MouseFn(5, 0).bx, 0);
  EXPECT_EQ(MouseFn(6, 0).bx, 1);
  EXPECT_EQ(MouseFn(6, 1).bx, 1);
  EXPECT_EQ(MouseFn(6, 1).bx, 0);
  EXPECT_EQ(t.machine().mouse().log().size(), 10u);
}

TEST(MouseDriver, ADoubleClickBeforeThePollIsSeenAsTwoClicks) {
  TestMachine t;
  pc::Mouse& m = t.machine().mouse();
  m.Press(0);
  m.Release(0);
  m.Press(0);
  m.Release(0);
  // The program polls once each time a short click lasts.
  auto poll = [&] {
    std::vector<int> seen;
    for (int i = 0; i < 4; ++i) {
      seen.push_back(MouseFn(3).bx);
      t.clock().Advance(pc::Mouse::kShortestClickMicros);
    }
    return seen;
  };
  EXPECT_EQ(poll(), (std::vector<int>{1, 0, 1, 0}));
  EXPECT_EQ(MouseFn(5, 0).bx, 2);
  EXPECT_EQ(MouseFn(6, 0).bx, 2);
  // A click of another button goes its own way meanwhile.
  m.Press(0);
  m.Release(0);
  m.Press(1);
  m.Press(0);
  EXPECT_EQ(poll(), (std::vector<int>{3, 2, 3, 3}));
}

// A waiting program wakes when a held-back release is due, not at the next change of the clock
// or the longest wait: a click of no length opens its title as soon as a short one does.
TEST(MouseDriver, AWaitEndsWhenAHeldBackReleaseIsDue) {
  TestMachine t;
  pc::Machine& m = t.machine();
  const int64_t step = 30000;
  m.mouse().Press(0);
  m.mouse().Release(0);
  EXPECT_EQ(MouseFn(3).bx, 1);
  EXPECT_EQ(m.wait().WaitLimit(), pc::Mouse::kShortestClickMicros);
  t.clock().Advance(step);
  EXPECT_EQ(MouseFn(3).bx, 1);
  EXPECT_EQ(m.wait().WaitLimit(), pc::Mouse::kShortestClickMicros - step);
  t.clock().Advance(pc::Mouse::kShortestClickMicros - step);
  EXPECT_EQ(MouseFn(3).bx, 0);
  EXPECT_EQ(m.wait().WaitLimit(), pc::WaitPolicy::kMaxWaitMicros);
  // A release that is due but waits for a position call the program does not make is no
  // reason to stay awake.
  m.mouse().Press(0);
  m.mouse().Release(0);
  EXPECT_EQ(MouseFn(3).bx, 1);
  t.clock().Advance(2 * pc::Mouse::kShortestClickMicros);
  EXPECT_EQ(m.wait().WaitLimit(), pc::WaitPolicy::kMaxWaitMicros);
  EXPECT_EQ(MouseFn(3).bx, 0);
}

TEST(MouseDriver, WithoutADriverEveryCallIsHarmless) {
  MachineConfig cfg;
  cfg.mouse = false;
  TestMachine t(cfg);
  EXPECT_EQ(MouseFn(0).ax, 0);
  t.machine().mouse().Press(0);
  // Functions 1 and 2 return BX as passed, here 0; 3, 5 and 6 clear it despite the press.
  for (int f : {1, 2, 3, 5, 6}) EXPECT_EQ(MouseFn(f).bx, 0) << f;
  EXPECT_FALSE(t.machine().mouse().pointer_visible());
}

}  // namespace
}  // namespace pc
