#include "lib/installation.h"

#include "lib/tables.h"

namespace kvy {

const pc::Installation& SuiteInstallation() {
  static const pc::Installation installation{
      .product = "Kelvary III",
      .directory = "KELV310",
      .programs = {"kvypr", "kvyom", "kvylm", "kvypa", "park"},
      .files = {{"KVY.CFG", "C\r\n"},
                {"KELV310/BOX.TBL", BoxTable()},
                {"KELV310/ASCII.TBL", AsciiTable()},
                {"KELV310/KEYSCAN.TBL", KeyscanTable()}},
      .folders = {"KELV310/DATA"},
      .search_path = {"C:\\KELV310"},
  };
  return installation;
}

}  // namespace kvy
