#include "lib/kwutil5/calendar.h"

#include <gtest/gtest.h>

#include "pc/clock.h"
#include "pc/keyboard.h"
#include "pc/runtime.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

constexpr uint8_t kPlain = 0x1E;      // yellow on blue
constexpr uint8_t kHighlight = 0x70;  // black on grey

// One chime logs three tones.
int Chimes(TestMachine& t) { return int(t.machine().speaker().log().size()) / 3; }

// The date tests leave the time at its default of 10:30, far enough from midnight that the date
// does not change by itself.
TestMachine At(int year, int month, int day, int hour = 10, int minute = 30, int second = 0) {
  return TestMachine({}, {}, pc::MicrosFromDateTime(year, month, day, hour, minute, second));
}

// The system date and time as DOS reports them.
std::string DosDate() {
  pc::InterruptRegisters r;
  // Function 2Ah returns the year in CX, the month in DH and the day in DL. Asking DOS keeps the
  // check independent of what the dialog wrote on the screen.
  r.ax = 0x2A00;
  pc::CallInterrupt(0x21, r, r);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", r.dx >> 8, r.dx & 0xFF, r.cx);
  return buf;
}

std::string DosTime() {
  pc::InterruptRegisters r;
  // Function 2Ch returns hours and minutes in CH and CL and seconds in DH; the hundredths in DL
  // are left out.
  r.ax = 0x2C00;
  pc::CallInterrupt(0x21, r, r);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", r.cx >> 8, r.cx & 0xFF, r.dx >> 8);
  return buf;
}

TEST(ShowCalendar, DaysStandInTheirWeekdayColumns) {
  TestMachine t;
  ShowCalendar("03-05-1992", 5, 20, 6, 14, 14, 1);
  EXPECT_EQ(t.Text(5, 20, 1), "\xD5");
  EXPECT_EQ(t.Text(5, 50, 1), "\xB8");
  EXPECT_EQ(t.Text(15, 20, 31), "\xD4" + std::string(29, '\xCD') + "\xBE");
  // The shadow, left of the box and below it.
  EXPECT_EQ(t.Attr(6, 19), 0x00);
  EXPECT_EQ(t.Attr(16, 19), 0x00);
  EXPECT_EQ(t.Attr(16, 48), 0x00);
  EXPECT_EQ(t.Text(6, 22, 5), "March");
  EXPECT_EQ(t.Text(6, 44, 4), "1992");
  EXPECT_EQ(t.Text(7, 20, 31), "\xC3" + std::string(29, '\xC4') + "\xB4");
  EXPECT_EQ(t.Text(8, 22, 27), "Sun Mon Tue Wed Thu Fri Sat");
  EXPECT_EQ(t.Text(9, 21, 29), " 1   2   3   4   5   6   7   ");
  EXPECT_EQ(t.Text(13, 21, 29), " 29  30  31" + std::string(18, ' '));
  // March 1992 needs five rows, so the sixth row inside the box stays blank.
  EXPECT_EQ(t.Text(14, 21, 29), std::string(29, ' '));
  EXPECT_EQ(t.Attr(9, 22), kPlain);
  // The 5th is a Thursday, the fifth column: 20 + 4 * 5 - 2 = 38. The highlight also covers the
  // blank behind the single digit.
  EXPECT_EQ(t.Attr(9, 38), kHighlight);
  EXPECT_EQ(t.Attr(9, 39), kHighlight);
  EXPECT_EQ(t.Attr(9, 42), kPlain);
}

TEST(ShowCalendar, AMonthOfSixRowsAndADoubleFrame) {
  TestMachine t;
  // August 1992 begins on a Saturday: 31 days need six rows.
  ShowCalendar("08-31-1992", 2, 1, 1, 15, 14, 1);
  EXPECT_EQ(t.Text(3, 3, 6), "August");
  EXPECT_EQ(t.Text(4, 1, 1), "\xC7");
  EXPECT_EQ(t.Text(4, 31, 1), "\xB6");
  // Saturday is the seventh column: 1 + 4 * 7 - 2 = 27.
  EXPECT_EQ(t.Text(6, 27, 2), "1 ");
  EXPECT_EQ(t.Text(11, 3, 6), "30  31");
  EXPECT_EQ(t.Attr(11, 7), kHighlight);
  // The days use the text colour 14 and the frame below uses 15, so swapped colour arguments would
  // show here.
  EXPECT_EQ(t.Attr(6, 27), 0x1E);
  EXPECT_EQ(t.Attr(2, 1), 0x1F);
}

TEST(ShowCalendar, AnUnreadableDateDrawsNothing) {
  // One date in another form, an empty one, months 13 and 0, day 0 and year 0. The whole screen is
  // compared, because the date must be turned away before the box is drawn.
  for (const char* date : {"1-5-92", "", "13-05-1992", "00-05-1992", "03-00-1992", "03-05-0000"}) {
    TestMachine t;
    const auto before = t.Screen();
    ShowCalendar(date, 5, 20, 6, 14, 14, 1);
    EXPECT_EQ(t.Screen(), before) << date;
  }
}

// One run of the date dialog: the date it opens on, the keys, and what must be seen afterwards.
// fields and set differ where the keys changed the fields but DOS was not given, or did not take,
// the new date.
struct DateCase {
  int year, month, day;
  std::string keys;
  std::string fields;  // row top + 3 from column left + 2 afterwards
  std::string set;     // the DOS date afterwards
  int chimes;
  bool returns;
  int highlighted;     // column of the highlighted field's first character, 0 for none
};

// The dialog at (5, 20): fields on row 8, day at 22, month at 25, year at 29.
TEST(SetDateDialog, FieldsStepAndEnterSetsTheDate) {
  // Three tabs lead round to the day field again, and the x after them costs one chime. From 1980,
  // a step down gives 2999 with a chime and a step up returns silently to 1980.
  const std::vector<DateCase> cases = {
      {1992, 1, 31, "\t+\r", "29 Feb 1992", "02-29-1992", 0, true, 0},
      {1991, 1, 31, "\t+\r", "28 Feb 1991", "02-28-1991", 0, true, 0},
      {1991, 4, 30, "+\r", "01 Apr 1991", "04-01-1991", 0, true, 0},
      {1991, 4, 1, "-\r", "30 Apr 1991", "04-30-1991", 0, true, 0},
      {1991, 12, 5, "\t+\r", "05 Jan 1991", "01-05-1991", 0, true, 0},
      {1991, 1, 5, "\t-\r", "05 Dec 1991", "12-05-1991", 0, true, 0},
      {1991, 3, 14, "\t\t+\r", "14 Mar 1992", "03-14-1992", 0, true, 0},
      {1991, 3, 14, "\t\t\t+x\r", "15 Mar 1991", "03-15-1991", 1, true, 0},
      {1980, 1, 31, "\t\t-", "31 Jan 2999", "01-31-1980", 1, false, 29},
      {1980, 1, 31, "\t\t-+\r", "31 Jan 1980", "01-31-1980", 1, true, 0},
      {1991, 3, 14, "++\x1b", "16 Mar 1991", "03-14-1991", 0, true, 22},
      {1991, 3, 14, "\t++", "14 May 1991", "03-14-1991", 0, false, 25},
      // DOS keeps no year after 2099: the dialog chimes and stays open.
      {2099, 6, 1, "\t\t+\r", " 1 Jun 2100", "06-01-2099", 1, false, 29},
      {2099, 6, 1, "\t\t+\r-\r", "01 Jun 2099", "06-01-2099", 1, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.month << "-" << c.day << "-" << c.year << " " << c.keys);
    TestMachine t = At(c.year, c.month, c.day);
    t.script().Type(c.keys);
    auto r = t.Run([] { SetDateDialog(5, 20, 6, 14, 1); });
    // A case that does not return has used up its keys with the dialog still waiting.
    EXPECT_EQ(r.how, c.returns ? RunResult::How::Returned : RunResult::How::Exhausted);
    EXPECT_EQ(t.Text(8, 22, 11), c.fields);
    EXPECT_EQ(DosDate(), c.set);
    EXPECT_EQ(Chimes(t), c.chimes);
    // After a successful Enter no field is highlighted, and those cases carry 0 and skip this
    // check.
    if (c.highlighted) {
      EXPECT_EQ(t.Attr(8, c.highlighted), kHighlight);
    }
  }
}

TEST(SetDateDialog, BoxHeadingAndTheDateItOpenedOn) {
  TestMachine t = At(1992, 3, 5);
  t.script().Type("\x1b");
  EXPECT_EQ(t.Run([] { SetDateDialog(5, 20, 6, 14, 1); }).how, RunResult::How::Returned);
  EXPECT_EQ(t.Text(5, 20, 16), "\xD5\xCD[ SET DATE ]\xCD\xB8");
  EXPECT_EQ(t.Text(6, 20, 16), "\xB3 05 Mar 1992  \xB3");
  EXPECT_EQ(t.Text(7, 20, 16), "\xC3" + std::string(14, '\xC4') + "\xB4");
  // The field pads the day with a blank where the line above it has a zero, so the two rows cannot
  // be mistaken for each other.
  EXPECT_EQ(t.Text(8, 20, 16), "\xB3  5 Mar 1992  \xB3");
  EXPECT_EQ(t.Attr(8, 22), kHighlight);
  EXPECT_EQ(t.Attr(8, 23), kHighlight);
  EXPECT_EQ(t.Attr(8, 25), kPlain);
  EXPECT_EQ(t.Attr(8, 29), kPlain);
  EXPECT_EQ(DosDate(), "03-05-1992");
}

// One run of the time dialog. It needs no flag for returning, since the keys of each case end with
// Enter or Esc.
struct TimeCase {
  int hour, minute, second;
  std::string keys;
  std::string fields;  // row 8 from column 22
  std::string set;
  int chimes;
};

TEST(SetTimeDialog, FieldsStepInTwelveHourFormAndEnterSetsTheTime) {
  // The hour steps through 24 hours, so one step down from 0 am gives 11 pm. From 11:59:58, one
  // step on the minutes and two on the seconds give 11:00:00, because no field carries into the
  // next. After Esc the clock keeps the time it started with.
  const std::vector<TimeCase> cases = {
      {0, 5, 9, "\x1b", " 0:05:09 am", "00:05:09", 0},
      {13, 0, 0, "\x1b", " 1:00:00 pm", "13:00:00", 0},
      {12, 0, 0, "\x1b", "12:00:00 pm", "12:00:00", 0},
      {0, 5, 9, "-\r", "11:05:09 pm", "23:05:09", 0},
      {22, 5, 9, "+\r", "11:05:09 pm", "23:05:09", 0},
      {23, 5, 9, "+\x1b", " 0:05:09 am", "23:05:09", 0},
      {11, 59, 58, "\t+\t++\r", "11:00:00 am", "11:00:00", 0},
      {11, 0, 0, "\t-\t-\r", "11:59:59 am", "11:59:59", 0},
      {11, 30, 0, "\t\t\t+a\r", "12:30:00 pm", "12:30:00", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    TestMachine t = At(1991, 3, 14, c.hour, c.minute, c.second);
    t.script().Type(c.keys);
    EXPECT_EQ(t.Run([] { SetTimeDialog(5, 20, 6, 14, 1); }).how, RunResult::How::Returned);
    EXPECT_EQ(t.Text(8, 22, 11), c.fields);
    EXPECT_EQ(DosTime(), c.set);
    EXPECT_EQ(Chimes(t), c.chimes);
  }
}

TEST(SetTimeDialog, TheTopLineFollowsTheClockWhileTheFieldsWait) {
  TestMachine t = At(1991, 3, 14, 13, 7, 9);
  // Nothing ends the dialog: after the Tab the script lets five seconds pass, in which the upper
  // line goes from 1:07:09 to 1:07:14 and the fields keep the time of opening.
  t.script().Type("\t").Wait(5.0);
  EXPECT_EQ(t.Run([] { SetTimeDialog(5, 20, 6, 14, 1); }).how, RunResult::How::Exhausted);
  EXPECT_EQ(t.Text(5, 20, 16), "\xD5\xCD[ SET TIME ]\xCD\xB8");
  EXPECT_EQ(t.Text(6, 22, 11), " 1:07:14 pm");
  EXPECT_EQ(t.Text(8, 22, 11), " 1:07:09 pm");
  EXPECT_EQ(t.Attr(8, 22), kPlain);
  // The Tab moved the highlight to the minutes in columns 25 and 26; the hour before them and the
  // colon after them are plain.
  EXPECT_EQ(t.Attr(8, 25), kHighlight);
  EXPECT_EQ(t.Attr(8, 26), kHighlight);
  EXPECT_EQ(t.Attr(8, 27), kPlain);
  EXPECT_EQ(t.Attr(8, 28), kPlain);
}

}  // namespace
}  // namespace kvy
