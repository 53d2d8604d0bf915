// How one cell of video memory looks on a terminal: its glyph, its colours in BIOS order and
// the terminal attributes that stand in for what the adapter did.
#pragma once
#include <array>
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

// The terminal's colour pairs for the cells' colours. A terminal of 16 colours or more shows each
// of the 16 as itself (256 combinations); one of 8 shows a bright foreground in bold and a
// bright background plain (64 combinations); one of fewer colours has only bold and reverse
// video. Pair 0 is the terminal's own colours, which the library clears with; when the other
// pairs are too few for every combination, pair 0 stands for white on black, the colours of a
// cleared PC screen, so that none is left over.
class ColourPairs {
 public:
  struct Choice {
    short pair = 0;
    int foreground = -1, background = -1;  // the terminal's colour numbers (ANSI order)
    bool bold = false;
    bool reverse = false;
    bool fresh = false;  // the pair is new: the terminal must be given its colours
  };
  // The terminal's ANSI number of white and of black, the colours pair 0 may stand for.
  static constexpr int kWhite = 7, kBlack = 0;

  ColourPairs(int colors, int pairs);
  // Whether pair 0 stands for white on black rather than the terminal's own colours.
  bool default_is_white_on_black() const { return white_on_black_; }
  // Foreground and background 0-15, in BIOS order.
  Choice For(int foreground, int background);

 private:
  int colors_;
  int pairs_;
  bool white_on_black_ = false;
  std::array<short, 256> given_{};  // by terminal foreground * 16 + background; 0: none yet
  short next_ = 1;
};

// The mouse driver's text pointer: the cell's colours inverted, its character kept.
constexpr uint8_t PointerAttribute(uint8_t attr) { return uint8_t(attr ^ 0x77); }

}  // namespace pc
