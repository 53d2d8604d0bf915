#include "park/park.h"
#include "pc/entry.h"

int main(int argc, char** argv) {
  // Park stands on the PC alone and needs nothing on drive C; a machine it makes gets the
  // suite's installation from the first program of the suite that starts there. It is one of
  // the suite's programs all the same, and its messages say so.
  pc::Installation set;
  set.product = "Kelvary III";
  return pc::RunProgram(argc, argv, "PARK", kvy::ParkMain, set,
                        pc::ProgramUse::OutputOnly);
}
