// One of kvyom's operations on one data file, run on a tool machine the way the main menu runs
// it, with what it ended with kept for the round's check.
#pragma once
#include <string>

#include "lib/testing/tool_machine.h"
#include "organizer/kvyom.h"

namespace bench {

struct OrganizerOp {
  using Operation = kvy::OrganizerOutcome (*)(kvy::FileList&, int&);

  // `file`: the data file's name as the picker leaves it, blank-padded to 12.
  void Run(kvy::testing::ToolMachine& machine, Operation op, const std::string& file) {
    kvy::FileList list(256);
    list[1] = file;
    int count = 1;
    result = machine.t().Run([&] { outcome = op(list, count); });
  }
  bool Done() const {
    return result.how == pc::testing::RunResult::How::Returned &&
           outcome == kvy::OrganizerOutcome::Done;
  }

  pc::testing::RunResult result;
  kvy::OrganizerOutcome outcome{};
};

}  // namespace bench
