/*
 * Draws a framed list, runs a key loop over it until Enter, and can build such a list from a
 * directory table. PickList checks its arguments, turns marks from a permission into one digit per
 * item, draws the frame and leaves the rest to a Pick, which keeps the cursor position and writes
 * through to the caller's marks. An accepted key changes that state and repaints the touched lines
 * or the whole window. FilePicker formats table rows into item strings and calls PickList, so
 * choice and marks number the table's own rows. Items count from 1, but marks is indexed from 0.
 */
#include "lib/kwutil5/picklist.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lib/kwutil5/boxes.h"
#include "lib/lowlevel/screen.h"
#include "pc/errors.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kHighlight = 112;  // black on grey

// Scroll-position marks (code page 437).
constexpr char kOnlyItem = 8, kAtFirst = 25, kInBetween = 18, kAtLast = 24;

// The working state of one pick.
struct Pick {
  int top, left, bottom, right;
  int fg, frameFg, bg, count, rows, width;
  const std::vector<std::string>& items;
  std::string& marks;
  bool marking;
  // current is an item number, hrow the window row it stands on and first the item in the top row.
  // Moves must keep current == first + hrow - 1, or the highlight and the choice drift apart.
  int current = 1, hrow = 1, first = 1;
  int mark_row = 0;  // none drawn yet

  int ListAttr() const { return (bg & 7) * 16 + fg; }
  int FrameAttr() const { return (bg & 7) * 16 + frameFg; }

  // The result is at least width + 2 characters, with a mark column on both sides. Short items are
  // padded so that they overwrite what stood on the row; longer ones are not cut.
  std::string Line(int i) const {
    std::string item = size_t(i) < items.size() ? items[size_t(i)] : std::string();
    if (int(item.size()) < width) item.resize(size_t(width), ' ');
    const bool marked = marks[size_t(i - 1)] == '1';
    return (marked ? ">" : " ") + item + (marked ? "<" : " ");
  }

  void DrawLine(int window_row, int item, int attribute) const {
    FastPrint(Line(item), top + window_row, left + 1, attribute);
  }

  void Highlight() const { DrawLine(hrow, current, kHighlight); }
  void Unhighlight() const { DrawLine(hrow, current, ListAttr()); }

  void ScrollMark() {
    if (mark_row != 0) FastPrint(" ", mark_row, right - 1, FrameAttr());
    int p = 1;
    if (count > 1 && !(current == 1 && first == 1)) {
      const float per_row = float(count) / float(rows);
      // Scales the item number to a window row. With 30 items in 19 rows, per_row is about 1.58,
      // so item 20 gives 12.67, rounded to row 13, and item 30 gives row 19. Small quotients round
      // to 0, hence the lower limit of 1.
      p = std::max(1, int(std::floor(float(current) / per_row + 0.5f)));
    }
    char mark = kInBetween;
    if (count == 1)
      mark = kOnlyItem;
    else if (current == 1)
      mark = kAtFirst;
    else if (current == count)
      mark = kAtLast;
    mark_row = top + p;
    FastPrint(std::string(1, mark), mark_row, right - 1, FrameAttr());
  }

  void Redraw() {
    for (int r = 1; r <= rows; ++r) DrawLine(r, first + r - 1, ListAttr());
    Highlight();
    ScrollMark();
  }

  // Moves the list window one line; the item coming into view is written into the freed line.
  void Scroll(int dir) {
    // The region stops at right - 3, so the divider and the mark column stay put.
    ScrollRegion(top + 1, left + 1, bottom - 1, right - 3, 1, dir, Line(current));
  }

  void Down() {
    if (current == count) return Chime();
    // The old line loses its highlight while hrow and current still point at it, and before a
    // scroll can carry it to another row.
    Unhighlight();
    ++current;
    if (++hrow > rows) {
      hrow = rows;
      ++first;
      Scroll(1);
    }
    Highlight();
    ScrollMark();
  }

  void Up() {
    if (current == 1) return Chime();
    Unhighlight();
    --current;
    if (--hrow < 1) {
      hrow = 1;
      --first;
      Scroll(-1);
    }
    Highlight();
    ScrollMark();
  }

  void Home() {
    if (current == 1) return Chime();
    current = hrow = first = 1;
    Redraw();
  }

  void End() {
    if (current == count) return Chime();
    current = count;
    if (count > rows) {
      hrow = rows;
      // The last full window: 30 items in 19 rows start at item 12.
      first = count - rows + 1;
    } else {
      hrow = count;
      first = 1;
    }
    Redraw();
  }

  // A page that had to be shortened chimes, so the user hears that the list's end is reached.
  void PageUp() {
    first -= rows;
    if (first < 1) {
      first = 1;
      Chime();
    }
    current = hrow + first - 1;
    Redraw();
  }

  void PageDown() {
    first += rows;
    // rows never exceeds count here, so this limit is at least 1. hrow stays as it is: from item 1
    // of 30 with 19 rows, first becomes 20, is cut to 12, and item 12 is highlighted.
    if (first > count - rows + 1) {
      first = count - rows + 1;
      Chime();
    }
    current = hrow + first - 1;
    Redraw();
  }
};

std::string WithoutLeadingBlanks(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : text.substr(start);
}

std::string RightAligned(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

}  // namespace

void PickList(const int& top, const int& left, const int& fg, const int& frameFg, const int& bg,
              const int& style, const int& count, int& rows, const int& width,
              const std::vector<std::string>& items, const std::string& title, int& choice,
              std::string& marks) {
  if (count < 1 || rows < 1) pc::Fail(pc::ErrorCode::IllegalFunctionCall);
  std::string allowed = marks;
  for (char& c : allowed) c = char(std::toupper(uint8_t(c)));
  const bool marking = allowed == "Y";
  // The permission has to be read before this, since the same string now becomes the result.
  marks.assign(size_t(count), '0');
  if (rows > count) rows = count;

  const int bottom = top + rows + 1, right = left + width + 5;
  DrawBox(top, left, bottom, right, style, frameFg, bg, title);
  // The divider's tees must join the frame's lines.
  int divider = 8;
  switch (style) {
    case 1: case 5: divider = 5; break;
    case 2: case 6: divider = 7; break;
    case 3: case 7: divider = 6; break;
    default: break;
  }
  // Drawn after the box, because the tees replace characters of its top and bottom lines.
  DrawDivider(top, right - 2, bottom, right - 2, divider, frameFg, bg);

  // The values follow the order in which Pick declares its members; most are ints, so a swap would
  // still compile.
  Pick pick{top, left, bottom, right, fg, frameFg, bg, count, rows, width, items, marks, marking};
  pick.Redraw();

  for (;;) {
    std::string key;
    do key = pc::Inkey();
    while (key.empty());
    // The last byte is the character of a plain key and the scan code of an extended one. Space
    // and Enter are tested before the length, so a two-byte key ending in 32 or 13 counts as well.
    const int code = uint8_t(key.back());
    if (code == 32 && marking) {
      char& mark = marks[size_t(pick.current - 1)];
      mark = mark == '1' ? '0' : '1';
      pick.Redraw();
      continue;
    }
    if (code == 13) {
      choice = pick.current;
      return;
    }
    // Without this test a typed "P", code 80, would act as cursor down.
    if (key.size() != 2) {
      Chime();
      continue;
    }
    switch (code) {
      case 80: pick.Down(); break;
      case 72: pick.Up(); break;
      case 71: pick.Home(); break;
      case 79: pick.End(); break;
      case 73: pick.PageUp(); break;
      case 81: pick.PageDown(); break;
      default: Chime(); break;
    }
  }
}

void FilePicker(const int& top, const int& left, const int& fg, const int& frameFg, const int& bg,
                const int& style, const int& mode, int& rows, DirectoryTable& table, int& choice,
                std::string& marks) {
  if (table.LastRow() < 1 || table(1, kDirName).empty()) return;
  // Comes after the empty-table return, so an empty table is accepted with any mode.
  if (mode < 0 || mode > 255) pc::Fail(pc::ErrorCode::IllegalFunctionCall);

  const int last = std::min(255, table.LastRow());
  int n = 0;
  while (n < last && !table(n + 1, kDirName).empty()) ++n;

  // A size of eight digits or more (10 MB and up) widens the size column for every row, so
  // that no size loses digits and the columns stay in line.
  std::vector<std::string> sizes(size_t(n) + 1);
  size_t size_width = 7;
  for (int i = 1; i <= n; ++i) {
    std::string size = WithoutLeadingBlanks(table(i, kDirSize));
    const std::string& attr = table(i, kDirAttr);
    if (attr.find('D') != std::string::npos) size = "<DIR>";
    // Tested last, so V wins over D when both letters are present.
    if (attr.find('V') != std::string::npos) size = "<VOL>";
    sizes[size_t(i)] = size;
    size_width = std::max(size_width, size.size());
  }
  const int extra = int(size_width) - 7;

  // Widths add up the columns and their two-blank gaps: 12 for the name, 7 for the size, 10 each
  // for date and time, 6 for the attributes. Mode 1 is 12 + 2 + 7 = 21; mode 2 adds 24, mode 3
  // another 8.
  int width = 14;
  std::string title = "[FileName]";
  switch (mode) {
    case 1:
      width = 21 + extra;
      title = "[FileName  -  Size]";
      break;
    case 2:
      width = 45 + extra;
      title = "[FileName  -   Size   -   Date   -   Time]";
      break;
    case 3:
      width = 53 + extra;
      title = "[FileName  -   Size   -   Date   -   Time  -   Attr]";
      break;
    default: break;
  }

  std::vector<std::string> items(size_t(n) + 1);
  for (int i = 1; i <= n; ++i) {
    const std::string size = RightAligned(sizes[size_t(i)], size_width);
    std::string item = table(i, kDirName);
    if (mode >= 1 && mode <= 3) item += "  " + size;
    if (mode == 2 || mode == 3) item += "  " + table(i, kDirDate) + "  " + table(i, kDirTime);
    if (mode == 3) item += "  " + table(i, kDirAttr);
    items[size_t(i)] = item;
  }

  if (rows > n) rows = n;
  PickList(top, left, fg, frameFg, bg, style, n, rows, width, items, title, choice, marks);
}

}  // namespace kvy
