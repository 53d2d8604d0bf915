#include "lib/center.h"

#include "pc/runtime.h"

namespace kvy {

void CenterText(const std::string& text, int& row) {
  // A text longer than 80 characters would start left of column 1: the runtime refuses it.
  int column = int((80 - int(text.size())) / 2) + 1;
  pc::Locate(row, column, 0);
  pc::Print(text);
}

}  // namespace kvy
