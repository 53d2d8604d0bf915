#include <gtest/gtest.h>

#include "pc/bda.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::TestMachine;

TEST(Keyboard, PokingHeadToTailEmptiesTheBuffer) {
  TestMachine t;
  Keyboard& kb = t.machine().keyboard();
  kb.Press(0x1E, 'a');
  kb.Press(0x30, 'b');
  ASSERT_FALSE(kb.Empty());
  // The suite empties the buffer by copying the low byte of the tail into the head.
  Poke(bda::kSegment, bda::kKbdHead, Peek(bda::kSegment, bda::kKbdTail));
  EXPECT_TRUE(kb.Empty());
  EXPECT_EQ(Inkey(), "");
  kb.Press(0x2E, 'c');
  EXPECT_EQ(Inkey(), "c");
}

TEST(Keyboard, RingHoldsFifteenKeysAndWraps) {
  TestMachine t;
  Keyboard& kb = t.machine().keyboard();
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 15; ++i) EXPECT_TRUE(kb.Press(0x1E, uint8_t('a' + i)));
    EXPECT_FALSE(kb.Press(0x1E, 'z'));  // full: the key is lost, the others stay
    for (int i = 0; i < 15; ++i) EXPECT_EQ(Inkey(), std::string(1, char('a' + i)));
    EXPECT_TRUE(kb.Empty());
  }
}

TEST(Keyboard, TranslationFollowsTheFlagsWhenTheKeyArrives) {
  TestMachine t;
  Keyboard& kb = t.machine().keyboard();
  kb.SetModifier(Modifier::Alt, true);
  EXPECT_EQ(Peek(bda::kSegment, bda::kKbdFlags) & 0x08, 0x08);
  kb.Press(0x21, 'f');  // Alt+F: no character, the scan code
  // A program clears the Alt bit while the key is still held: the next letter is plain.
  Poke(bda::kSegment, bda::kKbdFlags, Peek(bda::kSegment, bda::kKbdFlags) & ~0x08);
  kb.Press(0x21, 'f');
  kb.SetModifier(Modifier::Alt, true);
  kb.Press(0x03, '2');  // Alt with the top row
  kb.SetModifier(Modifier::Alt, false);
  kb.Press(scan::kDown, 0);
  EXPECT_EQ(Inkey(), std::string("\0\x21", 2));
  EXPECT_EQ(Inkey(), "f");
  EXPECT_EQ(Inkey(), std::string("\0\x79", 2));
  EXPECT_EQ(Inkey(), std::string("\0\x50", 2));
  EXPECT_EQ(Peek(bda::kSegment, bda::kKbdFlags) & 0x08, 0);
}

TEST(Keyboard, BiosServiceReadsPeeksAndReportsFlags) {
  TestMachine t;
  t.machine().keyboard().Press(0x1C, '\r');
  InterruptRegisters r;
  r.ax = 0x0100;
  CallInterrupt(0x16, r, r);
  EXPECT_FALSE(r.flags & 0x40);
  EXPECT_EQ(r.ax, 0x1C0D);
  r.ax = 0x0000;
  CallInterrupt(0x16, r, r);
  EXPECT_EQ(r.ax, 0x1C0D);
  r.ax = 0x0100;
  CallInterrupt(0x16, r, r);
  EXPECT_TRUE(r.flags & 0x40);
  t.machine().keyboard().SetModifier(Modifier::Ctrl, true);
  r.ax = 0x0200;
  CallInterrupt(0x16, r, r);
  EXPECT_EQ(r.ax & 0xFF, 0x04);
}

TEST(Keyboard, OneKeySplitsExtendedKeys) {
  TestMachine t;
  t.script().Key(scan::kUp).Type("x");
  std::string a, b, c;
  auto res = t.Run([&] {
    a = OneKey();
    b = OneKey();
    c = OneKey();
  });
  EXPECT_EQ(res.how, testing::RunResult::How::Returned);
  EXPECT_EQ(a, std::string(1, '\0'));
  EXPECT_EQ(b, "\x48");
  EXPECT_EQ(c, "x");
}

// DOS hands an extended key over as 00h and then its scan code, even when more keys were
// typed behind it; a flush (function 0Ch) drops the owed half too.
TEST(Keyboard, DosKeyInputKeepsAnExtendedKeysTwoHalvesTogether) {
  TestMachine t;
  Keyboard& kb = t.machine().keyboard();
  auto dos = [](uint16_t ax, uint16_t dx = 0) {
    InterruptRegisters r;
    r.ax = ax;
    r.dx = dx;
    CallInterrupt(0x21, r, r);
    return r;
  };
  kb.Press(scan::kF1, 0);
  kb.Press(0x1E, 'a');
  kb.Press(scan::kDown, 0);
  std::string got;
  for (uint16_t ax : {0x0700, 0x0700, 0x0600, 0x0800, 0x0600}) {
    got += char(dos(ax, 0xFF).ax & 0xFF);
    if (got.size() == 4) {
      EXPECT_EQ(dos(0x0B00).ax & 0xFF, 0xFF);  // the owed half is waiting
    }
  }
  EXPECT_EQ(got, std::string("\0\x3B" "a" "\0\x50", 5));
  EXPECT_EQ(dos(0x0B00).ax & 0xFF, 0x00);
  kb.Press(scan::kUp, 0);
  EXPECT_EQ(dos(0x0700).ax & 0xFF, 0);
  dos(0x0C00);
  EXPECT_EQ(dos(0x0B00).ax & 0xFF, 0x00);
  kb.Press(0x30, 'b');
  EXPECT_EQ(dos(0x0700).ax & 0xFF, 'b');
}

TEST(Keyboard, WaitingForAKeyThatNeverComesEndsTheScript) {
  TestMachine t;
  auto res = t.Run([] { OneKey(); });
  EXPECT_EQ(res.how, testing::RunResult::How::Exhausted);
}

}  // namespace
}  // namespace pc
