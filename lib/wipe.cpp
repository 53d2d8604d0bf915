/*
 * Prints one string of blanks on each inner row, hiding the cursor as it goes.
 */
#include "lib/wipe.h"

#include <string>

#include "pc/runtime.h"

namespace kvy {

void WipeBox(int& top, int& bottom, int& left, int& right, int& background) {
  pc::Color(-1, background);
  const int width = right - left - 1;
  // A negative width would turn into a huge string length below.
  if (width <= 0) return;
  const std::string blanks(size_t(width), ' ');
  for (int row = top + 1; row <= bottom - 1; ++row) {
    pc::Locate(row, left + 1, 0);
    pc::Print(blanks);
  }
}

void ClearWorkArea() { WipeBox(1, 25, 0, 81, 1); }

}  // namespace kvy
