// KWUTIL5, dates: taking dates and times apart, checking, building and formatting them. The
// routines read no clock and show nothing; callers hand in the system date as MM-DD-YYYY and the
// system time as HH:MM:SS, or plain numbers. Inputs are read in full before a result is written,
// so one variable may be both the text handed in and the result.
#pragma once
#include <cstdint>
#include <string>

namespace kvy {

// Month from characters 1-2, day from 4-5, year from the last four; all 0 for a text shorter
// than ten characters.
void SplitDate(const std::string& date, int& month, int& day, int& year);
// Hours from characters 1-2, minutes from 4-5, seconds from the last two; a text shorter than
// eight characters leaves all three as they were.
void SplitTime(const std::string& time, int& hours, int& minutes, int& seconds);

// isLeap := 1 for a Gregorian leap year, else 0.
void IsLeapYear(const int& year, int& isLeap);
// A month outside 1-12 leaves days as it was.
void DaysInMonth(const int& month, const int& year, int& days);
// The short name ("Mar") for style 1, the full name for any other style; a month outside 1-12
// leaves name as it was.
void MonthName(const int& month, std::string& name, const int& style);

// Style 1 "05 Mar 1992", any other style "March 05 1992". A text shorter than ten characters or
// a month outside 1-12 leaves out as it was.
void FormatDate(const std::string& date, std::string& out, const int& style);
// " 1:07:09 pm"; midnight's hour shows as 12 ("12:30:05 am"). A text shorter than eight
// characters leaves out as it was.
void FormatTime12(const std::string& time, std::string& out);

// MM-DD-YYYY, or date left as it was when the month, the day of that month or the year
// (1-9999) is out of range.
void MakeDateString(const int& month, const int& day, const int& year, std::string& date);
// HH:MM:SS, or time left as it was when a part is out of range.
void MakeTimeString(const int& hours, const int& minutes, const int& seconds, std::string& time);

// n := the day's number within its year (1 January = 1); 0 for a text shorter than ten.
void DayOfYear(const std::string& date, int& n);
// yyyyddd is the year times 1000 plus the day of the year (1992060 = 29 February 1992). A number
// of fewer than five digits (or 0) gives ""; a day outside the year leaves date as it was.
void DateFromYearDay(const std::int32_t& yyyyddd, std::string& date);
// weekday := the weekday of the month's first day, 0 = Sunday to 6 = Saturday.
void FirstWeekdayOfMonth(const int& month, const int& year, int& weekday);

}  // namespace kvy
