#include "lib/kwutil5/calendar.h"

#include <cstdio>

#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/dates.h"
#include "pc/access.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kTab = 9, kEnter = 13, kEsc = 27;
constexpr int kHighlightFg = 0, kHighlightBg = 7;
// The year field wraps round between these two. The upper limit lies beyond what DOS takes, so a
// year can be chosen here and still be refused on Enter.
constexpr int kFirstYear = 1980, kLastYear = 2999;

// The heading divider's tees join the frame's sides: double sides take style 3, single 4.
int HeadingDividerStyle(int boxStyle) { return boxStyle % 2 != 0 ? 3 : 4; }

void Put(int row, int column, int fg, int bg, const std::string& text) {
  PrintAt(row, column, fg, bg, text);
}

// The frame is 5 rows by 16 columns: heading in the top line, current value in row top + 1,
// divider, then the fields in row top + 3. The negative column centres the heading: with left 20,
// its 12 characters around column 28 start at 28 - 6 = 22.
void DialogFrame(int top, int left, int style, int fg, int bg, const std::string& heading) {
  DrawBox(top, left, top + 4, left + 15, style, fg, bg, "");
  Put(top, -(left + 8), fg, bg, heading);
  DrawDivider(top + 2, left, top + 2, left + 15, HeadingDividerStyle(style), fg, bg);
}

std::string Digits(const char* format, int value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, format, value);
  return buf;
}

void PutField(int row, int column, bool current, int fg, int bg, const std::string& text) {
  if (current) {
    Put(row, column, kHighlightFg, kHighlightBg, text);
  } else {
    Put(row, column, fg, bg, text);
  }
}

// DOS answers AL = FFh when it refuses a date or a time.
bool DosAccepts(int function, int cx, int dx) {
  pc::InterruptRegisters r;
  // AH holds the function. 2Bh takes the year in CX, the month in DH and the day in DL; 2Dh takes
  // hours and minutes in CH and CL and seconds in DH.
  r.ax = function << 8;
  r.cx = cx;
  r.dx = dx;
  pc::CallInterrupt(0x21, r, r);
  return (r.ax & 0xFF) == 0;
}

}  // namespace

void ShowCalendar(const std::string& date, int& top, int& left, int& style, int& frameFg,
                  int& textFg, int& bg) {
  // A part that SplitDate does not fill stays 0 and is turned away by the test below.
  int month = 0, day = 0, year = 0;
  SplitDate(date, month, day, year);
  // A month the calendar has no name or length for is as unreadable as a missing one.
  if (month < 1 || month > 12 || day == 0 || year == 0) return;

  DrawBox(top, left, top + 10, left + 30, style, frameFg, bg, "");
  DrawDivider(top + 2, left, top + 2, left + 30, HeadingDividerStyle(style), frameFg, bg);

  std::string name;
  MonthName(month, name, 2);
  Put(top + 1, left + 2, textFg, bg, name);
  Put(top + 1, left + 24, textFg, bg, std::to_string(year));
  Put(top + 3, left + 2, textFg, bg, "Sun Mon Tue Wed Thu Fri Sat");

  int weekday = 0, days = 0;
  FirstWeekdayOfMonth(month, year, weekday);
  DaysInMonth(month, year, days);
  for (int d = 1; d <= days; ++d) {
    // weekday counts the empty cells before the 1st, 0 for a month that begins on a Sunday. August
    // 1992 begins on a Saturday: the 31st is cell 31 + 6 = 37, which gives row top + 4 + 5 and the
    // second column, at left + 6.
    const int cell = d + weekday;
    const int r = top + 4 + (cell - 1) / 7;
    const int k = (cell - 1) % 7 + 1;
    std::string text = std::to_string(d);
    // Pads one-digit days on the right, so that the highlight is two cells wide for each day.
    text.resize(2, ' ');
    PutField(r, left + 4 * k - 2, d == day, textFg, bg, text);
  }
}

void SetDateDialog(int& top, int& left, int& style, int& fg, int& bg) {
  DialogFrame(top, left, style, fg, bg, "[ SET DATE ]");
  std::string date = pc::DateText();
  int month = 1, day = 1, year = kFirstYear;
  SplitDate(date, month, day, year);
  constexpr int kShortForm = 1;
  std::string shown = date;
  FormatDate(shown, shown, kShortForm);
  Put(top + 1, left + 2, fg, bg, shown);

  int field = 1;
  for (;;) {
    int days = 31;
    DaysInMonth(month, year, days);
    // A step of the month or year can leave the day past the end of the month. Cutting it here,
    // before the fields are drawn and the next key is read, means that Enter meets a day that
    // exists. The earlier day is not remembered: 31 January stepped to February and on to March
    // gives the 28th or 29th.
    if (day > days) day = days;
    const int row = top + 3;
    std::string monthName;
    MonthName(month, monthName, kShortForm);
    PutField(row, left + 2, field == 1, fg, bg, Digits("%2d", day));
    PutField(row, left + 5, field == 2, fg, bg, monthName);
    PutField(row, left + 9, field == 3, fg, bg, Digits("%04d", year));

    const std::string key = pc::Inkey();
    if (key.empty()) continue;
    // Keys such as the arrows arrive as two characters; they become -1, match no branch and end in
    // the chime.
    const int code = key.size() == 1 ? uint8_t(key[0]) : -1;
    if (code == '+') {
      if (field == 1) day = day >= days ? 1 : day + 1;
      if (field == 2) month = month >= 12 ? 1 : month + 1;
      if (field == 3) year = year >= kLastYear ? kFirstYear : year + 1;
    } else if (code == '-') {
      if (field == 1) day = day <= 1 ? days : day - 1;
      if (field == 2) month = month <= 1 ? 12 : month - 1;
      if (field == 3) {
        // Stepping below 1980 jumps to 2999 with a chime, while the step from 2999 up to 1980 is
        // silent.
        if (--year < kFirstYear) {
          year = kLastYear;
          Chime();
        }
      }
    } else if (code == kTab) {
      field = field % 3 + 1;
    } else if (code == kEnter) {
      MakeDateString(month, day, year, date);
      // DOS keeps dates up to 2099 only; a later year must not look as if it had been set.
      if (!DosAccepts(0x2B, year, (month << 8) | day)) {
        Chime();
        continue;
      }
      FormatDate(date, date, kShortForm);
      // Written in the plain colours over the fields, so no highlight remains after a successful
      // Enter.
      Put(row, left + 2, fg, bg, date);
      return;
    } else if (code == kEsc) {
      return;
    } else {
      Chime();
    }
  }
}

void SetTimeDialog(int& top, int& left, int& style, int& fg, int& bg) {
  DialogFrame(top, left, style, fg, bg, "[ SET TIME ]");
  std::string time = pc::TimeText();
  int hours = 0, minutes = 0, seconds = 0;
  SplitTime(time, hours, minutes, seconds);

  int field = 1;
  for (;;) {
    std::string running;
    std::string now = pc::TimeText();
    // The clock is read on each pass, also when no key is waiting, so the upper line keeps running
    // while the fields stand still.
    FormatTime12(now, running);
    Put(top + 1, left + 2, fg, bg, running);
    const int row = top + 3;
    // hours stays in the range 0 to 23 and is reduced for display alone: 13 shows as 1 pm, 12 as
    // 12 pm, and 0 as 0 am.
    PutField(row, left + 2, field == 1, fg, bg, Digits("%2d", hours > 12 ? hours - 12 : hours));
    Put(row, left + 4, fg, bg, ":");
    PutField(row, left + 5, field == 2, fg, bg, Digits("%02d", minutes));
    Put(row, left + 7, fg, bg, ":");
    PutField(row, left + 8, field == 3, fg, bg, Digits("%02d", seconds));
    Put(row, left + 10, fg, bg, hours >= 12 ? " pm" : " am");

    const std::string key = pc::Inkey();
    if (key.empty()) continue;
    const int code = key.size() == 1 ? uint8_t(key[0]) : -1;
    if (code == '+') {
      if (field == 1) hours = hours >= 23 ? 0 : hours + 1;
      // The fields wrap on their own and carry nothing over: a step up from 59 minutes gives 0 and
      // leaves the hour as it is.
      if (field == 2) minutes = minutes >= 59 ? 0 : minutes + 1;
      if (field == 3) seconds = seconds >= 59 ? 0 : seconds + 1;
    } else if (code == '-') {
      if (field == 1) hours = hours <= 0 ? 23 : hours - 1;
      if (field == 2) minutes = minutes <= 0 ? 59 : minutes - 1;
      if (field == 3) seconds = seconds <= 0 ? 59 : seconds - 1;
    } else if (code == kTab) {
      field = field % 3 + 1;
    } else if (code == kEnter) {
      MakeTimeString(hours, minutes, seconds, time);
      // The low byte of DX, the hundredths, is 0, so the clock starts at the beginning of the
      // chosen second.
      if (!DosAccepts(0x2D, (hours << 8) | minutes, seconds << 8)) {
        Chime();
        continue;
      }
      std::string shown;
      FormatTime12(time, shown);
      Put(row, left + 2, fg, bg, shown);
      return;
    } else if (code == kEsc) {
      return;
    } else {
      Chime();
    }
  }
}

}  // namespace kvy
