/*
 * Checks WeekdayName against a table of known dates, and against a weekday worked out separately
 * from the civil day count.
 */
#include "lib/weekday1.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"

namespace kvy {
namespace {

TEST(WeekdayName, KnownDates) {
  struct Case {
    int month, day, year;
    std::string name;
  };
  // The year 92 must give the same Thursday as 1992.
  const std::vector<Case> cases = {
      {1, 1, 1899, "Sunday"},   {1, 1, 1900, "Monday"},   {3, 5, 1992, "Thursday"},
      {1, 1, 2000, "Saturday"}, {3, 5, 92, "Thursday"},   {5, 3, 1991, "Friday"},
      {1, 0, 1899, "Saturday"},  // a day before day 0 still names a weekday
  };
  for (const Case& c : cases) {
    std::string name;
    WeekdayName(c.month, c.day, c.year, name);
    EXPECT_EQ(name, c.name) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(WeekdayName, AgreesWithTheCalendarFrom1899To2100) {
  // Steps of 3 share no factor with 7, so successive dates pass through all seven weekdays. Before
  // 1970 n is negative: n = -1 gives (-1 + 7 + 4) % 7 = 3, Wednesday.
  for (int64_t n = pc::DaysFromCivil(1899, 1, 1); n <= pc::DaysFromCivil(2100, 12, 31); n += 3) {
    int year = 0, month = 0, day = 0;
    pc::CivilFromDays(n, year, month, day);
    std::string name;
    WeekdayName(month, day, year, name);
    // 1 January 1970, day 0 of the civil count, was a Thursday.
    const int weekday = int(((n % 7) + 7 + 4) % 7);
    ASSERT_EQ(name, kWeekdayNames[size_t(weekday)]) << month << "/" << day << "/" << year;
  }
}

}  // namespace
}  // namespace kvy
