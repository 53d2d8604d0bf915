// The check a tool makes of a file name the user types for a new data file: the name becomes
// part of a path in the data directory, so it must name a plain file there and nothing else.
#pragma once
#include <string>

namespace kvy {

// True when `typed` followed by `extension` (such as ".add") is a plain DOS file name: no
// drive, no "\" or "/", no "..", no wildcard, no device name (PRN, CON, AUX, NUL, COMn, LPTn,
// with or without an extension), and the whole a valid 8.3 name. The empty name is not one.
bool PlainFileName(const std::string& typed, const std::string& extension);

// The words the tools show in place of the empty-name message when PlainFileName refuses.
inline constexpr const char* kNotAFileName = "That is not a valid file name.";

}  // namespace kvy
