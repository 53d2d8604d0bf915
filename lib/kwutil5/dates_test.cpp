/*
 * Checks the date and time routines against tables of inputs and expected results, and the
 * calendar arithmetic against long runs of consecutive dates. Many result variables are preset to
 * "old" or -1 before the call, so a row that expects the preset back proves that the routine
 * refused the input without writing. The two long loops use ASSERT to stop at the first mismatch,
 * while the tables use EXPECT and report every bad row.
 */
#include "lib/kwutil5/dates.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kvy {
namespace {

TEST(SplitDate, ReadsTheFieldsAsNumbersAndZeroesAShortText) {
  struct Case {
    std::string date;
    int month, day, year;
  };
  const std::vector<Case> cases = {
      {"03-05-1992", 3, 5, 1992},
      {"12/31/2099", 12, 31, 2099},  // the separators are not looked at
      {"5--ab- 992", 5, 0, 992},     // 5- reads 5, ab reads 0, blanks before a number skipped
      {"03-05-1992 ", 3, 5, 992},    // the year comes from the last four characters
      {"1-5-92", 0, 0, 0},
      {"", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so the zeros for short texts show that SplitDate wrote them.
    int month = -1, day = -1, year = -1;
    SplitDate(c.date, month, day, year);
    EXPECT_EQ(month, c.month) << c.date;
    EXPECT_EQ(day, c.day) << c.date;
    EXPECT_EQ(year, c.year) << c.date;
  }
}

TEST(SplitTime, ReadsTheFieldsAndLeavesAShortTextAlone) {
  int h = 7, m = 8, s = 9;
  SplitTime("13:07:59", h, m, s);
  EXPECT_EQ(h, 13);
  EXPECT_EQ(m, 7);
  EXPECT_EQ(s, 59);
  // Reset to values that differ from the ones just read, so a short text that still changed a
  // field would show.
  h = 7, m = 8, s = 9;
  SplitTime("1:05", h, m, s);
  EXPECT_EQ(h, 7);
  EXPECT_EQ(m, 8);
  EXPECT_EQ(s, 9);
}

TEST(Calendar, LeapYearsAndMonthLengths) {
  // Century years are the telling rows: 1900 and 2100 are common years, 1600 and 2000 are leap
  // years.
  for (auto [year, leap] : std::vector<std::pair<int, int>>{
           {1900, 0}, {2000, 1}, {1992, 1}, {1991, 0}, {2100, 0}, {1600, 1}, {4, 1}}) {
    int is_leap = -1;
    IsLeapYear(year, is_leap);
    EXPECT_EQ(is_leap, leap) << year;
  }
  struct Case {
    int month, year, days;
  };
  // The last three months do not exist, so their expected -1 is the preset left in place.
  for (const Case& c : std::vector<Case>{{1, 1991, 31}, {2, 1991, 28}, {2, 1992, 29}, {2, 1900, 28},
                                         {2, 2000, 29}, {4, 1991, 30}, {9, 1991, 30}, {12, 1991, 31},
                                         {0, 1991, -1}, {13, 1991, -1}, {-5, 1991, -1}}) {
    int days = -1;
    DaysInMonth(c.month, c.year, days);
    EXPECT_EQ(days, c.days) << c.month << "/" << c.year;
  }
}

TEST(MonthName, ShortForStyleOneFullOtherwiseUnchangedOutsideTheYear) {
  struct Case {
    int month, style;
    std::string name;
  };
  // Style 1 alone gives the short form, so 0, 2 and -3 all give full names. May reads the same
  // both ways, which is why September is tried in both styles.
  for (const Case& c : std::vector<Case>{{5, 1, "May"}, {5, 0, "May"}, {9, 1, "Sep"},
                                         {9, 2, "September"}, {12, -3, "December"},
                                         {1, 1, "Jan"}, {13, 1, "old"}, {0, 2, "old"}}) {
    std::string name = "old";
    MonthName(c.month, name, c.style);
    EXPECT_EQ(name, c.name) << c.month << " style " << c.style;
  }
}

TEST(FormatDate, LongAndShortFormsAndTextsItRefuses) {
  struct Case {
    std::string date;
    int style;
    std::string out;
  };
  // The year is padded to five places, so 92 follows three blanks. The eleven-character text
  // yields year 992 and two blanks. "3-5-1992" has eight characters and is refused for its length,
  // the rows before it for their month.
  const std::vector<Case> cases = {
      {"03-05-1992", 1, "05 Mar 1992"},
      {"03-05-1992", 2, "March 05 1992"},
      {"03-05-1992", 0, "March 05 1992"},
      {"03-05-1992", 7, "March 05 1992"},
      {"12-25-0092", 2, "December 25   92"},
      {"03-05-1992 ", 2, "March 05  992"},
      {"13-05-1992", 2, "old"},
      {"00-05-1992", 1, "old"},
      {"3-5-1992", 2, "old"},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    FormatDate(c.date, out, c.style);
    EXPECT_EQ(out, c.out) << "'" << c.date << "' style " << c.style;
  }
}

TEST(FormatTime12, TwelveHourFormWithMidnightAsTwelve) {
  struct Case {
    std::string time, out;
  };
  // The rows sit on both sides of the switches at midnight, noon and one o'clock. In "10:5:3  "
  // the minutes field is "5:", which reads 5, and the last two characters are blanks, which read
  // 0, so the 3 is never looked at.
  const std::vector<Case> cases = {
      {"00:30:05", "12:30:05 am"},
      {"00:00:00", "12:00:00 am"},
      {"09:15:00", " 9:15:00 am"},
      {"11:59:59", "11:59:59 am"},
      {"12:00:00", "12:00:00 pm"},
      {"13:07:09", " 1:07:09 pm"},
      {"23:59:59", "11:59:59 pm"},
      {"10:5:3  ", "10:05:00 am"},  // fields that are not two digits still come out two places
      {"1:05", "old"},
  };
  for (const Case& c : cases) {
    std::string out = "old";
    FormatTime12(c.time, out);
    EXPECT_EQ(out, c.out) << c.time;
  }
}

// Passes the same string as input and result, which works because both routines finish reading the
// text before they assign to it. An early write to the result would spoil the fields still to be
// read.
TEST(Formatting, OneVariableMayBeTheTextAndTheResult) {
  std::string text = "03-05-1992";
  FormatDate(text, text, 1);
  EXPECT_EQ(text, "05 Mar 1992");
  text = "13:07:09";
  FormatTime12(text, text);
  EXPECT_EQ(text, " 1:07:09 pm");
}

TEST(MakeDateString, ChecksMonthThenDayThenYear) {
  struct Case {
    int month, day, year;
    std::string date;
  };
  // Year 92 divides by 4, so 29 February is accepted and the year is filled up to 0092; in 1900
  // the same day is refused. 9999 and 10000, and 1 and 0, mark the two ends of the year range.
  const std::vector<Case> cases = {
      {2, 29, 2000, "02-29-2000"}, {2, 29, 92, "02-29-0092"}, {12, 31, 9999, "12-31-9999"},
      {1, 1, 1, "01-01-0001"},     {2, 29, 1900, "old"},      {4, 31, 1992, "old"},
      {12, 1, 10000, "old"},       {12, 1, 0, "old"},         {0, 1, 1992, "old"},
      {13, 1, 1992, "old"},        {1, 0, 1992, "old"},
  };
  for (const Case& c : cases) {
    std::string date = "old";
    MakeDateString(c.month, c.day, c.year, date);
    EXPECT_EQ(date, c.date) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(MakeTimeString, BuildsOnlyATimeOfDay) {
  struct Case {
    int h, m, s;
    std::string time;
  };
  // Each part is tried at its highest value and one above it; 24:00:00 is refused, so midnight has
  // the single form 00:00:00.
  for (const Case& c : std::vector<Case>{{7, 5, 3, "07:05:03"}, {23, 59, 59, "23:59:59"},
                                         {0, 0, 0, "00:00:00"}, {24, 0, 0, "old"}, {0, 60, 0, "old"},
                                         {0, 0, 60, "old"}, {-1, 0, 0, "old"}}) {
    std::string time = "old";
    MakeTimeString(c.h, c.m, c.s, time);
    EXPECT_EQ(time, c.time) << c.h << ":" << c.m << ":" << c.s;
  }
}

TEST(DayOfYear, CountsFromTheFirstOfJanuary) {
  struct Case {
    std::string date;
    int n;
  };
  // 1 March is day 61 in 1992 and day 60 in 1991, which shows that the leap day is counted from
  // the date's own year.
  for (const Case& c : std::vector<Case>{{"01-15-1992", 15}, {"03-01-1992", 61}, {"03-01-1991", 60},
                                         {"12-31-1991", 365}, {"12-31-1992", 366}, {"1-5-92", 0}}) {
    int n = -1;
    DayOfYear(c.date, n);
    EXPECT_EQ(n, c.n) << c.date;
  }
}

TEST(DateFromYearDay, YearAndDayBackToADate) {
  struct Case {
    int32_t yyyyddd;
    std::string date;
  };
  // Day 0 and days past the year's end reach MakeDateString as a day no month has, so "old" stays.
  // -1992060 is cut as text: its first four characters give year -199, which is refused as well.
  // -123 has four characters with its sign and is cleared like 1234.
  const std::vector<Case> cases = {
      {1992060, "02-29-1992"}, {1991060, "03-01-1991"}, {1992366, "12-31-1992"},
      {1992001, "01-01-1992"}, {1991366, "old"},        {1991000, "old"},
      {1991999, "old"},        {-1992060, "old"},       {0, ""},
      {1234, ""},              {-123, ""},
  };
  for (const Case& c : cases) {
    std::string date = "old";
    DateFromYearDay(c.yyyyddd, date);
    EXPECT_EQ(date, c.date) << c.yyyyddd;
  }
}

TEST(DateFromYearDay, IsTheInverseOfDayOfYearOverTwoCenturies) {
  // The span takes in 1900 and 2100, which are common years, and 2000, which is a leap year.
  for (int year = 1899; year <= 2100; ++year) {
    for (int month = 1; month <= 12; ++month) {
      int days = 0;
      DaysInMonth(month, year, days);
      for (int day = 1; day <= days; ++day) {
        std::string date;
        MakeDateString(month, day, year, date);
        int n = 0;
        DayOfYear(date, n);
        // Declared anew for every day, so a refused conversion cannot pass on the date left by the
        // day before.
        std::string back;
        // For 29 February 1992 this is 1992 * 1000 + 60 = 1992060.
        DateFromYearDay(year * 1000 + n, back);
        ASSERT_EQ(back, date);
      }
    }
  }
}

TEST(FirstWeekdayOfMonth, KnownMonths) {
  struct Case {
    int month, year, weekday;
  };
  // Month 0 has no months before it, so it gives the same weekday as January of that year.
  for (const Case& c : std::vector<Case>{{1, 1992, 3}, {3, 1991, 5}, {1, 1899, 0}, {3, 2000, 3},
                                         {1, 1, 1}, {0, 1992, 3}}) {
    int weekday = -1;
    FirstWeekdayOfMonth(c.month, c.year, weekday);
    EXPECT_EQ(weekday, c.weekday) << c.month << "/" << c.year;
  }
}

TEST(FirstWeekdayOfMonth, MatchesCountingTheDaysFromYearOne) {
  int weekday = 1;  // 1 January of the year 1 is a Monday in the Gregorian calendar run backwards
  for (int year = 1; year <= 9999; ++year) {
    // The leap rule and month lengths are written out here so that the expected weekday does not
    // depend on the routines under test.
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int month = 1; month <= 12; ++month) {
      int got = -1;
      FirstWeekdayOfMonth(month, year, got);
      ASSERT_EQ(got, weekday) << month << "/" << year;
      // January of year 1 has 31 days, so February begins on (1 + 31) % 7 = 4, a Thursday.
      weekday = (weekday + lengths[month - 1]) % 7;
    }
  }
}

TEST(FirstWeekdayOfMonth, StaysInTheWeekForMonthsAndYearsOutsideTheCalendar) {
  // Only the range is checked here. Year -1 with month -1 reaches the last step as -366, where a
  // plain remainder would be negative; rounding down gives -366 + 371 = 5.
  for (int year : {-400, -1, 0, 32767}) {
    for (int month : {-1, 13, 99}) {
      int weekday = -1;
      FirstWeekdayOfMonth(month, year, weekday);
      EXPECT_GE(weekday, 0);
      EXPECT_LE(weekday, 6);
    }
  }
}

}  // namespace
}  // namespace kvy
