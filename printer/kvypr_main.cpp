/*
 * Hands PrinterUtilityMain to pc::RunProgram and returns its result as the exit status.
 */
#include "lib/installation.h"
#include "pc/entry.h"
#include "printer/kvypr.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "KVYPR", kvy::PrinterUtilityMain, kvy::SuiteInstallation());
}
