// One of kvyom's operations on one data file, run on a machine of its own on the host's clock
// the way the main menu runs it, with what it ended with kept for the round's check.
#pragma once
#include <filesystem>
#include <functional>
#include <string>

#include "bench/host_machine.h"
#include "organizer/kvyom.h"
#include "pc/machine.h"

namespace bench {

struct OrganizerOp {
  using Operation = kvy::OrganizerOutcome (*)(kvy::FileList&, int&);

  // `file`: the data file's name as the picker leaves it, blank-padded to 12; `keys`: what the
  // user types.
  void Run(const std::filesystem::path& root, Operation op, const std::string& file,
           const std::function<void(pc::testing::Script&)>& keys) {
    kvy::FileList list(256);
    list[1] = file;
    int count = 1;
    top_row.clear();
    run = RunOnHost(root, keys, [&] {
      outcome = op(list, count);
      for (int c = 0; c < 80; ++c) top_row.push_back(char(pc::CurrentMachine().video().CharAt(0, c)));
    });
  }
  bool Done() const { return run.returned && outcome == kvy::OrganizerOutcome::Done; }

  HostRun run;
  kvy::OrganizerOutcome outcome{};
  std::string top_row;  // the screen's first row when the operation returned
};

}  // namespace bench
