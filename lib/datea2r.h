// DATEA2R: a date as a day number, the count of days since 1 January 1899 (day 0, a Sunday).
#pragma once
#include <cstdint>

namespace kvy {

// A year below 100 counts as 19xx; a year before 1899 adds no years. Day and month are taken as
// they come, but a month outside 1-12 stops the program with "Illegal function call".
void DateToDayNumber(const int& month, const int& day, const int& year, std::int32_t& days);

}  // namespace kvy
