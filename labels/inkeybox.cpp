/*
 * Draws a prompt with brackets, reads keys until one is printable, and shows it between them.
 */
#include "labels/inkeybox.h"

#include <cmath>

#include "lib/kwutil5/boxes.h"
#include "lib/lowlevel/screen.h"
#include "pc/access.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// A thin underline cursor: start and end on scan line 7.
void UnderlineCursor() {
  pc::InterruptRegisters r;
  r.ax = 0x0100;
  r.cx = 0x0707;
  pc::CallInterrupt(0x10, r, r);
}

}  // namespace

void InkeyBox(int& row, int& col, int& fg, int& bg, std::string& prompt, std::string& key) {
  const int attribute = (bg & 7) * 16 + fg;
  pc::Color(fg, bg);
  const std::string text = prompt + " [ ]";
  // nearbyint rounds halves to even by default: 7 characters give 36.5 and so column 36.
  if (col == 0) col = int(std::nearbyint(40.0 - double(text.size()) / 2.0));
  // The blank between the brackets: a text of 10 characters from column 35 puts it at 43.
  const int cursorColumn = col + int(text.size()) - 2;
  for (;;) {
    FastPrint(text, row, col, attribute);
    UnderlineCursor();
    pc::Locate(row, cursorColumn, 1);
    std::string k;
    while ((k = pc::Inkey()).empty()) {
    }
    const auto first = uint8_t(k[0]);
    // Space is 32, so it is refused too.
    if (first < 33 || first > 126) {
      Chime();
      continue;
    }
    key = k;
    break;
  }
  pc::Color(fg, bg);
  pc::Locate(row, cursorColumn);
  pc::Print(key);
  pc::Locate(-1, -1, 0);
}

}  // namespace kvy
