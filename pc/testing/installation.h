// A program set for the machine's own tests, laid out as a suite of programs is: a
// configuration file at the root of drive C, an installation directory with entries and text
// tables, a data directory below it, and the installation directory as the search path.
#pragma once
#include "pc/entry.h"

namespace pc::testing {

inline const Installation& TestInstallation() {
  static const Installation installation{
      .directory = "KELV310",
      .programs = {"kvypa", "park"},
      .files = {{"KVY.CFG", "C\r\n"},
                {"KELV310/ASCII.TBL", "codes\r\n"},
                {"KELV310/BOX.TBL", "frames\r\n"},
                {"KELV310/KEYSCAN.TBL", "keys\r\n"}},
      .folders = {"KELV310/DATA"},
      .search_path = {"C:\\KELV310"},
  };
  return installation;
}

}  // namespace pc::testing
