// A tool waiting at its menu: the machine sleeps from one second of the clock line to the next.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;

// Notes, each time the machine goes to sleep, the time and what the clock line shows.
class Recorder : public pc::testing::HeadlessFrontEnd {
 public:
  struct Sleep {
    int64_t micros;
    std::string clock;
  };
  explicit Recorder(TestMachine& t) : t_(t) {}
  void Wait(pc::Machine& m) override {
    sleeps.push_back({m.NowMicros(), t_.Text(2, 68, 13)});
    HeadlessFrontEnd::Wait(m);
  }
  std::vector<Sleep> sleeps;

 private:
  TestMachine& t_;
};

TEST(IdleMenu, TheClockLineKeepsTimeWhileTheMachineSleeps) {
  struct Case {
    const char* what;
    bool clock_first;  // the printer utility's pass; the organizer's refreshes it last
  };
  for (const Case& c : {Case{"clock first in the pass", true}, Case{"clock last in the pass", false}}) {
    SCOPED_TRACE(c.what);
    // A third of a second into a second, so that a sleep of whole seconds would miss the change.
    TestMachine t({}, {}, pc::testing::DefaultStart() + 300000);
    Recorder rec(t);
    t.machine().set_frontend(&rec);
    constexpr int kSeconds = 10;
    rec.script().Wait(kSeconds);
    ToolFrame tool;
    tool.menuBarText = std::string(" Exit") + std::string(75, ' ');
    tool.menuDefinition = "0,0\n";
    tool.menuCount = 1;
    (c.clock_first ? tool.leadingSteps : tool.trailingSteps) = [] { ShowTimeMonthFirst(); };
    const int64_t start = t.machine().NowMicros();
    EXPECT_EQ(t.Run([&] { RunToolFrame(tool); }).how, RunResult::How::Exhausted);
    EXPECT_EQ(t.machine().NowMicros() - start, kSeconds * pc::kMicrosPerSecond);

    // At most two wake-ups a second.
    EXPECT_LE(rec.sleeps.size(), size_t(2 * kSeconds + 1));
    for (size_t i = 0; i < rec.sleeps.size(); ++i) {
      const auto& s = rec.sleeps[i];
      const pc::DateTime now = pc::DateTimeFromMicros(s.micros);
      // Whenever the machine goes to sleep, the line shows the time as it is.
      char want[16];
      std::snprintf(want, sizeof want, "10:30:%02d a.m.", now.second);
      EXPECT_EQ(s.clock, want) << i;
      // It wakes when the second changes (the last wake is the end of the script).
      if (i > 0 && i + 1 < rec.sleeps.size()) {
        EXPECT_LE(s.micros % pc::kMicrosPerSecond, 50000) << i;
      }
    }
    t.machine().set_frontend(&t.frontend());
  }
}

}  // namespace
}  // namespace kvy
