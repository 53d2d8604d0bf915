/*
 * Checks DateToDayNumber against a table of known day numbers, against the calendar in pc/clock.h
 * for each day from 1899 to 2100, and with months outside 1-12, which must raise the runtime's
 * error.
 */
#include "lib/datea2r.h"

#include <gtest/gtest.h>

#include <vector>

#include "pc/clock.h"
#include "pc/errors.h"

namespace kvy {
namespace {

TEST(DateToDayNumber, KnownDays) {
  struct Case {
    int month, day, year;
    int32_t days;
  };
  const std::vector<Case> cases = {
      {1, 1, 1899, 0},     {1, 1, 1900, 365},   {3, 5, 1992, 34031}, {1, 1, 2000, 36889},
      {3, 1, 92, 34027},   {3, 1, 1992, 34027}, {2, 29, 1992, 34026}, {12, 31, 1899, 364},
      {1, 0, 1899, -1},    // day and month are used as they come
      {1, 1, 1800, 0},     // a year before 1899 adds no years
  };
  for (const Case& c : cases) {
    // No case expects -99, so a call that leaves days unwritten fails.
    int32_t days = -99;
    DateToDayNumber(c.month, c.day, c.year, days);
    EXPECT_EQ(days, c.days) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST(DateToDayNumber, CountsEveryDayFrom1899To2100) {
  const int64_t base = pc::DaysFromCivil(1899, 1, 1);
  // n is at once the distance from 1 January 1899 and the day number expected for it.
  for (int64_t n = 0; pc::DaysFromCivil(2100, 12, 31) - base >= n; ++n) {
    int year = 0, month = 0, day = 0;
    pc::CivilFromDays(base + n, year, month, day);
    int32_t days = -1;
    DateToDayNumber(month, day, year, days);
    ASSERT_EQ(days, n) << month << "/" << day << "/" << year;
  }
}

TEST(DateToDayNumber, AMonthOutsideTheYearIsAnIllegalFunctionCall) {
  for (int month : {0, 13, -1}) {
    int32_t days = 7;
    try {
      DateToDayNumber(month, 1, 1992, days);
      ADD_FAILURE() << "month " << month << " was taken";
    } catch (const pc::RuntimeError& e) {
      EXPECT_EQ(e.code(), pc::ErrorCode::IllegalFunctionCall);
    }
    // The refused call must leave the caller's variable at the 7 it held before.
    EXPECT_EQ(days, 7);
  }
}

}  // namespace
}  // namespace kvy
