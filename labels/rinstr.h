// RINSTR: searching a text from its end.
#pragma once
#include <string>

namespace kvy {

// position := the 1-based place of the last occurrence of find in text, 0 when there is none.
void RInstr(const std::string& text, const std::string& find, int& position);

// Reverses the characters of s in place.
void ReverseString(std::string& s);

}  // namespace kvy
