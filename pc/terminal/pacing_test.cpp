#include "pc/terminal/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace pc {
namespace {

// The moments at which a screen that changes at each of `changes` (µs) is drawn, by the rule the
// front end keeps: a changed screen held back is drawn when its frame is due, or at once when
// the program starts waiting.
std::vector<int64_t> Drawn(const std::vector<std::pair<int64_t, bool>>& changes, int64_t end) {
  std::vector<int64_t> drawn;
  int64_t last = -kFrameMicros;
  bool dirty = false, waiting = false;
  size_t next = 0;
  for (int64_t now = 0; now <= end; ++now) {
    while (next < changes.size() && changes[next].first == now) {
      dirty = true;
      waiting = changes[next++].second;
    }
    if (dirty && now >= FrameDue(last, waiting)) {
      drawn.push_back(now);
      last = now;
      dirty = false;
    }
  }
  return drawn;
}

TEST(FramePacing, AWaitingProgramsScreenAtOnceABusyOnesAtMostOnceAFrame) {
  // A busy program that changes the screen every millisecond for a tenth of a second.
  std::vector<std::pair<int64_t, bool>> busy;
  for (int64_t t = 0; t < 100000; t += 1000) busy.push_back({t, false});
  const std::vector<int64_t> busy_drawn = Drawn(busy, 200000);
  EXPECT_GE(busy_drawn.size(), 6u);
  for (size_t i = 1; i < busy_drawn.size(); ++i)
    EXPECT_GE(busy_drawn[i] - busy_drawn[i - 1], kFrameMicros);
  // Its last screen is drawn, at most a frame after it.
  EXPECT_LE(busy_drawn.back() - 99000, kFrameMicros);

  // The same work, then the program waits for a key 2 ms after the last screen of its work was
  // drawn: its screen is drawn as it starts waiting, not a frame later.
  std::vector<std::pair<int64_t, bool>> then_waits = {{0, false}, {2000, true}};
  EXPECT_EQ(Drawn(then_waits, 100000), (std::vector<int64_t>{0, 2000}));

  // Keys typed ahead, each answered with a new screen and a wait for the next key.
  std::vector<std::pair<int64_t, bool>> typed = {{0, true}, {300, true}, {600, true}};
  EXPECT_EQ(Drawn(typed, 100000), (std::vector<int64_t>{0, 300, 600}));
}

}  // namespace
}  // namespace pc
