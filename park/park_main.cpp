#include "park/park.h"
#include "pc/entry.h"

int main(int argc, char** argv) {
  // Park stands on the PC alone and needs nothing on drive C; a machine it makes gets the
  // suite's installation from the first program of the suite that starts there.
  return pc::RunProgram(argc, argv, "PARK", kvy::ParkMain, pc::Installation{},
                        pc::ProgramUse::OutputOnly);
}
