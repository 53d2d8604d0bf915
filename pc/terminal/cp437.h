// Code page 437, the PC's character set, to Unicode and back.
#pragma once
#include <cstdint>

namespace pc {

// The glyph a text-mode screen shows for this byte.
char32_t Cp437ToUnicode(uint8_t ch);
// The byte a typed character stands for; -1 when code page 437 has no such character.
int UnicodeToCp437(char32_t cp);

}  // namespace pc
