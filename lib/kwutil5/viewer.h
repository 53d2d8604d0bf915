// KWUTIL5, text viewer: a text file in a framed box that the user scrolls, or that scrolls by
// itself one line a second.
#pragma once
#include <string>
#include <vector>

namespace kvy {

// A text array indexed from 1, as the system keeps it: element 0 stays unused and the upper
// bound (size() - 1) is the most lines a read takes.
using TextLines = std::vector<std::string>;

// Reads file into lines(1..). count (result): n when the whole file was read into n lines, -n
// when the array filled up with n lines and the file goes on, 0 for a missing or empty file.
void LoadTextLines(const std::string& file, int& count, TextLines& lines);

// Shows lines(1..count) in a box from (top, left) to (top + rows + 1, left + width + 3); rows is
// taken as count when larger. Mode 1 and 2 scroll by themselves until the end is shown (mode 1
// then waits for a key, mode 2 for two seconds); any other mode is scrolled by the user and
// returns on Esc. The box stays on the screen.
void ScrollViewer(int& top, int& left, int& fg, int& frameFg, int& bg, int& style, int& count,
                  int& rows, int& width, const TextLines& lines, const std::string& title,
                  int& mode);
inline void ScrollViewer(const int& top, const int& left, const int& fg, const int& frameFg,
                         const int& bg, const int& style, const int& count, const int& rows,
                         const int& width, const TextLines& lines, const std::string& title,
                         const int& mode) {
  int t = top, l = left, f = fg, ff = frameFg, b = bg, s = style, c = count, r = rows, w = width,
      m = mode;
  ScrollViewer(t, l, f, ff, b, s, c, r, w, lines, title, m);
}

// Loads at most maxLines lines of file and shows them with ScrollViewer; count (result) is the
// signed line count of LoadTextLines. A file longer than maxLines shows a row of width "*" as
// its last line. A missing or empty file, or a count of -1, shows nothing.
void ViewTextFile(const std::string& file, int& maxLines, int& top, int& left, int& fg,
                  int& frameFg, int& bg, int& style, int& count, int& rows, int& width,
                  const std::string& title, int& mode);
inline void ViewTextFile(const std::string& file, const int& maxLines, const int& top,
                         const int& left, const int& fg, const int& frameFg, const int& bg,
                         const int& style, int& count, const int& rows, const int& width,
                         const std::string& title, const int& mode) {
  int n = maxLines, t = top, l = left, f = fg, ff = frameFg, b = bg, s = style, r = rows,
      w = width, m = mode;
  ViewTextFile(file, n, t, l, f, ff, b, s, count, r, w, title, m);
}

}  // namespace kvy
