// PARK: moves the first hard disk's heads to a cylinder where no data lies, before the machine
// is switched off.
#pragma once
#include <optional>
#include <string_view>

namespace kvy {

void ParkMain();

// The number written at the start of `text`, as the command line's "0:" and "1:" carry it:
// blanks, tabs, CR and LF are skipped wherever they stand, reading stops at the first character
// that cannot go on with the number, no digits read as 0, and the value is rounded to the
// nearest whole number. nullopt for a value that a 16-bit number cannot hold.
std::optional<int> ReadParkNumber(std::string_view text);

}  // namespace kvy
