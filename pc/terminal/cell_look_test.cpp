#include "pc/terminal/cell_look.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "pc/terminal/cp437.h"

namespace pc {
namespace {

TEST(Cp437, GlyphsAndTypedCharacters) {
  EXPECT_EQ(Cp437ToUnicode(0x00), U' ');
  EXPECT_EQ(Cp437ToUnicode(0xFF), U' ');
  EXPECT_EQ(Cp437ToUnicode(0x01), U'\u263A');  // the face
  EXPECT_EQ(Cp437ToUnicode(0x1F), U'\u25BC');
  EXPECT_EQ(Cp437ToUnicode('A'), U'A');
  EXPECT_EQ(Cp437ToUnicode(0x7F), U'\u2302');
  EXPECT_EQ(Cp437ToUnicode(0xC9), U'\u2554');  // double top-left corner
  EXPECT_EQ(Cp437ToUnicode(0xE1), U'\u00DF');
  // 0xFF stays out of the round trip: it shows as a space, as 0x00 does, so that glyph cannot lead
  // back to one byte.
  for (int ch = 0x80; ch < 0xFF; ++ch) EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(uint8_t(ch))), ch) << ch;
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), -1) << "the pictures of control codes are not typed";
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), -1);
}

TEST(CellLook, ColourAndMonochromeAttributes) {
  struct Case {
    uint8_t attr;
    bool mono, blinks;
    CellLook look;
  };
  // Each look lists glyph, foreground, background, blink, underline, in the order CellLook
  // declares them.
  const Case cases[] = {
      {0x1E, false, true, {U'x', 14, 1, false, false}},   // yellow on blue
      {0x70, false, true, {U'x', 0, 7, false, false}},    // the menu bar
      {0x8F, false, true, {U'x', 15, 0, true, false}},    // blinking white
      {0x9F, false, false, {U'x', 15, 9, false, false}},  // no blink: bright blue background
      {0x07, true, true, {U'x', 7, 0, false, false}},
      {0x0F, true, true, {U'x', 15, 0, false, false}},
      {0x01, true, true, {U'x', 7, 0, false, true}},      // underline
      {0x09, true, true, {U'x', 15, 0, false, true}},
      {0x70, true, true, {U'x', 0, 7, false, false}},     // reverse video
      {0x00, true, true, {U'x', 0, 0, false, false}},     // invisible
      {0x87, true, true, {U'x', 7, 0, true, false}},
  };
  // The cast makes a failure print the attribute as a number, not as a character.
  for (const Case& c : cases) EXPECT_EQ(LookOf('x', c.attr, c.mono, c.blinks), c.look) << int(c.attr);
  // 0x1E ^ 0x77 = 0x69: both colours flip, while bits 3 and 7 keep their values.
  EXPECT_EQ(PointerAttribute(0x1E), 0x69);
}

// Each combination the terminal can show gets a pair of its own, the same one every time, and no
// pair stands for two: with 8 colours and 64 pairs, pair 0 must be one of them.
TEST(ColourPairs, EveryCombinationTheTerminalShowsHasAPairOfItsOwn) {
  struct Case {
    int colors, pairs;
    size_t combinations;
    bool white_on_black;
  };
  const Case cases[] = {
      {8, 64, 64, true},         // xterm, linux, screen, tmux
      {8, 256, 64, false},
      {16, 256, 256, true},
      {256, 65536, 256, false},  // xterm-256color
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.colors) + " colours, " + std::to_string(c.pairs) + " pairs");
    ColourPairs table(c.colors, c.pairs);
    EXPECT_EQ(table.default_is_white_on_black(), c.white_on_black);
    std::map<std::pair<int, int>, short> pair_of;
    std::set<short> given;
    for (int fg = 0; fg < 16; ++fg) {
      for (int bg = 0; bg < 16; ++bg) {
        ColourPairs::Choice choice = table.For(fg, bg);
        auto shown = std::make_pair(choice.foreground, choice.background);
        auto [at, first] = pair_of.emplace(shown, choice.pair);
        EXPECT_EQ(at->second, choice.pair) << fg << " on " << bg;
        EXPECT_EQ(choice.fresh, first && choice.pair != 0) << fg << " on " << bg;
        EXPECT_LT(choice.pair, std::min(c.pairs, 0x7FFF));
        if (choice.pair == 0) {
          EXPECT_EQ(shown, std::make_pair(ColourPairs::kWhite, ColourPairs::kBlack));
        }
        EXPECT_EQ(choice.bold, c.colors < 16 && fg >= 8) << fg << " on " << bg;
        given.insert(choice.pair);
      }
    }
    EXPECT_EQ(pair_of.size(), c.combinations);
    EXPECT_EQ(given.size(), c.combinations) << "a pair stands for two combinations";
  }
  // BIOS order in, ANSI order out: yellow (6 bright) on blue (1) is ANSI 3 on 4.
  ColourPairs eight(8, 64);
  ColourPairs::Choice yellow = eight.For(14, 1);
  EXPECT_EQ(std::make_pair(yellow.foreground, yellow.background), std::make_pair(3, 4));
  // Without colours only reverse video and bold remain.
  ColourPairs none(0, 0);
  ColourPairs::Choice bar = none.For(0, 7), text = none.For(15, 0);
  EXPECT_TRUE(bar.reverse && !bar.bold && bar.pair == 0);
  EXPECT_TRUE(!text.reverse && text.bold && text.pair == 0);
}

}  // namespace
}  // namespace pc
