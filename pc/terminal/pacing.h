// When the terminal front end draws a changed screen.
#pragma once
#include <cstdint>
#include <limits>

namespace pc {

constexpr int64_t kFrameMicros = 16667;  // at most about 60 pictures a second

// The moment from which a changed screen is drawn, the last one having been drawn at
// `last_drawn`. A program that waits for input has done what it was doing: its screen is what
// the user is to see, and is drawn at once. While it is busy (printing, an animation's steps, a
// loop that looks at the clock sooner than a frame comes) the screens it passes through are
// drawn at most once a frame, the last one when the frame is due.
constexpr int64_t FrameDue(int64_t last_drawn, bool waiting) {
  return waiting ? std::numeric_limits<int64_t>::min() : last_drawn + kFrameMicros;
}

}  // namespace pc
