// The installation's text tables, in code page 437 with CR LF lines: the line and block
// characters (box.tbl), all 256 codes (ascii.tbl) and the keys' codes (keyscan.tbl).
#pragma once
#include <string>

namespace kvy {

std::string BoxTable();
std::string AsciiTable();
std::string KeyscanTable();

}  // namespace kvy
