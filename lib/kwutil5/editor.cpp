#include "lib/kwutil5/editor.h"

#include <algorithm>
#include <cstdlib>

#include "lib/kwutil5/boxes.h"
#include "pc/access.h"
#include "pc/errors.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr char kLeftBracket = 16;   // ►
constexpr char kRightBracket = 17;  // ◄

constexpr int kCtrlD = 4, kBackspace = 8, kEnter = 13, kCtrlT = 20, kEsc = 27;
// Second bytes of two-byte keys, so they may equal ordinary characters: 75 is Left here, but the
// letter K when it comes as a single byte.
constexpr int kHome = 71, kLeft = 75, kRight = 77, kEnd = 79, kIns = 82, kDel = 83;
constexpr int kCtrlLeft = 115, kCtrlRight = 116;

constexpr int kLastColumn = 80;

// Insert mode shows a low underline cursor, overtype mode a block.
void CursorShape(bool insert) {
  pc::InterruptRegisters r;
  // The video BIOS call for the cursor shape takes the first scan line in the high byte of cx and
  // the last in the low byte: 0x0607 for insert mode, 0x0107 for overtype.
  r.ax = 0x0100;
  r.cx = ((insert ? 6 : 1) << 8) | 7;
  pc::CallInterrupt(0x10, r, r);
}

// The working text holds the whole row up to its last character: character i stands for
// screen column i, so the field's text starts at position first_.
class Field {
 public:
  Field(int row, int first, int width, bool insert) : row_(row), first_(first), width_(width),
      last_(first + width - 1), insert_(insert), cursor_(first) {}

  void Start(const std::string& text) {
    // With first_ at 10, nine blanks go in front, so the text's first character is character 10 of
    // work_. Even an empty text then leaves work_ non-empty, so Home and End do not chime.
    work_ = std::string(size_t(first_ - 1), ' ') + text;
    Redraw();
  }

  std::string Run() {
    for (;;) {
      CursorShape(insert_);
      pc::Locate(row_, cursor_, 1);
      std::string key;
      // Inkey gives an empty string while no key is waiting, so this loop polls until one arrives.
      while ((key = pc::Inkey()).empty()) {
      }
      pc::Locate(-1, -1, 0);
      // Taken as unsigned so that characters above 127 count as typed text and do not turn
      // negative and land in Control.
      const int code = uint8_t(key.back());
      if (key.size() == 2) {
        Extended(code);
      } else if (code >= 32) {
        Typed(char(code));
      } else if (code == kEnter) {
        // After Clear, work_ can be shorter than the field's start, and substr would throw on a
        // position past the end.
        return Length() >= first_ ? work_.substr(size_t(first_ - 1)) : "";
      } else {
        Control(code);
      }
    }
  }

 private:
  int Length() const { return int(work_.size()); }
  bool Empty() const { return work_.empty(); }
  // When the field ends at column 80, the place behind its last character would be off the screen.
  void MoveTo(int column) { cursor_ = std::min(column, kLastColumn); }

  // The field shows its own columns only: a text handed in longer than the field stays whole
  // in the result but never runs over the bracket or onto the next row.
  void Redraw() {
    if (Empty()) {
      Clear();
      return;
    }
    std::string shown = Length() >= first_ ? work_.substr(size_t(first_ - 1)) : "";
    // Cuts a long text and pads a short one, so cells of deleted characters are blanked too.
    shown.resize(size_t(width_), ' ');
    pc::Locate(row_, first_);
    pc::Print(shown);
  }

  void Clear() {
    work_.clear();
    cursor_ = first_;
    pc::Locate(row_, first_);
    pc::Print(std::string(size_t(width_), ' '));
  }

  void Typed(char ch) {
    // A full field leaves the cursor one column past last_, where further typing is refused.
    if (cursor_ < first_ || cursor_ > last_) return Chime();
    if (cursor_ > Length()) {
      // Brings back the left padding after Clear or in a new field: at column 10 an empty work_
      // first grows to nine blanks.
      work_.resize(size_t(cursor_ - 1), ' ');
      work_ += ch;
      pc::Locate(row_, cursor_);
      pc::Print(std::string(1, ch));
    } else if (!insert_) {
      work_[size_t(cursor_ - 1)] = ch;
      pc::Locate(row_, cursor_);
      pc::Print(std::string(1, ch));
    } else {
      // Inserting into a full field would push its last character out, so it is refused;
      // overtyping is still possible.
      if (Length() >= last_) return Chime();
      work_.insert(size_t(cursor_ - 1), 1, ch);
      Redraw();
    }
    MoveTo(cursor_ + 1);
  }

  // The column behind the first blank found from `from` up to the second-last character;
  // 0 when there is none.
  int BehindNextBlank(int from) const {
    for (int i = from; i <= Length() - 1; ++i)
      if (work_[size_t(i - 1)] == ' ') return i + 1;
    return 0;
  }

  void Extended(int code) {
    switch (code) {
      case kLeft:
        if (cursor_ <= first_) return Chime();
        MoveTo(cursor_ - 1);
        return;
      case kRight:
        if (cursor_ > Length()) return Chime();
        MoveTo(cursor_ + 1);
        return;
      case kIns: insert_ = !insert_; return;
      case kDel:
        if (cursor_ < first_ || cursor_ > Length()) return Chime();
        work_.erase(size_t(cursor_ - 1), 1);
        Redraw();
        return;
      case kHome:
        if (Empty()) return Chime();
        MoveTo(first_);
        return;
      case kEnd:
        if (Empty()) return Chime();
        MoveTo(Length() + 1);
        return;
      case kCtrlLeft: {
        if (Empty() || cursor_ < first_ + 2) return Chime();
        int to = first_;
        // Starts two columns back to step over the blank in front of the current word. In "one
        // two" at column 10 with the cursor on the t at 14, the search starts at 12, finds no
        // blank and goes to 10.
        for (int i = std::min(cursor_ - 2, Length()); i >= first_; --i) {
          if (work_[size_t(i - 1)] == ' ') {
            to = i + 1;
            break;
          }
        }
        MoveTo(to);
        Redraw();
        return;
      }
      case kCtrlRight: {
        if (Empty() || cursor_ > Length()) return Chime();
        const int to = BehindNextBlank(cursor_);
        MoveTo(to ? to : Length() + 1);
        Redraw();
        return;
      }
      default: Chime(); return;
    }
  }

  void Control(int code) {
    switch (code) {
      case kEsc: Clear(); return;
      case kBackspace:
        if (cursor_ <= first_) return Chime();
        if (cursor_ - 2 < Length()) work_.erase(size_t(cursor_ - 2), 1);
        // Moved before Redraw, because Redraw may end in Clear, which sets the cursor to first_; a
        // step left after that would leave the field.
        MoveTo(cursor_ - 1);
        Redraw();
        return;
      case kCtrlD:
        // The check keeps erase from throwing when the cursor stands beyond the text, as in a
        // cleared field.
        if (cursor_ - 1 < Length()) work_.erase(size_t(cursor_ - 1));
        Redraw();
        return;
      case kCtrlT: {
        if (Empty() || cursor_ > Length()) return Chime();
        const int behind = BehindNextBlank(cursor_);
        if (behind) {
          // Removes the word with its blank: with "one two three" at column 10 and the cursor at
          // 14, behind is 18 and the four characters "two " go.
          work_.erase(size_t(cursor_ - 1), size_t(behind - cursor_));
        } else {
          work_.erase(size_t(cursor_ - 1));
        }
        Redraw();
        return;
      }
      default: Chime(); return;
    }
  }

  int row_, first_, width_, last_;
  bool insert_;
  int cursor_;
  std::string work_;
};

}  // namespace

void EditField(int& row, int& col, int& width, int& fg, int& bg, const std::string& prompt,
               std::string& text) {
  const bool brackets = fg >= 0;
  const bool given = width < 0;
  const int fieldWidth = std::abs(width);
  const int promptLength = int(prompt.size());
  pc::Color(std::abs(fg), bg);

  int start = col;
  // For the prompt "Name" and width 10 the start is 40 - (10 + 4 + 2) / 2 = 32.
  if (start == 0)
    start = 40 - (promptLength > 0 ? (fieldWidth + promptLength + 2) / 2 : fieldWidth / 2);
  // The two extra columns are the gap behind the prompt and the left bracket's column, which is
  // kept free even without brackets.
  const int first = promptLength > 0 ? start + promptLength + 2 : start;
  const int last = first + fieldWidth - 1;
  // The runtime refuses to write outside the screen; a layout that does not fit is the
  // caller's fault and stops the program rather than wrapping onto the next row.
  const int leftmost = std::min(start, brackets ? first - 1 : first);
  const int rightmost = std::max(start + promptLength - 1, brackets ? last + 1 : last);
  if (leftmost < 1 || rightmost > kLastColumn) pc::Fail(pc::ErrorCode::IllegalFunctionCall);

  if (promptLength > 0) {
    pc::Locate(row, start);
    pc::Print(prompt);
  }
  const std::string blanks(size_t(fieldWidth), ' ');
  if (brackets) {
    pc::Locate(row, first - 1);
    pc::Print(kLeftBracket + blanks + kRightBracket);
  } else {
    pc::Locate(row, first);
    pc::Print(blanks);
  }

  Field field(row, first, fieldWidth, !given);
  if (given) field.Start(text);
  text = field.Run();
}

}  // namespace kvy
