/*
 * Reads the host's clocks in microseconds and converts between microseconds since 1970, calendar
 * dates and PC clock ticks. The conversions know no time zone: the local offset is added once,
 * when the wall clock is read.
 */
#include "pc/clock.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>

namespace pc {

int64_t HostClock::LocalMicros() {
  using namespace std::chrono;
  auto now = system_clock::now();
  int64_t us = duration_cast<microseconds>(now.time_since_epoch()).count();
  std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  return us + int64_t(local.tm_gmtoff) * kMicrosPerSecond;
}

int64_t HostClock::SteadyMicros() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * kMicrosPerSecond + ts.tv_nsec / 1000;
}

// The deadline is absolute, so a sleep cut short by a signal resumes towards the same moment and
// does not grow longer.
void SleepUntilSteady(int64_t steady_micros) {
  const timespec at = MicrosToTimespec(steady_micros);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &at, nullptr) == EINTR) {
  }
}

// Howard Hinnant's civil-date algorithms.
int64_t DaysFromCivil(int y, int m, int d) {
  // Years are counted from March, which puts the leap day last; January 1970 thus belongs to 1969.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = unsigned(y - era * 400);
  const unsigned doy = unsigned((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = unsigned(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t y = int64_t(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months count from March as 0, so 10 and 11 are January and February of the next calendar year.
  const unsigned mp = (5 * doy + 2) / 153;
  day = int(doy - (153 * mp + 2) / 5 + 1);
  month = int(mp < 10 ? mp + 3 : mp - 9);
  year = int(y + (month <= 2));
}

int64_t MicrosFromDateTime(int year, int month, int day, int hour, int minute, int second) {
  return DaysFromCivil(year, month, day) * kMicrosPerDay +
         (int64_t(hour) * 3600 + minute * 60 + second) * kMicrosPerSecond;
}

DateTime DateTimeFromMicros(int64_t micros) {
  int64_t days = micros / kMicrosPerDay;
  int64_t rest = micros % kMicrosPerDay;
  // Division rounds towards zero, so times before 1970 need a day borrowed: -1 becomes the last
  // microsecond of 1969-12-31.
  if (rest < 0) {
    rest += kMicrosPerDay;
    --days;
  }
  DateTime dt;
  CivilFromDays(days, dt.year, dt.month, dt.day);
  int64_t secs = rest / kMicrosPerSecond;
  dt.hour = int(secs / 3600);
  dt.minute = int(secs / 60 % 60);
  dt.second = int(secs % 60);
  dt.hundredths = int(rest % kMicrosPerSecond / 10000);
  dt.weekday = int(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  return dt;
}

int64_t MicrosOfDay(int64_t micros) {
  int64_t r = micros % kMicrosPerDay;
  return r < 0 ? r + kMicrosPerDay : r;
}

// A full day's product is about 1.03e17, well within 64 bits.
uint32_t TicksFromMicrosOfDay(int64_t micros_of_day) {
  // ticks = seconds * 1193182 / 65536, kept exact in integers.
  return uint32_t(micros_of_day * 1193182 / (int64_t(65536) * kMicrosPerSecond));
}

int64_t MicrosToNextTick(int64_t micros_of_day) {
  const int64_t next = int64_t(TicksFromMicrosOfDay(micros_of_day)) + 1;
  // The first moment whose count is `next`: the count above, rounded down, taken back.
  const int64_t per = int64_t(65536) * kMicrosPerSecond;
  // Rounded up, or the wait would end just before the tick: from 0 the first tick falls at
  // 54925.4, so 54926 is returned.
  const int64_t at = (next * per + 1193182 - 1) / 1193182;
  // The day's last tick is cut short by midnight, so the wait never reaches past it.
  return std::min(at, kMicrosPerDay) - micros_of_day;
}

}  // namespace pc
