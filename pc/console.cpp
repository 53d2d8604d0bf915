// The runtime's console: colours, the cursor, printing with the runtime's wrap and scroll rules.
#include <cmath>
#include <cstdio>

#include "pc/bda.h"
#include "pc/console.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace pc {

namespace {

Machine& M() { return CurrentMachine(); }
Console& C() { return M().console(); }

uint8_t Attribute() { return C().attribute(); }

// On the last row the screen moves up one line and the cursor stays on that row, so the row never
// passes rows() - 1.
void NewLine() {
  Video& v = M().video();
  int row = v.cursor_row() + 1;
  if (row >= v.rows()) {
    v.Scroll(1, 0, 0, v.rows() - 1, 79, Attribute());
    row = v.rows() - 1;
  }
  v.SetCursor(row, 0);
  C().wrap_pending = false;
}

// The wrap is put off until the next character. With 80 columns, the 80th character leaves the
// cursor on column 79 (from 0) and sets wrap_pending; the 81st calls NewLine first. Filling the
// bottom row therefore scrolls nothing by itself.
void PutChar(uint8_t ch) {
  Video& v = M().video();
  if (C().wrap_pending) NewLine();
  int row = v.cursor_row(), col = v.cursor_col();
  if (row >= v.rows()) row = v.rows() - 1;
  v.PutCell(row, col, ch, Attribute());
  if (col + 1 >= v.columns()) {
    C().wrap_pending = true;
    v.SetCursor(row, col);
  } else {
    v.SetCursor(row, col + 1);
  }
}

}  // namespace

// -1 keeps a colour. Color(14, 1) gives attribute 0x1E; Color(30, 1) sets the blink bit as well,
// 0x9E.
void Color(int foreground, int background) {
  if (foreground > 31 || background > 15 || (foreground < 0 && foreground != -1) ||
      (background < 0 && background != -1))
    Fail(ErrorCode::IllegalFunctionCall);
  if (foreground >= 0) C().foreground = foreground;
  if (background >= 0) C().background = background;
}

int CurrentAttribute() { return Attribute(); }

void Locate(int row, int column, int cursor) {
  Video& v = M().video();
  if ((row != -1 && (row < 1 || row > v.rows())) || (column != -1 && (column < 1 || column > 80)))
    Fail(ErrorCode::IllegalFunctionCall);
  int r = row == -1 ? v.cursor_row() : row - 1;
  int c = column == -1 ? v.cursor_col() : column - 1;
  // A real move cancels the held wrap, or the next character would land a row below the place
  // asked for. A call that only changes the cursor shape keeps it.
  if (row != -1 || column != -1) C().wrap_pending = false;
  v.SetCursor(r, c);
  // Bit 5 of the start line hides the cursor and the low five bits keep its shape: 6 becomes 0x26,
  // and showing it again restores 6.
  if (cursor == 0) v.SetCursorShape(uint8_t((v.cursor_start() & 0x1F) | 0x20), v.cursor_end());
  if (cursor == 1) v.SetCursorShape(uint8_t(v.cursor_start() & 0x1F), v.cursor_end());
}

int CsrLin() { return M().video().cursor_row() + 1; }
int Pos() { return M().video().cursor_col() + 1; }

void Print(std::string_view text) {
  for (char ch : text) PutChar(uint8_t(ch));
}

void PrintLine(std::string_view text) {
  Print(text);
  // A line that filled the last column left its wrap pending: that wrap is the line end.
  NewLine();
}

std::string Str(long value) {
  return value < 0 ? std::to_string(value) : " " + std::to_string(value);
}

std::string NumberText(long value) { return Str(value) + " "; }

std::string NumberText(double value) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.7g", value);
  std::string s = buf;
  // The zero before the point is dropped: 0.5 prints as " .5 " and -0.5 as "-.5 ".
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return (value < 0 ? "" : " ") + s + " ";
}

void Cls() {
  Video& v = M().video();
  v.Scroll(0, 0, 0, v.rows() - 1, 79, Attribute());
  v.SetCursor(0, 0);
  C().wrap_pending = false;
}

void TextMode(int rows) {
  Video& v = M().video();
  if (!v.SetTextMode(rows)) Fail(ErrorCode::IllegalFunctionCall);
  C().wrap_pending = false;
}

int ScreenRows() { return M().video().rows(); }

void ConsoleBell() { M().speaker().Bell(); }

std::string CommandTail() { return M().command_tail(); }

// The exception unwinds the caller's stack, so destructors run but nothing after the call does.
void End(int status) { throw ProgramEnd{status}; }

}  // namespace pc
