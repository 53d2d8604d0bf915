#include "lib/kwutil5/boxes.h"

#include <array>

#include "lib/lowlevel/screen.h"
#include "pc/access.h"
#include "pc/bda.h"
#include "pc/errors.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// The tables and the all-zero fallback fill the members by position, so their order must not
// change.
struct Frame {
  char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};

// Code page 437 line characters of box styles 1 to 4.
constexpr std::array<Frame, 4> kFrames = {{
    {'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'},  // ╔╗╚╝═║
    {'\xD5', '\xB8', '\xD4', '\xBE', '\xCD', '\xB3'},  // ╒╕╘╛═│
    {'\xD6', '\xB7', '\xD3', '\xBD', '\xC4', '\xBA'},  // ╓╖╙╜─║
    {'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'},  // ┌┐└┘─│
}};

// first_tee goes to (row1, col1), the left or upper end, and second_tee to (row2, col2).
struct Divider {
  char line, first_tee, second_tee;
};

// Divider styles 1 to 4 across, 5 to 8 down.
constexpr std::array<Divider, 8> kDividers = {{
    {'\xCD', '\xCC', '\xB9'},  // ═ ╠ ╣
    {'\xCD', '\xC6', '\xB5'},  // ═ ╞ ╡
    {'\xC4', '\xC7', '\xB6'},  // ─ ╟ ╢
    {'\xC4', '\xC3', '\xB4'},  // ─ ├ ┤
    {'\xBA', '\xCB', '\xCA'},  // ║ ╦ ╩
    {'\xBA', '\xD2', '\xD0'},  // ║ ╥ ╨
    {'\xB3', '\xD1', '\xCF'},  // │ ╤ ╧
    {'\xB3', '\xC2', '\xC1'},  // │ ┬ ┴
}};

// Only bg is masked: bg 12 with fg 15 gives 4 * 16 + 15 = 4Fh.
int BoxAttribute(int fg, int bg) { return (bg & 7) * 16 + fg; }

// A run of count characters; a negative count is the runtime's "Illegal function call".
std::string Run(int count, char ch) {
  if (count < 0) pc::Fail(pc::ErrorCode::IllegalFunctionCall);
  return std::string(size_t(count), ch);
}

std::string Cell(char ch) { return std::string(1, ch); }

// The attribute byte of a screen cell, read from video memory as FastPrint writes it.
int AttributeAt(int row, int column) {
  const uint16_t columns = pc::PeekWord(pc::bda::kSegment, pc::bda::kColumns);
  const uint16_t equipment = pc::PeekWord(pc::bda::kSegment, pc::bda::kEquipment);
  // Equipment bits 4 and 5 both set mean a monochrome adapter, whose text memory lies at B000h
  // instead of B800h.
  const uint16_t segment = (equipment & 0x30) == 0x30 ? 0xB000 : 0xB800;
  // A cell is a character byte followed by its attribute, hence the + 1: with 80 columns, row 2,
  // column 3 is at (80 + 2) * 2 + 1 = 165.
  return pc::Peek(segment, uint16_t(((row - 1) * columns + column - 1) * 2 + 1));
}

}  // namespace

void DrawBox(const int& top, const int& left, const int& bottom, const int& right,
             const int& style, const int& fg, const int& bg, const std::string& title) {
  const int attribute = BoxAttribute(fg, bg);
  if (style == 0) {
    const std::string blanks = Run(right - left + 1, ' ');
    for (int row = top; row <= bottom; ++row) FastPrint(blanks, row, left, attribute);
    return;
  }
  int frame_style = style;
  const bool shadow = frame_style > 4;
  // Style 6 becomes frame 2 with a shadow. Style 9 becomes 5, which has no frame but still casts
  // the shadow.
  if (shadow) frame_style -= 4;
  // A style past the table draws its frame in character 0, which shows as blanks.
  const Frame frame = frame_style >= 1 && frame_style <= 4 ? kFrames[size_t(frame_style - 1)]
                                                           : Frame{0, 0, 0, 0, 0, 0};
  const int inside = right - left - 1;
  // This comes before the first FastPrint, so a box that is too narrow fails with the screen
  // untouched.
  const std::string horizontals = Run(inside, frame.horizontal);
  if (shadow) {
    for (int row = top + 1; row <= bottom; ++row) FastPrint(" ", row, left - 1, 0);
    // For columns 18 to 61 this is 43 cells, from column 17 to 59.
    FastPrint(Run(right - left, ' '), bottom + 1, left - 1, 0);
  }
  FastPrint(frame.top_left + horizontals + frame.top_right, top, left, attribute);
  const std::string middle = frame.vertical + std::string(size_t(inside), ' ') + frame.vertical;
  for (int row = top + 1; row <= bottom - 1; ++row) FastPrint(middle, row, left, attribute);
  FastPrint(frame.bottom_left + horizontals + frame.bottom_right, bottom, left, attribute);
  if (!title.empty()) FastPrint(title, top, left + 3, attribute);
}

void DrawDivider(const int& row1, const int& col1, const int& row2, const int& col2,
                 const int& style, const int& fg, const int& bg) {
  const int attribute = BoxAttribute(fg, bg);
  const Divider divider =
      style >= 1 && style <= 8 ? kDividers[size_t(style - 1)] : Divider{0, 0, 0};
  if (style >= 5 && style <= 8) {
    for (int row = row1 + 1; row <= row2 - 1; ++row)
      FastPrint(Cell(divider.line), row, col1, attribute);
  } else {
    // The run ends one column short of col2: from 10 to 30 it fills columns 10 to 29. The tees
    // below then replace its first character and add column 30, so they must be written last.
    FastPrint(Run(col2 - col1, divider.line), row1, col1, attribute);
  }
  FastPrint(Cell(divider.first_tee), row1, col1, attribute);
  FastPrint(Cell(divider.second_tee), row2, col2, attribute);
}

void PrintAt(const int& row, const int& col, const int& fg, const int& bg, const std::string& text) {
  pc::Color(fg, bg);
  const int half = int(text.size() / 2);
  // Half of an odd length is rounded down: five characters centred on the screen start at 40 - 2 =
  // 38.
  const int column = col > 0 ? col : (col == 0 ? 40 - half : -col - half);
  pc::Locate(row, column);
  pc::Print(text);
}

void ScrollRegion(const int& top, const int& left, const int& bottom, const int& right,
                  const int& lines, const int& dir, const std::string& text) {
  if (dir != 1 && dir != -1) return;
  // This cell lies outside the window, so the scroll leaves it alone and the second read below
  // finds the same attribute. The window needs a row above it and a column to its left.
  const int fill = AttributeAt(top - 1, left - 1);
  pc::InterruptRegisters regs;
  // AH selects scrolling up (06h) or down (07h) and AL holds the line count. BH is the attribute
  // of the blanked lines; CX and DX hold the corners as row and column counted from 0, hence the -
  // 1.
  regs.ax = ((dir == 1 ? 0x06 : 0x07) << 8) | (lines & 0xFF);
  regs.bx = fill << 8;
  regs.cx = ((top - 1) & 0xFF) << 8 | ((left - 1) & 0xFF);
  regs.dx = ((bottom - 1) & 0xFF) << 8 | ((right - 1) & 0xFF);
  pc::CallInterrupt(0x10, regs, regs);
  FastPrint(text, dir == 1 ? bottom : top, left, AttributeAt(top - 1, left - 1));
}

void Chime() {
  // The dialog tests count chimes by dividing the logged tones by three, so a change in their
  // number breaks those counts.
  pc::Sound(1000, 1);
  pc::Sound(1500, 1);
  pc::Sound(600, 1);
}

void Delay(const int& seconds) {
  double end = pc::Timer() + seconds;
  if (end > 86399.9) {
    // The end falls after midnight, where the time of day starts again from 0.
    end -= 86400;
    // Before midnight the timer is far above the new end, and the loop below would stop at once.
    // Two seconds from 86399.5 end at 1.5, so the wait must first see the clock start over.
    while (pc::Timer() > 1.0) {
    }
  }
  while (pc::Timer() < end) {
  }
}

}  // namespace kvy
