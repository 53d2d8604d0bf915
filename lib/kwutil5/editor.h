// KWUTIL5, field editor: one line of text edited in place in a fixed-width field.
#pragma once
#include <string>

namespace kvy {

// Edits one line after prompt on row, starting at col (0 centres prompt and field). A positive
// width starts an empty text in insert mode; a negative width edits text in overtype mode. The
// field is |width| columns wide, in |fg| on bg (the current colours afterwards); a negative fg
// leaves out the brackets around the field. Returns on Enter with the edited text in text.
void EditField(int& row, int& col, int& width, int& fg, int& bg, const std::string& prompt,
               std::string& text);
inline void EditField(const int& row, const int& col, const int& width, const int& fg,
                      const int& bg, const std::string& prompt, std::string& text) {
  int r = row, c = col, w = width, f = fg, b = bg;
  EditField(r, c, w, f, b, prompt, text);
}

}  // namespace kvy
