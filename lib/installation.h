// What the suite puts on drive C of a machine that does not have it yet, and how its command
// interpreter finds programs: every program of the suite hands this to the machine at start.
#pragma once
#include "pc/entry.h"

namespace kvy {

// c:\kvy.cfg naming drive C, the installation directory \kelv310 with an entry for each of the
// five programs and the three text tables, the data directory \kelv310\data, and \kelv310 as
// the search path.
const pc::Installation& SuiteInstallation();

}  // namespace kvy
