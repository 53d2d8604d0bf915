#include "lib/showtims.h"

#include <cstddef>
#include <string>

#include "lib/center.h"
#include "lib/kwutil5/dates.h"
#include "lib/weekday1.h"
#include "pc/access.h"
#include "pc/runtime.h"

namespace kvy {

DateStrings SharedDateStrings;

namespace {
// "Kelvary III", blanks, the 42-character notice field, blanks, "Version 3.10": 80 columns.
const std::string kTitleLine = std::string("Kelvary III") + std::string(7, ' ') +
                               "   Office tools for the IBM PC and DOS    " + std::string(8, ' ') +
                               "Version 3.10";
static_assert(sizeof("   Office tools for the IBM PC and DOS    ") == 43);

// The longest date either form can show ("Wednesday, September 30 1992"). A date is padded to
// it so that a shorter one after midnight leaves nothing of the day before on the line.
constexpr size_t kDateWidth = 28;

void PrintDate(std::string text) {
  if (text.size() < kDateWidth) text.append(kDateWidth - text.size(), ' ');
  pc::Locate(2, 1);
  pc::PrintLine(text);
}

// Columns 68 to 80 of row 2: " 9:05:07 a.m.", "12:30:00 p.m.".
void ShowClock() {
  pc::Color(14, 1);
  pc::Locate(2, 68);
  const std::string time = pc::TimeText();
  int h = 0, minutes = 0, seconds = 0;
  SplitTime(time, h, minutes, seconds);
  const std::string tail = time.substr(time.size() - 6);
  auto two_places = [](int v) { return (v < 10 ? " " : "") + std::to_string(v); };
  std::string clock;
  if (h == 0) {
    clock = "12" + tail + " a.m.";
  } else if (h < 12) {
    clock = two_places(h) + tail + " a.m.";
  } else if (h == 12) {
    clock = time + " p.m.";
  } else {
    clock = two_places(h - 12) + tail + " p.m.";
  }
  // The clock ends in column 80, so the line end only takes the cursor to row 3.
  pc::PrintLine(clock);
}

}  // namespace

void DosDayOfWeek(int& weekday) {
  pc::InterruptRegisters regs;
  regs.ax = 0x2A00;
  pc::CallInterrupt(0x21, regs, regs);
  weekday = (regs.ax & 0xFF) + 1;
}

void SetDateStrings() {
  const std::string date = pc::DateText();
  DateStrings& d = SharedDateStrings;
  d.DayStr = date.substr(3, 2);
  d.YearStr = date.substr(date.size() - 4);
  int weekday = 0;
  DosDayOfWeek(weekday);
  if (weekday >= 1 && weekday <= 7) d.WeekdayStr = kWeekdayNames[size_t(weekday - 1)];
  int month = 0, day = 0, year = 0;
  SplitDate(date, month, day, year);
  MonthName(month, d.MonthStr, 2);
}

void ShowTimeMonthFirst() {
  ShowClock();
  const std::string date = pc::DateText();
  std::string out;
  FormatDate(date, out, 2);
  int month = 0, day = 0, year = 0;
  SplitDate(date, month, day, year);
  WeekdayName(month, day, year, SharedDateStrings.WeekdayStr);
  PrintDate(SharedDateStrings.WeekdayStr + ", " + out);
}

void ShowTimeDayFirst() {
  ShowClock();
  SetDateStrings();
  const DateStrings& d = SharedDateStrings;
  PrintDate(d.WeekdayStr + " " + d.DayStr + " " + d.MonthStr + " " + d.YearStr);
}

void ShowTitleBar() {
  pc::Color(0, 7);
  CenterText(kTitleLine, 25);
  pc::Color(14, 1);
}

}  // namespace kvy
