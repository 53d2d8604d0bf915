// SHOWTIMS: the date and clock line of row 2 and the identification line of row 25.
#pragma once
#include <string>

namespace kvy {

// The current date in pieces, filled by the date line routines and SetDateStrings and read by
// the printed page header of the note files.
struct DateStrings {
  std::string WeekdayStr;  // "Sunday" to "Saturday"
  std::string DayStr;      // "05"
  std::string MonthStr;    // "January" to "December"
  std::string YearStr;     // "1992"
};

// The one set shared by the library and the tool that links it.
extern DateStrings SharedDateStrings;

// The clock and "Thursday, March 05 1992" on row 2, yellow on blue; sets WeekdayStr.
void ShowTimeMonthFirst();
// The clock and "Tuesday 05 March 1991" on row 2, yellow on blue; sets all four strings.
void ShowTimeDayFirst();
// Fills all four strings from the system date and DOS's weekday, without output.
void SetDateStrings();
// weekday := DOS's day of the week, 1 = Sunday to 7 = Saturday.
void DosDayOfWeek(int& weekday);

// The identification line on row 25 in black on grey; yellow on blue afterwards.
void ShowTitleBar();

}  // namespace kvy
