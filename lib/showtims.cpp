#include "lib/showtims.h"

#include <string>

#include "lib/center.h"
#include "pc/runtime.h"

namespace kvy {

namespace {
// "Kelvary III", blanks, the 42-character notice field, blanks, "Version 3.10": 80 columns.
const std::string kTitleLine = std::string("Kelvary III") + std::string(7, ' ') +
                               "   Office tools for the IBM PC and DOS    " + std::string(8, ' ') +
                               "Version 3.10";
static_assert(sizeof("   Office tools for the IBM PC and DOS    ") == 43);
}  // namespace

void ShowTitleBar() {
  pc::Color(0, 7);
  CenterText(kTitleLine, 25);
  pc::Color(14, 1);
}

}  // namespace kvy
