#include "lib/kwutil5/viewer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "pc/files.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// Scroll-position marks (code page 437).
constexpr char kMarkSingle = 8;   // ◘ the text has one line
constexpr char kMarkTop = 25;     // ↓ the first line is shown and there are more
constexpr char kMarkMiddle = 18;  // ↕ somewhere in between
constexpr char kMarkBottom = 24;  // ↑ the end is shown

constexpr int kEsc = 27, kSpace = ' ';
constexpr int kHome = 71, kUp = 72, kPgUp = 73, kEnd = 79, kDown = 80, kPgDn = 81;

// The divider beside the mark column joins the box's frame: its tees match the frame's
// top and bottom lines and its line the frame's sides.
int DividerStyleFor(int boxStyle) {
  switch (boxStyle > 4 ? boxStyle - 4 : boxStyle) {
    case 1: return 5;
    case 2: return 7;
    case 3: return 6;
    default: return 8;
  }
}

std::string KeyWhenItArrives() {
  std::string key;
  while ((key = pc::Inkey()).empty()) {
  }
  return key;
}

class Viewer {
 public:
  Viewer(int top, int left, int fg, int frameFg, int bg, int style, int count, int rows, int width,
         const TextLines& lines, const std::string& title)
      : top_(top), left_(left), fg_(fg), frameFg_(frameFg), bg_(bg), style_(style),
        count_(count), rows_(std::min(rows, count)), width_(std::max(width, 0)), lines_(lines),
        title_(title) {
    last_first_ = std::max(count_ - rows_ + 1, 1);
    bottom_ = top_ + rows_ + 1;
    right_ = left_ + width_ + 3;
  }

  void DrawFrame() {
    DrawBox(top_, left_, bottom_, right_, style_, frameFg_, bg_, title_);
    DrawDivider(top_, right_ - 2, bottom_, right_ - 2, DividerStyleFor(style_), frameFg_, bg_);
  }

  void Redraw() {
    first_ = std::clamp(first_, 1, last_first_);
    for (int r = 1; r <= rows_; ++r) ShowLine(r, first_ + r - 1);
    Mark();
  }

  // One line on, the window moving up; false (and nothing moves) when the end is shown.
  bool LineDown() {
    if (first_ >= last_first_) return false;
    ++first_;
    ScrollWindow(1);
    ShowLine(rows_, first_ + rows_ - 1);
    Mark();
    return true;
  }

  bool LineUp() {
    if (first_ <= 1) return false;
    --first_;
    ScrollWindow(-1);
    ShowLine(1, first_);
    Mark();
    return true;
  }

  void Interactive() {
    for (;;) {
      const std::string key = KeyWhenItArrives();
      const int code = uint8_t(key.back());
      if (code == kEsc) return;
      if (key.size() != 2) {
        Chime();
        continue;
      }
      switch (code) {
        case kDown:
          if (!LineDown()) Chime();
          break;
        case kUp:
          if (!LineUp()) Chime();
          break;
        case kHome:
          if (first_ == 1) {
            Chime();
          } else {
            first_ = 1;
            Redraw();
          }
          break;
        case kEnd:
          if (first_ == last_first_) {
            Chime();
          } else {
            first_ = last_first_;
            Redraw();
          }
          break;
        case kPgUp:
          first_ -= rows_;
          if (first_ < 1) {
            first_ = 1;
            Chime();
          }
          Redraw();
          break;
        case kPgDn:
          first_ += rows_;
          if (first_ > last_first_) {
            first_ = last_first_;
            Chime();
          }
          Redraw();
          break;
        default: Chime(); break;
      }
    }
  }

  void SelfScrolling(int mode) {
    std::string key;
    for (;;) {
      Delay(1);
      if (first_ >= last_first_) {
        Chime();
        if (mode == 2) {
          Delay(2);
        } else {
          KeyWhenItArrives();
        }
        return;
      }
      if (key == " ") Paused();
      LineDown();
      key = pc::Inkey();
    }
  }

 private:
  // While paused the mark cycles through the colours so the user sees the viewer waits.
  void Paused() {
    for (int colour = 1;; colour = colour % 15 + 1) {
      PutText(mark_row_, right_ - 1, colour, std::string(1, mark_));
      if (pc::Inkey() == std::string(1, char(kSpace))) return;
    }
  }

  // The text padded or cut to the text area. Control bytes go out as their glyphs: the screen
  // output shows every byte and moves on by one column, so a tab or form feed in a file cannot
  // move the cursor or break the frame.
  void ShowLine(int windowRow, int line) {
    std::string text = line >= 1 && line < int(lines_.size()) ? lines_[size_t(line)] : "";
    text.resize(size_t(width_), ' ');
    PutText(top_ + windowRow, left_ + 1, fg_, text);
  }

  // The video service fills the freed line with the frame's colours; the new line is then
  // written over all of it in the text colours, so it looks like every other line.
  void ScrollWindow(int dir) {
    ScrollRegion(top_ + 1, left_ + 1, bottom_ - 1, left_ + width_, 1, dir, "");
  }

  void Mark() {
    if (mark_row_ > 0) PutText(mark_row_, right_ - 1, frameFg_, " ");
    int p = 1;
    if (count_ == 1) {
      mark_ = kMarkSingle;
    } else if (first_ == 1) {
      mark_ = kMarkTop;
    } else {
      mark_ = first_ == last_first_ ? kMarkBottom : kMarkMiddle;
      // Single precision on purpose: in the half-way cases its rounding decides the row.
      const float linesPerRow = float(count_ - rows_) / float(rows_);
      p = int(std::floor(float(first_) / linesPerRow + 0.5f));
      p = std::clamp(p, 1, rows_);
    }
    mark_row_ = top_ + p;
    PutText(mark_row_, right_ - 1, frameFg_, std::string(1, mark_));
  }

  void PutText(int row, int column, int fg, const std::string& text) {
    PrintAt(row, column, fg, bg_, text);
  }

  int top_, left_, fg_, frameFg_, bg_, style_, count_, rows_, width_;
  const TextLines& lines_;
  std::string title_;
  int bottom_ = 0, right_ = 0;
  int first_ = 1, last_first_ = 1;
  int mark_row_ = 0;
  char mark_ = kMarkSingle;
};

}  // namespace

void LoadTextLines(const std::string& file, int& count, TextLines& lines) {
  count = 0;
  int exists = 0;
  FileExists(file, exists);
  if (exists != 1) return;
  const int capacity = lines.empty() ? 0 : int(lines.size()) - 1;
  // A caller may hold files of its own while it shows one, so the viewer takes whichever
  // channel is free.
  const int channel = pc::FreeFile();
  pc::Open(file, pc::FileMode::Input, channel);
  pc::ChannelGuard guard(channel);
  while (count < capacity && !pc::Eof(channel)) {
    ++count;
    lines[size_t(count)] = pc::LineInputFile(channel);
  }
  if (!pc::Eof(channel)) count = -count;
}

void ScrollViewer(int& top, int& left, int& fg, int& frameFg, int& bg, int& style, int& count,
                  int& rows, int& width, const TextLines& lines, const std::string& title,
                  int& mode) {
  if (count < 1 || rows < 1) return;
  Viewer viewer(top, left, fg, frameFg, bg, style, count, rows, width, lines, title);
  viewer.DrawFrame();
  viewer.Redraw();
  if (mode == 1 || mode == 2) {
    viewer.SelfScrolling(mode);
  } else {
    viewer.Interactive();
  }
}

void ViewTextFile(const std::string& file, int& maxLines, int& top, int& left, int& fg,
                  int& frameFg, int& bg, int& style, int& count, int& rows, int& width,
                  const std::string& title, int& mode) {
  TextLines lines(size_t(std::max(maxLines, 0)) + 1);
  LoadTextLines(file, count, lines);
  if (count == 0 || count == -1) return;
  int shown = std::abs(count);
  if (count < 0) lines[size_t(shown)] = std::string(size_t(std::max(width, 0)), '*');
  ScrollViewer(top, left, fg, frameFg, bg, style, shown, rows, width, lines, title, mode);
}

}  // namespace kvy
