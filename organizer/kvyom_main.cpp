/*
 * Hands the organizer to pc::RunProgram, whose result becomes the exit status.
 */
#include "lib/installation.h"
#include "organizer/kvyom.h"
#include "pc/entry.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "KVYOM", kvy::OrganizerMain, kvy::SuiteInstallation());
}
