/*
 * Checks the clock and date line of row 2 against a test machine whose clock starts at a chosen
 * moment. The screen tests paint a known background, call a line routine and read the text and
 * colours back from the machine. The date strings are a global that outlives a test machine, so a
 * test that relies on them fills them itself through the routine it checks.
 */
#include "lib/showtims.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/clock.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::MicrosFromDateTime;
using pc::testing::TestMachine;

// The clock takes columns 68 to 80, so the date is filled with blanks to 67 characters: 67 + 13
// gives the whole row of 80.
std::string Padded(std::string date, const std::string& clock) {
  date.resize(67, ' ');
  return date + clock;
}

// A screen in the work colours with row 3 marked, so that a scroll or a stray write shows.
void PrepareScreen() {
  // The colours come before Cls because the cleared cells take the current ones.
  pc::Color(14, 1);
  pc::Cls();
  pc::Locate(3, 1);
  pc::Print(std::string(80, '#'));
}

TEST(ClockLine, TwelveHourClockInColumns68To80) {
  struct Case {
    int h, m, s;
    std::string clock;
  };
  const std::vector<Case> cases = {
      {0, 15, 30, "12:15:30 a.m."}, {12, 0, 0, "12:00:00 p.m."},  {13, 5, 9, " 1:05:09 p.m."},
      {9, 59, 59, " 9:59:59 a.m."}, {11, 0, 0, "11:00:00 a.m."},  {23, 59, 59, "11:59:59 p.m."},
  };
  for (const Case& c : cases) {
    TestMachine t({}, {}, MicrosFromDateTime(1992, 3, 5, c.h, c.m, c.s));
    PrepareScreen();
    ShowTimeMonthFirst();
    EXPECT_EQ(t.Text(2, 68, 13), c.clock);
    EXPECT_EQ(t.Row(3), std::string(80, '#'));
    // Yellow 14 on blue 1 is 1 * 16 + 14 = 30, or 0x1E.
    EXPECT_EQ(t.Attr(2, 80), 0x1E);
  }
}

TEST(ClockLine, MonthFirstLine) {
  TestMachine t({}, {}, MicrosFromDateTime(2000, 1, 1, 0, 15, 30));
  PrepareScreen();
  // Other colours are set first, so 0x1E afterwards can come only from the routine.
  pc::Color(7, 0);
  ShowTimeMonthFirst();
  EXPECT_EQ(t.Row(2), Padded("Saturday, January 01 2000", "12:15:30 a.m."));
  EXPECT_EQ(t.Attr(2, 1), 0x1E);
  EXPECT_EQ(SharedDateStrings.WeekdayStr, "Saturday");
  EXPECT_EQ(pc::CurrentAttribute(), 0x1E);
  EXPECT_EQ(t.Row(3), std::string(80, '#'));
}

TEST(ClockLine, AShorterDateAfterMidnightLeavesNothingOfTheDayBefore) {
  TestMachine t({}, {}, MicrosFromDateTime(1992, 9, 30, 23, 59, 59));
  PrepareScreen();
  ShowTimeMonthFirst();
  EXPECT_EQ(t.Row(2), Padded("Wednesday, September 30 1992", "11:59:59 p.m."));
  // Two seconds after 23:59:59 it is 00:00:01 on the next day. The line shrinks from 28 to 25
  // characters, so the routine must blank three columns.
  t.clock().Advance(2 * pc::kMicrosPerSecond);
  ShowTimeMonthFirst();
  EXPECT_EQ(t.Row(2), Padded("Thursday, October 01 1992", "12:00:01 a.m."));
}

TEST(ClockLine, DayFirstLineFillsAllFourDateStrings) {
  TestMachine t({}, {}, MicrosFromDateTime(1991, 3, 5, 13, 5, 9));
  PrepareScreen();
  ShowTimeDayFirst();
  EXPECT_EQ(t.Row(2), Padded("Tuesday 05 March 1991", " 1:05:09 p.m."));
  EXPECT_EQ(SharedDateStrings.WeekdayStr, "Tuesday");
  EXPECT_EQ(SharedDateStrings.DayStr, "05");
  EXPECT_EQ(SharedDateStrings.MonthStr, "March");
  EXPECT_EQ(SharedDateStrings.YearStr, "1991");
  EXPECT_EQ(t.Row(3), std::string(80, '#'));
}

TEST(SetDateStrings, FillsTheStringsWithoutOutput) {
  TestMachine t({}, {}, MicrosFromDateTime(1991, 5, 3, 10, 0, 0));
  PrepareScreen();
  const auto before = t.Screen();
  // Emptied first, since an earlier test in the same process may have left values here.
  SharedDateStrings = {};
  SetDateStrings();
  EXPECT_EQ(SharedDateStrings.WeekdayStr, "Friday");
  EXPECT_EQ(SharedDateStrings.DayStr, "03");
  EXPECT_EQ(SharedDateStrings.MonthStr, "May");
  EXPECT_EQ(SharedDateStrings.YearStr, "1991");
  EXPECT_EQ(t.Screen(), before);
}

TEST(DosDayOfWeek, OneForSundayToSevenForSaturday) {
  struct Case {
    int year, month, day, weekday;
  };
  for (const Case& c : std::vector<Case>{{1992, 3, 1, 1}, {1992, 3, 5, 5}, {2000, 1, 1, 7}}) {
    TestMachine t({}, {}, MicrosFromDateTime(c.year, c.month, c.day, 12, 0, 0));
    int weekday = 0;
    DosDayOfWeek(weekday);
    EXPECT_EQ(weekday, c.weekday) << c.month << "/" << c.day << "/" << c.year;
  }
}

}  // namespace
}  // namespace kvy
