#include "lib/datea2r.h"

#include <string_view>

#include "pc/errors.h"

namespace kvy {

void DateToDayNumber(const int& month, const int& day, const int& year, std::int32_t& days) {
  // The digit at a month's place turns 30 days a month into the days before it in a common year.
  constexpr std::string_view kMonthCorrection = "120112234455";
  if (month < 1 || month > 12) pc::Fail(pc::ErrorCode::IllegalFunctionCall);
  const int correction = kMonthCorrection[size_t(month - 1)] - '0';
  int64_t n = 30 * (month - 1) + correction - 1 + (int64_t(day) - 1);
  const int64_t y = year < 100 ? int64_t(year) + 1900 : year;
  const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  if (leap && month > 2) ++n;
  // Every year from 1899 to the one before: 365 days each, one more for each leap year.
  auto leaps_through = [](int64_t v) { return v / 4 - v / 100 + v / 400; };
  if (y > 1899) n += 365 * (y - 1899) + leaps_through(y - 1) - leaps_through(1898);
  days = std::int32_t(n);
}

}  // namespace kvy
