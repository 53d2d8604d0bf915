/*
 * Hands the charts' entry point and the suite's installation to the runner.
 */
#include "charts/kvypa.h"
#include "lib/installation.h"
#include "pc/entry.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "KVYPA", kvy::ChartsProgramMain, kvy::SuiteInstallation());
}
