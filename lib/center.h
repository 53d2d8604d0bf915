// CENTER: a text centred on a row.
#pragma once
#include <string>

namespace kvy {

// Prints text centred on row in the current colours, cursor hidden, without a line end.
void CenterText(const std::string& text, int& row);
inline void CenterText(const std::string& text, int&& row) { CenterText(text, row); }

}  // namespace kvy
