/*
 * Asks the printer on port 1 for its state; on zero, shows a boxed message for a pause and answers
 * false.
 */
#include "lib/portchk1.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/lowlevel/printer.h"
#include "lib/wipe.h"
#include "pc/runtime.h"

namespace kvy {

bool PrinterPortCheck() {
  if (PrinterPortReady(1) != 0) return true;
  ClearWorkArea();
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  CenterText("The printer is not ready.  Please check it.", 4);
  pc::Pause(2);
  ClearWorkArea();
  return false;
}

}  // namespace kvy
