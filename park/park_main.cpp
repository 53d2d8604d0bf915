/*
 * Runs ParkMain as the output-only program PARK.
 */
#include "park/park.h"
#include "pc/entry.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "PARK", kvy::ParkMain, pc::ProgramUse::OutputOnly);
}
