// WEEKDAY1: the weekday name of a date, worked out from its day number.
#pragma once
#include <array>
#include <string>
#include <string_view>

namespace kvy {

// Indexed 0 = Sunday to 6 = Saturday.
inline constexpr std::array<std::string_view, 7> kWeekdayNames = {
    "Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// name := the weekday of the date; a year below 100 counts as 19xx.
void WeekdayName(const int& month, const int& day, const int& year, std::string& name);

}  // namespace kvy
