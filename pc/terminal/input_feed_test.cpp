#include "pc/terminal/input_feed.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/runtime.h"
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

// A program that does not look at the Alt bit lets each hold run out; Alt keys typed faster
// than that (a key held down) would each wait a hold's time behind the one before. Once a hold
// has run out, the Alt keys already waiting behind it go at once, each still with Alt.
TEST_F(InputFeedTest, AltKeysBehindAHoldThatRanOutDoNotWaitAgain) {
  constexpr int kKeys = 40;
  for (int i = 0; i < kKeys; ++i) feed.Push(KeyEvent(0x2D, 'x', true));
  feed.Push(KeyEvent(0x01, 0x1B));
  // The program reads every key as it comes, a millisecond apart.
  int alt_x = 0;
  int64_t now = 0, esc_at = -1;
  for (; now <= 3 * InputFeed::kAltHoldMicros && esc_at < 0; now += 1000) {
    feed.Deliver(m, now);
    while (auto w = m.keyboard().PopWord()) {
      if (*w == 0x2D00) ++alt_x;
      else if (*w == 0x011B) esc_at = now;
      else ADD_FAILURE() << std::hex << *w;
    }
  }
  EXPECT_EQ(alt_x, kKeys);
  EXPECT_GE(esc_at, InputFeed::kAltHoldMicros);
  EXPECT_LE(esc_at, InputFeed::kAltHoldMicros + 5000);
  EXPECT_FALSE(m.keyboard().AltHeld());

  // The run is over: the next Alt key is held for the program's look again.
  feed.Push(KeyEvent(0x21, 'f', true));
  feed.Deliver(m, now);
  EXPECT_TRUE(m.keyboard().AltHeld());
  EXPECT_TRUE(m.keyboard().Empty());
  ClearAltBit(m);
  feed.Deliver(m, now + 1000);
  EXPECT_EQ(m.keyboard().PopWord(), 0x2166);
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

  // A click that came whole stays down for every position call of a short click's time.
  auto buttons = [&] {
    Regs r;
    r.ax = 3;
    m.mouse().Interrupt33(r);
    return int(r.bx);
  };
  EXPECT_EQ(buttons(), 1);
  EXPECT_EQ(buttons(), 1);
  tm.clock().Advance(Mouse::kShortestClickMicros);
  EXPECT_EQ(buttons(), 0);
}

// The terminal's input path without a terminal: bytes go through the decoder into the feed,
// which the machine drains whenever the program polls.
class FeedFrontEnd : public FrontEnd {
 public:
  explicit FeedFrontEnd(testing::TestMachine& tm) : tm_(tm) { tm.machine().set_frontend(this); }
  ~FeedFrontEnd() override { tm_.machine().set_frontend(&tm_.frontend()); }
  void Paste(std::string_view bytes) {
    Decoder d;
    d.Feed(bytes, 0);
    for (const InputEvent& e : d.Take()) feed.Push(e);
  }
  void Pump(Machine& m) override { feed.Deliver(m, 0); }
  // Once the paste is used up the empty script ends the run.
  void Wait(Machine& m) override {
    feed.Deliver(m, 0);
    if (m.keyboard().Empty()) tm_.frontend().Wait(m);
  }
  InputFeed feed;

 private:
  testing::TestMachine& tm_;
};

std::string Paste200() {
  std::string s;
  for (int i = 0; s.size() < 200; ++i) s += "Quarterly Report " + std::to_string(i) + " ";
  s.resize(199);
  return s + ".";
}

TEST(InputFeedPaste, NothingPastedIsLost) {
  const std::string text = Paste200();
  {
    testing::TestMachine tm;
    FeedFrontEnd fe(tm);
    fe.Paste(text + "\r");
    std::string value;
    EXPECT_EQ(tm.Run([&] { value = pc::InputValue(); }).how, testing::RunResult::How::Returned);
    EXPECT_EQ(value, text) << "a typed value";
  }
  {
    testing::TestMachine tm;
    FeedFrontEnd fe(tm);
    fe.Paste(text);
    std::string keys;
    EXPECT_EQ(tm.Run([&] {
                for (size_t i = 0; i < text.size(); ++i) keys += pc::OneKey();
              }).how,
              testing::RunResult::How::Returned);
    EXPECT_EQ(keys, text) << "one key per question";
  }
}

// What the terminal sends for characters in and beyond the code page, as a typed value gets it:
// a character the code page cannot hold is refused, one it holds is typed.
TEST(InputFeedPaste, CharactersBeyondTheCodePageAreNotTyped) {
  const struct {
    const char* name;
    std::string bytes, value;
  } cases[] = {
      {"euro sign", "a\xe2\x82\xac" "b", "ab"},
      {"emoji", "\xf0\x9f\x98\x80" "x", "x"},
      {"alpha, E0h in the code page", "a\xce\xb1", "a\xe0"},
      {"box line", "\xe2\x95\x90", "\xcd"},
  };
  for (const auto& c : cases) {
    testing::TestMachine tm;
    FeedFrontEnd fe(tm);
    fe.Paste(c.bytes + "\r");
    std::string value;
    EXPECT_EQ(tm.Run([&] { value = pc::LineInput(true); }).how, testing::RunResult::How::Returned) << c.name;
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(tm.Row(1).substr(0, c.value.size()), c.value) << c.name;
  }
}

// A program that does not read keys (a menu bar waiting for Alt) still gets Alt and the mouse
// past a full buffer, and when it empties the buffer the keys waiting behind it go too.
TEST_F(InputFeedTest, KeysWaitForRoomButNeitherAltNorTheMouseWaitsForThem) {
  for (int i = 0; i < 20; ++i) feed.Push(KeyEvent(0x1E, 'a'));
  InputEvent alt;
  alt.kind = InputEvent::Kind::Modifier;
  alt.modifier = Modifier::Alt;
  alt.down = true;
  feed.Push(alt);
  InputEvent press;
  press.kind = InputEvent::Kind::MousePress;
  feed.Push(press);
  feed.Deliver(m, 0);
  EXPECT_EQ(m.keyboard().Count(), 15) << "the buffer holds 15";
  EXPECT_TRUE(m.keyboard().AltHeld());
  Regs r;
  r.ax = 3;
  m.mouse().Interrupt33(r);
  EXPECT_EQ(r.bx, 1);

  // Two keys read make room for two of the five waiting.
  m.keyboard().PopWord();
  m.keyboard().PopWord();
  feed.Deliver(m, 0);
  EXPECT_EQ(m.keyboard().Count(), 15);
  EXPECT_FALSE(feed.empty());

  // The program throws away what was typed ahead (head := tail): the last three go with it.
  m.memory().Set16(bda::kSegment, bda::kKbdHead, m.memory().Get16(bda::kSegment, bda::kKbdTail));
  feed.Deliver(m, 0);
  EXPECT_TRUE(m.keyboard().Empty());
  EXPECT_TRUE(feed.empty());
  feed.Push(KeyEvent(0x2D, 'x'));
  feed.Deliver(m, 0);
  EXPECT_EQ(m.keyboard().PopWord(), 0x2D00) << "a key typed afterwards comes, with Alt still held";
}

}  // namespace
}  // namespace pc
