// The rules of DOS names: which names DOS can hold, which of them name a device, and the
// forms names are compared in. A program that checks a name as DOS would needs these alone,
// not the drive mapping.
#pragma once
#include <string>
#include <string_view>

namespace pc {

enum class Device { None, Con, Nul, Prn, Lpt2, Lpt3, Aux };

// A name of one path component: 1-8 characters, optionally a dot and 1-3 more, of the characters
// DOS allows. `wildcards` admits ? and *.
bool ValidDosName(std::string_view name, bool wildcards = false);
// A path component as DOS takes it: the blanks that end its name or its extension are padding,
// as in a directory entry, and no part of it ("LETTER  .ADD " is LETTER.ADD). Blanks inside a
// name stay, and keep it invalid.
std::string WithoutPaddingBlanks(std::string_view component);
// The device a component names (its extension does not matter: PRN.TXT is the printer too).
Device DeviceOf(std::string_view name);
std::string UpperAscii(std::string_view s);
// A name or pattern in the 11-character blank-padded form of a directory entry; * fills its
// part with ?.
std::string FcbName(std::string_view name);
// Does an 11-character name match an 11-character pattern (? matches anything, blanks too)?
bool FcbMatch(std::string_view pattern, std::string_view name);

}  // namespace pc
