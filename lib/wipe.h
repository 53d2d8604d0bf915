// WIPE: clearing the inside of a rectangle.
#pragma once

namespace kvy {

// Blanks rows top + 1 to bottom - 1, columns left + 1 to right - 1 in the background colour
// (the foreground stays); the frame rows and columns given are left alone. Note the order:
// top, bottom, left, right.
void WipeBox(int& top, int& bottom, int& left, int& right, int& background);
inline void WipeBox(int&& top, int&& bottom, int&& left, int&& right, int&& background) {
  WipeBox(top, bottom, left, right, background);
}

// The work area, rows 2 to 24 between the menu bar and the bottom row, blanked in blue; the
// foreground stays. What every tool does before and after an operation.
void ClearWorkArea();

}  // namespace kvy
