/*
 * Passes the label manager's entry and the suite's installation to the shared program runner.
 */
#include "labels/kvylm.h"
#include "lib/installation.h"
#include "pc/entry.h"

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "KVYLM", kvy::LabelProgramMain, kvy::SuiteInstallation());
}
