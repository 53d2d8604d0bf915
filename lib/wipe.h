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

}  // namespace kvy
