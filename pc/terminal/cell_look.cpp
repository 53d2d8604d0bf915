/*
 * Turns a video memory cell into a glyph, BIOS-order colours and attributes, then maps those
 * colours to the terminal's numbers and a colour pair. LookOf keeps no state, while ColourPairs
 * hands out pairs on first use and remembers them, so one table must serve the whole screen.
 */
#include "pc/terminal/cell_look.h"

#include <cstddef>

#include "pc/terminal/cp437.h"

namespace pc {

namespace {

// BIOS colour order (blue is 1, red is 4) to the terminal's ANSI order (red is 1, blue is 4).
constexpr int kAnsiOf[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

CellLook LookOf(uint8_t ch, uint8_t attr, bool monochrome, bool terminal_blinks) {
  CellLook look;
  look.glyph = Cp437ToUnicode(ch);
  bool blink_bit = attr & 0x80;
  if (monochrome) {
    bool bright = attr & 0x08;
    // The mask drops intensity and blink, so 0x87 is treated as 0x07 here and blinks further down.
    switch (attr & 0x77) {
      case 0x00:  // invisible
        look.foreground = 0;
        look.background = 0;
        break;
      case 0x70:  // reverse video
        look.foreground = 0;
        look.background = 7;
        break;
      default:
        look.foreground = bright ? 15 : 7;
        look.background = 0;
        look.underline = (attr & 0x07) == 0x01;
        break;
    }
  } else {
    look.foreground = attr & 0x0F;
    look.background = (attr >> 4) & 0x07;
  }
  if (blink_bit) {
    if (terminal_blinks) look.blink = true;
    else look.background |= 0x08;
  }
  return look;
}

// Pair numbers are kept in a short, hence the cap.
ColourPairs::ColourPairs(int colors, int pairs) : colors_(colors), pairs_(pairs < 0x7FFF ? pairs : 0x7FFF) {
  const int combinations = colors_ >= 16 ? 256 : colors_ >= 8 ? 64 : 0;
  // Pair 0 is not handed out: 64 pairs leave 63 for 64 combinations, so white on black takes pair
  // 0.
  white_on_black_ = combinations > 0 && pairs_ - 1 < combinations;
}

ColourPairs::Choice ColourPairs::For(int foreground, int background) {
  Choice c;
  if (colors_ >= 16) {
    c.foreground = kAnsiOf[foreground & 7] + (foreground & 8);
    c.background = kAnsiOf[background & 7] + (background & 8);
  } else if (colors_ >= 8) {
    c.foreground = kAnsiOf[foreground & 7];
    c.background = kAnsiOf[background & 7];
    c.bold = foreground & 8;
  } else {
    c.reverse = background != 0 && (foreground & 7) == 0;
    c.bold = foreground & 8;
    return c;
  }
  if (white_on_black_ && c.foreground == kWhite && c.background == kBlack) return c;
  // With 8 colours, bright and plain foregrounds share a slot, as bold tells them apart: 14 on 1
  // becomes 3 on 4, slot 52.
  short& pair = given_[std::size_t(c.foreground * 16 + c.background)];
  if (pair == 0) {
    // Out of pairs: the terminal's own colours, the best there is.
    if (next_ >= pairs_) return c;
    pair = next_++;
    // Reported only on this first request; later ones find the pair already given.
    c.fresh = true;
  }
  c.pair = pair;
  return c;
}

}  // namespace pc
