// Code page 437, the PC's character set, to Unicode and back.
#pragma once
#include <cstdint>
#include <string>

namespace pc {

// The glyph a text-mode screen shows for this byte.
char32_t Cp437ToUnicode(uint8_t ch);
// The byte a typed character stands for; -1 when code page 437 has no such character.
int UnicodeToCp437(char32_t cp);
// A character of the Basic Multilingual Plane, where every glyph above lies, added to `out` in
// UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace pc
