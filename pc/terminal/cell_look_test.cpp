/*
 * Checks the code page 437 mapping in both directions, then runs a table of attributes through
 * LookOf, comparing whole CellLook values, and ends with the pointer's inversion.
 */
#include "pc/terminal/cell_look.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace pc
