/*
 * Turns a character byte and its attribute into a CellLook: the adapter type decides the colours
 * first, then bit 7 is applied on top for both types.
 */
#include "pc/terminal/cell_look.h"

#include "pc/terminal/cp437.h"

namespace pc {

CellLook LookOf(uint8_t ch, uint8_t attr, bool monochrome, bool terminal_blinks) {
  CellLook look;
  look.glyph = Cp437ToUnicode(ch);
  bool blink_bit = attr & 0x80;
  if (monochrome) {
    bool bright = attr & 0x08;
    // The mask drops intensity and bit 7, so 0x08 is as invisible as 0x00.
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
    // Without blinking, 0x9F turns background 1 into 9.
    if (terminal_blinks) look.blink = true;
    else look.background |= 0x08;
  }
  return look;
}

}  // namespace pc
