// KWUTIL5, calendar and clock-setting dialogs: a boxed month calendar and the dialogs that set
// the system date and time with "+", "-" and Tab. The drawings stay on the screen.
#pragma once
#include <string>

namespace kvy {

// The calendar of the month of date (MM-DD-YYYY) in a box from (top, left) to
// (top + 10, left + 30), that day in black on grey; nothing for a date that cannot be read.
void ShowCalendar(const std::string& date, int& top, int& left, int& style, int& frameFg,
                  int& textFg, int& bg);
inline void ShowCalendar(const std::string& date, const int& top, const int& left,
                         const int& style, const int& frameFg, const int& textFg,
                         const int& bg) {
  int t = top, l = left, s = style, ff = frameFg, tf = textFg, b = bg;
  ShowCalendar(date, t, l, s, ff, tf, b);
}

// Enter sets the system date (the time) from the fields; Esc leaves it unchanged.
void SetDateDialog(int& top, int& left, int& style, int& fg, int& bg);
inline void SetDateDialog(const int& top, const int& left, const int& style, const int& fg,
                          const int& bg) {
  int t = top, l = left, s = style, f = fg, b = bg;
  SetDateDialog(t, l, s, f, b);
}

void SetTimeDialog(int& top, int& left, int& style, int& fg, int& bg);
inline void SetTimeDialog(const int& top, const int& left, const int& style, const int& fg,
                          const int& bg) {
  int t = top, l = left, s = style, f = fg, b = bg;
  SetTimeDialog(t, l, s, f, b);
}

}  // namespace kvy
