/*
 * Reads dates and times out of fixed character positions, builds and formats them again, and does
 * the calendar arithmetic between dates, day numbers and weekdays. SplitDate and SplitTime turn
 * text into numbers through FieldValue, and the formatting routines and DayOfYear start from them.
 * DaysInMonth holds the month lengths that the day checks and day counts rest on. Results go out
 * through reference parameters, and many refused inputs leave them untouched, so a caller that
 * must notice a refusal has to preset the result. Nothing is kept between calls.
 */
#include "lib/kwutil5/dates.h"

#include <array>
#include <cmath>
#include <string_view>

namespace kvy {

namespace {

constexpr std::array<std::string_view, 12> kFullMonths = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};
constexpr std::array<std::string_view, 12> kShortMonths = {
    "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

bool IsMonth(int month) { return month >= 1 && month <= 12; }

// A field read as the runtime reads a number out of text: leading blanks skipped, the number
// ends at the first character that cannot go on with it, no number at all is 0, and the value
// is rounded to a whole number.
int FieldValue(std::string_view field) {
  size_t i = 0;
  while (i < field.size() && (field[i] == ' ' || field[i] == '\t')) ++i;
  double sign = 1;
  if (i < field.size() && (field[i] == '+' || field[i] == '-')) {
    if (field[i] == '-') sign = -1;
    ++i;
  }
  double value = 0;
  while (i < field.size() && field[i] >= '0' && field[i] <= '9') value = value * 10 + (field[i++] - '0');
  if (i < field.size() && field[i] == '.') {
    // Digits behind a point count, so the final rounding matters: 1.7 gives 2, and the tie 2.5
    // gives the even 2 in the default rounding mode.
    double scale = 0.1;
    for (++i; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i, scale /= 10)
      value += (field[i] - '0') * scale;
  }
  // Fields are at most four characters wide, so the value always fits.
  return int(std::nearbyint(sign * value));
}

// "the last two characters of 00 followed by the digits": 5 gives 05, 12 stays 12.
std::string TwoPlaces(int value) {
  // A value above 99 loses its leading digits. A negative one keeps its sign: -5 becomes "00-5"
  // and comes out as "-5".
  std::string s = "00" + std::to_string(value);
  return s.substr(s.size() - 2);
}

std::string RightAligned(int value, size_t width) {
  std::string s = std::to_string(value);
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

// Days of the months before `month` in `year`; months past December do not exist and add
// nothing, so no month outside the calendar is ever looked up.
int DaysBeforeMonth(int month, int year) {
  int total = 0;
  // March 1992 adds 31 and 29 and gives 60; month 1 or anything below it gives 0.
  for (int m = 1; m < month && m <= 12; ++m) {
    int days = 0;
    DaysInMonth(m, year, days);
    total += days;
  }
  return total;
}

// Rounds down where C++ division rounds toward zero: -1 / 4 is 0 with a remainder, so the result
// is -1. The weekday formula needs this for years before 1.
int64_t FloorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

void SplitDate(const std::string& date, int& month, int& day, int& year) {
  if (date.size() < 10) {
    month = day = year = 0;
    return;
  }
  const std::string_view d = date;
  const int m = FieldValue(d.substr(0, 2));
  const int dd = FieldValue(d.substr(3, 2));
  // Counted from the end of the text, unlike month and day, so an extra trailing character shifts
  // the year but not the other two.
  const int y = FieldValue(d.substr(d.size() - 4));
  month = m;
  day = dd;
  year = y;
}

void SplitTime(const std::string& time, int& hours, int& minutes, int& seconds) {
  if (time.size() < 8) return;
  const std::string_view t = time;
  const int h = FieldValue(t.substr(0, 2));
  const int m = FieldValue(t.substr(3, 2));
  const int s = FieldValue(t.substr(t.size() - 2));
  hours = h;
  minutes = m;
  seconds = s;
}

void IsLeapYear(const int& year, int& isLeap) {
  // 1900 divides by 100 but not by 400 and gives 0; 2000 divides by 400 and gives 1.
  isLeap = (year % 400 == 0 || (year % 4 == 0 && year % 100 != 0)) ? 1 : 0;
}

void DaysInMonth(const int& month, const int& year, int& days) {
  static constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Must come before the lookup, since month - 1 indexes the table.
  if (!IsMonth(month)) return;
  int leap = 0;
  IsLeapYear(year, leap);
  days = kDays[size_t(month - 1)] + (month == 2 ? leap : 0);
}

void MonthName(const int& month, std::string& name, const int& style) {
  if (!IsMonth(month)) return;
  name = style == 1 ? kShortMonths[size_t(month - 1)] : kFullMonths[size_t(month - 1)];
}

void FormatDate(const std::string& date, std::string& out, const int& style) {
  if (date.size() < 10) return;
  int month = 0, day = 0, year = 0;
  SplitDate(date, month, day, year);
  // Without this check MonthName would leave name empty and the text would come out with no month.
  // The day is not checked and is printed as read.
  if (!IsMonth(month)) return;
  const std::string day_part = TwoPlaces(day);
  // Width five makes the padding serve as the separator: 1992 becomes " 1992" and 92 becomes "
  // 92", so no blank is added when the parts are joined.
  const std::string year_part = RightAligned(year, 5);
  std::string name;
  MonthName(month, name, style);
  out = style == 1 ? day_part + " " + name + year_part : name + " " + day_part + year_part;
}

void FormatTime12(const std::string& time, std::string& out) {
  if (time.size() < 8) return;
  int hours = 0, minutes = 0, seconds = 0;
  SplitTime(time, hours, minutes, seconds);
  const char* suffix = " am";
  if (hours > 12) {
    hours -= 12;
    suffix = " pm";
  } else if (hours == 12) {
    suffix = " pm";
  } else if (hours == 0) {
    // Midnight's hour reads 12 on a 12-hour clock, as on the clock line.
    hours = 12;
  }
  out = RightAligned(hours, 2) + ":" + TwoPlaces(minutes) + ":" + TwoPlaces(seconds) + suffix;
}

void MakeDateString(const int& month, const int& day, const int& year, std::string& date) {
  if (!IsMonth(month)) return;
  int days = 0;
  DaysInMonth(month, year, days);
  if (day < 1 || day > days) return;
  if (year < 1 || year > 9999) return;
  // Three zeros are enough because the year is at least 1 here: 92 becomes "00092", cut to "0092".
  const std::string y = "000" + std::to_string(year);
  date = TwoPlaces(month) + "-" + TwoPlaces(day) + "-" + y.substr(y.size() - 4);
}

void MakeTimeString(const int& hours, const int& minutes, const int& seconds, std::string& time) {
  if (hours < 0 || hours > 23) return;
  if (minutes < 0 || minutes > 59) return;
  if (seconds < 0 || seconds > 59) return;
  time = TwoPlaces(hours) + ":" + TwoPlaces(minutes) + ":" + TwoPlaces(seconds);
}

void DayOfYear(const std::string& date, int& n) {
  int month = 0, day = 0, year = 0;
  SplitDate(date, month, day, year);
  // 03-01-1992 gives 31 + 29 + 1 = 61.
  n = date.size() < 10 ? 0 : DaysBeforeMonth(month, year) + day;
}

void DateFromYearDay(const std::int32_t& yyyyddd, std::string& date) {
  const std::string text = std::to_string(yyyyddd);
  if (text.size() < 5 || yyyyddd == 0) {
    date.clear();
    return;
  }
  const int year = FieldValue(std::string_view(text).substr(0, 4));
  const int day_of_year = FieldValue(std::string_view(text).substr(text.size() - 3));
  int month = 1, total = 0, days = 0;
  // Adds up months until the running total reaches the day, stopping at December at the latest.
  // For day 60 of 1992 the total is 31, then 60, so it stops in February and the day is 60 - (60 -
  // 29) = 29. Day 366 of 1991 ends as 32 December, which MakeDateString refuses.
  for (;; ++month) {
    DaysInMonth(month, year, days);
    total += days;
    if (total >= day_of_year || month == 12) break;
  }
  MakeDateString(month, day_of_year - (total - days), year, date);
}

void FirstWeekdayOfMonth(const int& month, const int& year, int& weekday) {
  // Widened so that 365 * y cannot overflow an int.
  const int64_t y = year;
  int64_t d = 1 + DaysBeforeMonth(month, year);
  // floor(0.75 * floor((y - 1) / 100) + 0.75) in whole numbers: floor(3 * (c + 1) / 4).
  d += 365 * y + FloorDiv(y - 1, 4) - FloorDiv(3 * (FloorDiv(y - 1, 100) + 1), 4);
  // A remainder that stays within 0 to 6 even for negative d. For January 1992, d is 1 + 727080 +
  // 497 - 15 = 727563, and 727562 leaves 3, a Wednesday.
  weekday = int((d - 1) - 7 * FloorDiv(d - 1, 7));
}

}  // namespace kvy
