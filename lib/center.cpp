#include "lib/center.h"

#include "pc/runtime.h"

namespace kvy {

void CenterText(const std::string& text, int& row) {
  // INT rounds down, also below zero: a text longer than 80 characters starts left of column 1,
  // and the runtime refuses it rather than letting it run over onto the next row.
  const int spare = 80 - int(text.size());
  const int column = (spare >= 0 ? spare / 2 : -((1 - spare) / 2)) + 1;
  pc::Locate(row, column, 0);
  pc::Print(text);
}

}  // namespace kvy
