// How one cell of video memory looks on a terminal: its glyph, its colours in BIOS order and
// the terminal attributes that stand in for what the adapter did.
#pragma once
#include <cstdint>

namespace pc {

struct CellLook {
  char32_t glyph = U' ';
  int foreground = 7, background = 0;  // 0-15, BIOS order: black, blue, green, cyan, red, ...
  bool blink = false;
  bool underline = false;

  bool operator==(const CellLook&) const = default;
};

// `monochrome`: the attribute is read as an MDA does (underline, intensity, reverse video).
// `terminal_blinks`: bit 7 blinks the character; otherwise it brightens the background, as the
// adapter does with blinking switched off.
CellLook LookOf(uint8_t ch, uint8_t attr, bool monochrome, bool terminal_blinks);

// The mouse driver's text pointer: the cell's colours inverted, its character kept.
constexpr uint8_t PointerAttribute(uint8_t attr) { return uint8_t(attr ^ 0x77); }

}  // namespace pc
