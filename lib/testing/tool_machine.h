// A machine for a tool's tests: a fresh installation, a printer sink to read back,
// and program starts recorded instead of run.
#pragma once
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "lib/installation.h"
#include "pc/dos.h"
#include "pc/program.h"
#include "pc/root.h"
#include "pc/testing/harness.h"

namespace kvy::testing {

class ToolMachine {
 public:
  explicit ToolMachine(pc::MachineConfig config = {}) : root_(tmp_.path() / "root") {
    pc::PrepareRoot(root_, kvy::SuiteInstallation());
    t_ = std::make_unique<pc::testing::TestMachine>(config, root_);
    t_->machine().dos().search_path = kvy::SuiteInstallation().search_path;
    t_->machine().dos().set_start_hook(
        [this](const std::filesystem::path& program, const std::vector<std::string>&) {
          starts_.push_back(program);
          return 0;
        });
  }

  pc::testing::TestMachine& t() { return *t_; }
  pc::testing::Script& script() { return t_->script(); }
  const std::vector<std::filesystem::path>& starts() const { return starts_; }
  const std::filesystem::path& root() const { return root_; }

  // What reached the printer on LPT1's default adapter.
  std::string Printed() const { return pc::testing::ReadFile(root_ / "printers/378.prn"); }

  // A program of the suite's directory that names a host executable.
  void AddProgram(const std::string& dos_name, const std::filesystem::path& host) {
    std::ofstream(root_ / "c" / "KELV310" / dos_name, std::ios::binary)
        << pc::ProgramEntryText(host);
  }

 private:
  pc::testing::TempDir tmp_;
  std::filesystem::path root_;
  std::unique_ptr<pc::testing::TestMachine> t_;
  std::vector<std::filesystem::path> starts_;
};

}  // namespace kvy::testing
