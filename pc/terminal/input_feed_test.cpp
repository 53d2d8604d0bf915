#include "pc/terminal/input_feed.h"

#include <gtest/gtest.h>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

InputEvent KeyEvent(uint8_t scan_code, uint8_t ascii, bool alt = false) {
  InputEvent e;
  e.kind = InputEvent::Kind::Key;
  e.scan = scan_code;
  e.ascii = ascii;
  e.alt = alt;
  return e;
}

void ClearAltBit(Machine& m) {
  // What the menu engine does when it opens.
  m.memory().Set8(bda::kSegment, bda::kKbdFlags, uint8_t(m.memory().Get8(bda::kSegment, bda::kKbdFlags) & ~bda::kAltBit));
}

class InputFeedTest : public ::testing::Test {
 protected:
  testing::TestMachine tm;
  Machine& m = tm.machine();
  InputFeed feed;
};

TEST_F(InputFeedTest, AltKeyWaitsForTheProgramToClearTheAltBit) {
  feed.Push(KeyEvent(0x21, 'f', true));
  feed.Push(KeyEvent(0x2D, 'x'));
  feed.Deliver(m, 0);
  EXPECT_TRUE(m.keyboard().AltHeld());
  EXPECT_TRUE(m.keyboard().Empty());
  EXPECT_EQ(feed.deadline(), InputFeed::kAltHoldMicros);
  feed.Deliver(m, 1000);
  EXPECT_TRUE(m.keyboard().Empty()) << "the key behind the held one waits too";

  ClearAltBit(m);
  feed.Deliver(m, 2000);
  EXPECT_EQ(m.keyboard().PopWord(), 0x2166) << "the plain letter: Alt was cleared before it came";
  EXPECT_EQ(m.keyboard().PopWord(), 0x2D78);
  EXPECT_FALSE(m.keyboard().AltHeld());
  EXPECT_EQ(m.memory().Get8(bda::kSegment, bda::kKbdFlags2) & 0x02, 0) << "left Alt let go";
  EXPECT_EQ(feed.deadline(), -1);
  EXPECT_TRUE(feed.empty());
}

TEST_F(InputFeedTest, AltKeyGoesWithAltWhenTheProgramDoesNotLook) {
  feed.Push(KeyEvent(0x21, 'f', true));
  feed.Deliver(m, 0);
  feed.Deliver(m, InputFeed::kAltHoldMicros - 1);
  EXPECT_TRUE(m.keyboard().Empty());
  feed.Deliver(m, InputFeed::kAltHoldMicros);
  EXPECT_EQ(m.keyboard().PopWord(), 0x2100) << "Alt+F as the BIOS gives it";
  EXPECT_FALSE(m.keyboard().AltHeld());
}

TEST_F(InputFeedTest, AltTapPressesAndReleasesAltOnly) {
  InputEvent tap;
  tap.kind = InputEvent::Kind::AltTap;
  feed.Push(tap);
  feed.Deliver(m, 0);
  EXPECT_TRUE(m.keyboard().AltHeld());
  ClearAltBit(m);
  feed.Deliver(m, 10);
  EXPECT_FALSE(m.keyboard().AltHeld());
  EXPECT_TRUE(m.keyboard().Empty());
  EXPECT_TRUE(feed.empty());
}

TEST_F(InputFeedTest, ModifiersAndMouseReachTheHardwareInOrder) {
  InputEvent alt;
  alt.kind = InputEvent::Kind::Modifier;
  alt.modifier = Modifier::Alt;
  alt.down = true;
  feed.Push(alt);
  feed.Deliver(m, 0);
  EXPECT_TRUE(m.keyboard().AltHeld()) << "a real Alt press is not held back";
  alt.down = false;
  feed.Push(alt);

  InputEvent move, press, release;
  move.kind = InputEvent::Kind::MouseMove;
  move.column = 120;  // beyond the screen: the pointer stops at its edge
  move.row = 40;
  press.kind = InputEvent::Kind::MousePress;
  release.kind = InputEvent::Kind::MouseRelease;
  feed.Push(move);
  feed.Push(press);
  feed.Push(release);
  feed.Deliver(m, 0);
  EXPECT_FALSE(m.keyboard().AltHeld());
  EXPECT_EQ(m.mouse().pointer_col(), 79);
  EXPECT_EQ(m.mouse().pointer_row(), 24);

  // The click is seen by one position call before its release counts.
  Regs r;
  r.ax = 3;
  m.mouse().Interrupt33(r);
  EXPECT_EQ(r.bx, 1);
  r.ax = 3;
  m.mouse().Interrupt33(r);
  EXPECT_EQ(r.bx, 0);
}

}  // namespace
}  // namespace pc
