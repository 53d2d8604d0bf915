// KWUTIL5, boxes: framed and shadowed boxes, dividers, text at a place, scrolling a window,
// the refusal chime and timed waits. Rows and columns are 1-based.
#pragma once
#include <string>

namespace kvy {

// Box styles: 0 fills the rectangle with blanks; 1 double frame, 2 double horizontal and single
// vertical lines, 3 single horizontal and double vertical, 4 single; 5 to 8 are 1 to 4 with a
// black shadow on the column left of the box and the row below it. The attribute is
// (bg AND 7) * 16 + fg. A title goes over the top line from column left + 3. The frame needs
// right - left of at least 1, else "Illegal function call". Nothing is clipped.
void DrawBox(const int& top, const int& left, const int& bottom, const int& right,
             const int& style, const int& fg, const int& bg, const std::string& title);

// Divider styles 1 to 4 run across a box from (row1, col1) to (row2, col2) with tees on its
// sides: 1 double line joining double sides, 2 double joining single sides, 3 single joining
// double sides, 4 single joining single sides. Styles 5 to 8 run down it: 5 double line joining
// a double top and bottom, 6 double joining single, 7 single joining double, 8 single joining
// single.
void DrawDivider(const int& row1, const int& col1, const int& row2, const int& col2,
                 const int& style, const int& fg, const int& bg);

// Sets the colours fg on bg (they stay) and writes text at (row, col) without a line end; col 0
// centres it on the screen, a negative col centres it on column -col.
void PrintAt(const int& row, const int& col, const int& fg, const int& bg, const std::string& text);

// Scrolls the window up (dir 1) or down (dir -1) by lines (0 blanks it) and writes text into the
// line that came free, in the attribute of the cell above and left of the window (inside a box,
// its corner). Any other dir does nothing.
void ScrollRegion(const int& top, const int& left, const int& bottom, const int& right,
                  const int& lines, const int& dir, const std::string& text);

// The library's refusal signal: three short tones.
void Chime();

// Waits that many seconds by the time of day, also across midnight. The keyboard is not read.
void Delay(const int& seconds);

}  // namespace kvy
