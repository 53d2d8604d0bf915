// LOWLEVEL, screen side: video memory, the adapter, the window stack, the speaker, the mouse.
#pragma once
#include <string>

namespace kvy {

// Writes text with the attribute at (row, column) and on, straight into video memory, without
// moving the cursor. Rows and columns are 1-based.
void FastPrint(const std::string& text, int row, int column, int attribute);

}  // namespace kvy
