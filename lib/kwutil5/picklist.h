// KWUTIL5, pick lists: a framed, scrolling list with a highlight and optional marks, and the
// file picker that lists a directory table with it.
#pragma once
#include <string>
#include <vector>

#include "lib/kwutil5/files.h"

namespace kvy {

// Shows items(1..count) in a box from (top, left) to (top + rows + 1, left + width + 5) with a
// scroll-position column at the right, and lets the user move the highlight with the cursor
// keys until Enter. choice: the highlighted item then. marks: "Y" (either case) on entry lets
// Space mark items; on return it holds count characters, "1" for each marked item. rows is
// lowered to count when larger. The box stays on the screen.
void PickList(const int& top, const int& left, const int& fg, const int& frameFg, const int& bg,
              const int& style, const int& count, int& rows, const int& width,
              const std::vector<std::string>& items, const std::string& title, int& choice,
              std::string& marks);
inline void PickList(const int& top, const int& left, const int& fg, const int& frameFg,
                     const int& bg, const int& style, const int& count, int&& rows,
                     const int& width, const std::vector<std::string>& items,
                     const std::string& title, int& choice, std::string& marks) {
  PickList(top, left, fg, frameFg, bg, style, count, rows, width, items, title, choice, marks);
}

// Lists the filled rows of table (up to the first empty name, at most 255) with PickList; rows
// is lowered to their number when larger. mode: 1 name and size, 2 also date and time, 3 also
// the attribute letters, anything else from 0 to 255 the name alone. An empty table draws
// nothing and leaves choice and marks alone.
void FilePicker(const int& top, const int& left, const int& fg, const int& frameFg, const int& bg,
                const int& style, const int& mode, int& rows, DirectoryTable& table, int& choice,
                std::string& marks);
inline void FilePicker(const int& top, const int& left, const int& fg, const int& frameFg,
                       const int& bg, const int& style, const int& mode, int&& rows,
                       DirectoryTable& table, int& choice, std::string& marks) {
  FilePicker(top, left, fg, frameFg, bg, style, mode, rows, table, choice, marks);
}

}  // namespace kvy
