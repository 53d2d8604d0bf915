#include "lib/weekday1.h"

#include <cstdint>

#include "lib/datea2r.h"

namespace kvy {

void WeekdayName(const int& month, const int& day, const int& year, std::string& name) {
  std::int32_t days = 0;
  DateToDayNumber(month, day, year, days);
  // Day 0 is a Sunday. A day before it (day 0 of a month, a year before 1899) still names the
  // weekday that the count reaches backwards instead of falling off the table.
  int r = int(days % 7);
  if (r < 0) r += 7;
  name = kWeekdayNames[size_t(r)];
}

}  // namespace kvy
