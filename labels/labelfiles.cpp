/*
 * Prints, views or deletes the label files marked in a shared picker. Each operation has
 * ChooseLabelFiles fill a pattern and a list, takes the drive and directory from the pattern, and
 * walks the list from entry 1 to the first empty one. The mouse is hidden at the start and shown
 * again before Done is returned. Printing can also end early, on Esc or on a printer that is not
 * ready.
 */
#include "labels/labelfiles.h"

#include <cmath>

#include "labels/parsefsp.h"
#include "labels/portchk2.h"
#include "lib/center.h"
#include "lib/datafiles.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/dosnames.h"
#include "pc/files.h"
#include "pc/lprint.h"
#include "pc/access.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// The file of a marked name, its blank fill and all: DOS takes the blanks that end a name as
// absent.
std::string FullName(const FileSpecParts& parts, const std::string& entry) {
  // The root path is already a backslash, so a second one is added only after other paths: C,
  // \kelv310\data and A.LAB give C:\kelv310\data\A.LAB.
  return parts.drive + ":" + parts.path + (parts.path == "\\" ? "" : "\\") + entry;
}

// The line end of the text window, which leaves out the last screen row: on the window's last
// row the window scrolls up instead of the screen.
void WindowLineEnd() {
  const int last = pc::ScreenRows() - 1;
  const int row = pc::CsrLin();
  if (row < last) {
    pc::Locate(row + 1, 1);
    return;
  }
  pc::InterruptRegisters r;
  // BIOS video function 06h, scroll up by one line. BH colours the new blank line, and CX and DX
  // are the zero-based corners: on 25 rows DH is 23, screen row 24, so row 25 stays put.
  r.ax = 0x0601;
  r.bx = (pc::CurrentAttribute() & 0xFF) << 8;
  r.cx = 0;
  r.dx = ((last - 1) << 8) | 79;
  pc::CallInterrupt(0x10, r, r);
  pc::Locate(last, 1);
}

// A text line from the cursor's column on; what goes past column 80 goes on from column 1 of
// the next window row.
void WindowPrintLine(const std::string& text) {
  size_t at = 0;
  for (;;) {
    // From column 25 there is room for 56 characters, then for 80 on each further row.
    const size_t room = size_t(81 - pc::Pos());
    pc::Print(text.substr(at, room));
    at += room;
    WindowLineEnd();
    // Tested after printing, so an empty line still takes up a row.
    if (at >= text.size()) break;
  }
}

}  // namespace

int LabelCopies(const std::string& answer) {
  // Halves go to the even neighbour in the default rounding mode: 2.5 gives 2, 3.5 gives 4.
  const double r = std::nearbyint(pc::Val(answer));
  // The count is a 16-bit number: an answer it cannot hold prints nothing, like a negative one.
  if (!(r >= -32768 && r <= 32767)) return 0;
  return int(r);
}

void ChooseLabelFiles(std::string& pattern, LabelFileList& list) {
  // The count is dropped; callers go by the first empty entry.
  int marked = 0;
  PickDataFiles({.extension = "lab", .clearRow24 = false, .countLineEnd = false}, list, marked,
                pattern);
}

MenuOutcome PrintLabelFiles() {
  MouseHide();
  std::string pattern;
  LabelFileList list;
  ChooseLabelFiles(pattern, list);
  if (!CheckPrinterReady()) return MenuOutcome::RestartNoPrinter;
  pc::Color(14, 1);
  ClearWorkArea();
  DrawBox(3, 10, 6, 70, 6, 14, 1, "");
  pc::Color(14, 1);
  CenterText("How many labels do you want?", 4);
  pc::Locate(5, 39, 1);
  const std::string answer = pc::InputValue();
  // Other answers worth zero, such as 00, go on: each file is announced but no copy is printed.
  if (answer.empty() || answer == "0") {
    ClearWorkArea();
    MouseShow();
    return MenuOutcome::Done;
  }
  const int copies = LabelCopies(answer);
  const FileSpecParts parts = SplitFileSpec(pattern);
  // Entry 0 is unused, and the size check ends a list that is full to its last entry.
  for (size_t k = 1; k < list.size() && !list[k].empty(); ++k) {
    ClearWorkArea();
    DrawBox(3, 10, 5, 70, 6, 14, 1, "");
    pc::Color(14, 1);
    CenterText("PRINTING " + list[k], 4);
    pc::Pause(1);
    const std::string file = FullName(parts, list[k]);
    for (int copy = 0; copy < copies; ++copy) {
      // Opened anew for each copy, so that reading starts at the top; the guard closes the channel
      // on the Esc return as well.
      const int channel = pc::FreeFile();
      pc::Open(file, pc::FileMode::Input, channel);
      pc::ChannelGuard guard(channel);
      while (!pc::Eof(channel)) {
        const std::string line = pc::LineInputFile(channel);
        // One look at the keyboard per line, before it is printed: the line just read is dropped
        // on Esc, and other keys are swallowed.
        if (pc::Inkey() == "\x1b") {
          ClearWorkArea();
          MouseShow();
          return MenuOutcome::Done;
        }
        pc::LPrint(line);
      }
    }
  }
  ClearWorkArea();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome ViewLabelFiles() {
  MouseHide();
  std::string pattern;
  LabelFileList list;
  ChooseLabelFiles(pattern, list);
  pc::Color(14, 1);
  const FileSpecParts parts = SplitFileSpec(pattern);
  WipeBox(0, 26, 0, 81, 1);
  pc::Locate(1, 1);
  for (size_t k = 1; k < list.size() && !list[k].empty(); ++k) {
    {
      // The inner block closes the file before the wait for a key.
      const int channel = pc::FreeFile();
      pc::Open(FullName(parts, list[k]), pc::FileMode::Input, channel);
      pc::ChannelGuard guard(channel);
      pc::Color(14, 1);
      while (!pc::Eof(channel)) {
        const std::string line = pc::LineInputFile(channel);
        // Keeps the row the last line end chose and moves only the column.
        pc::Locate(-1, 25);
        WindowPrintLine(line);
      }
    }
    pc::Color(0, 7);
    const std::string gap(15, ' ');
    CenterText("Jotterly III" + gap + "Press any key to continue." + gap + "Version 3.10", 25);
    pc::Color(14, 1);
    // One key per file; of a file longer than the window only the end can be seen.
    while (pc::Inkey().empty()) {
    }
    pc::Cls();
  }
  ClearWorkArea();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome DeleteLabelFiles() {
  MouseHide();
  pc::Color(14, 1);
  std::string pattern;
  LabelFileList list;
  ChooseLabelFiles(pattern, list);
  const FileSpecParts parts = SplitFileSpec(pattern);
  const std::string directory =
      pc::UpperAscii(parts.drive) + ":" + pc::UpperAscii(parts.path) + (parts.path == "\\" ? "" : "\\");
  for (size_t k = 1; k < list.size() && !list[k].empty(); ++k) {
    DrawBox(5, 10, 7, 70, 6, 14, 1, "");
    pc::Color(0, 7);
    CenterText("Deleting " + directory + list[k], 6);
    pc::Pause(1);
    pc::Color(14, 1);
    // The rows come first here, then the columns, while DrawBox takes corner by corner; both calls
    // mean the same box.
    WipeBox(5, 7, 10, 70, 1);
    int ok = 0;
    DeleteFile(directory + list[k], ok);
    WipeBox(5, 7, 10, 70, 1);
    if (ok == 1) {
      CenterText("Label successfully deleted", 6);
      pc::Pause(1);
    } else {
      CenterText("Label not successfully deleted", 6);
      pc::Pause(1);
      ClearWorkArea();
    }
  }
  ClearWorkArea();
  MouseShow();
  return MenuOutcome::Done;
}

}  // namespace kvy
