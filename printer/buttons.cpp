#include "printer/buttons.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// Left columns of the four buttons; each is seven columns wide with its digit in the middle.
constexpr int kButtonLeft[] = {22, 32, 42, 52};

}  // namespace

void ShowPortChoices() {
  DrawBox(12, 20, 17, 60, 6, 14, 1, "");
  pc::Color(14, 1);
  CenterText("Printer Port Choices", 11);
  CenterText("Press The Corresponding Number", 19);
  for (int i = 0; i < 4; ++i) {
    const int left = kButtonLeft[i];
    DrawBox(13, left, 15, left + 6, 8, 14, 1, "");
    PrintAt(14, left + 3, 14, 1, std::string(1, char('1' + i)));
  }
}

}  // namespace kvy
