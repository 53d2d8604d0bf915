#include "organizer/kvyom.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/wipe.h"
#include "pc/runtime.h"

namespace kvy {

void NoFileSelected() {
  WipeBox(1, 25, 0, 81, 1);
  DrawBox(3, 5, 5, 75, 6, 14, 1, "");
  CenterText("You must SELECT a file before using this option.", 4);
  pc::Pause(3);
}

// The main menu is built next; until then the program starts and ends at once.
void OrganizerMain() {
  FileList CurrentFileList(1);
  int CurrentFileCount = 0;
  (void)CurrentFileList;
  (void)CurrentFileCount;
}

}  // namespace kvy
