// INKEYBOX: one printable key answered in a small bracketed box.
#pragma once
#include <string>

namespace kvy {

// Shows prompt followed by " [ ]" at (row, col) in fg on bg and waits for a key from "!" to "~";
// any other key chimes and is asked for again. col 0 centres the text and takes the column it
// got. key: the accepted key, shown between the brackets.
void InkeyBox(int& row, int& col, int& fg, int& bg, std::string& prompt, std::string& key);
inline void InkeyBox(int&& row, int&& col, int&& fg, int&& bg, std::string&& prompt,
                     std::string& key) {
  InkeyBox(row, col, fg, bg, prompt, key);
}

}  // namespace kvy
