#include "organizer/notefile.h"

#include <string>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "lib/newname.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "organizer/selection.h"
#include "pc/dosnames.h"
#include "pc/files.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// A note operation holds its file on channel 1 while it runs.
constexpr int kNoteChannel = 1;

void Box(int top, int left, int bottom, int right) { DrawBox(top, left, bottom, right, 6, 14, 1, ""); }

// Lines typed into a contact file would break its fixed-length records, so notes go only into
// a file that is a note file by its name.
bool IsNoteFileName(const std::string& name) {
  const size_t dot = name.rfind('.');
  return dot != std::string::npos && pc::UpperAscii(name.substr(dot)) == ".NTS";
}

// The same refusal as NoFileSelected, in the words of this case.
void NotANoteFile() {
  ClearWorkArea();
  Box(3, 5, 5, 75);
  CenterText(kNotANoteFile, 4);
  pc::Pause(3);
}

// The current entry as the picker stored it, filling blanks included.
std::string CurrentEntry(const FileList& CurrentFileList, int CurrentFileCount) {
  if (CurrentFileCount < 0 || CurrentFileCount >= int(CurrentFileList.size())) return "";
  return CurrentFileList[size_t(CurrentFileCount)];
}

}  // namespace

OrganizerOutcome AddNotes(FileList& CurrentFileList, int& CurrentFileCount) {
  ShowTitleBar();
  pc::Color(14, 1);
  const std::string current = CurrentFileName(CurrentFileList, CurrentFileCount);
  std::string path;
  if (!current.empty()) {
    path = CurrentFilePath(CurrentFileList, CurrentFileCount);
    if (!IsNoteFileName(current)) {
      NotANoteFile();
      return OrganizerOutcome::ReturnToStart;
    }
  } else {
    const std::string directory = SuiteDataDirectory();
    Box(3, 10, 7, 70);
    CenterText("What is the name of the new file?", 4);
    CenterText("(An extension is not required - Jotterly will add it.)", 5);
    pc::Locate(6, 12);
    const std::string name = pc::InputValue();
    // The name becomes part of a path, so only a plain file name of the data directory is
    // taken; anything else is refused as the empty name is, and nothing is created.
    if (!PlainFileName(name, ".nts")) {
      ClearWorkArea();
      Box(3, 10, 5, 70);
      const bool blank = name.find_first_not_of(" \t") == std::string::npos;
      CenterText(blank ? "A filename must be entered." : kNotAFileName, 4);
      pc::Pause(2);
      return OrganizerOutcome::ReturnToStart;
    }
    path = directory + name + ".nts";
  }

  pc::Color(14, 1);
  pc::Cls();
  pc::Open(path, pc::FileMode::Append, kNoteChannel);
  pc::ChannelGuard guard(kNoteChannel);
  for (;;) {
    const std::string line = pc::LineInput();
    if (line.empty()) break;
    pc::PrintFile(kNoteChannel, line);
  }
  pc::Close(kNoteChannel);
  ClearWorkArea();
  return OrganizerOutcome::Done;
}

OrganizerOutcome ViewNotes(FileList& CurrentFileList, int& CurrentFileCount) {
  pc::Color(14, 1);
  if (!OpenCurrentFile(CurrentFileList, CurrentFileCount, pc::FileMode::Input, kNoteChannel))
    return OrganizerOutcome::ReturnToStart;
  pc::ChannelGuard guard(kNoteChannel);
  int count = 0;
  while (!pc::Eof(kNoteChannel)) {
    pc::PrintLine(pc::LineInputFile(kNoteChannel));
    // The key that ended the last screen's wait is still in the buffer: a Q there ends the view
    // once the next screen has begun.
    if (pc::UpperAscii(pc::Inkey()) == "Q") break;
    ++count;
    if (count == 22 || pc::Eof(kNoteChannel)) {
      pc::Color(0, 7);
      pc::Locate(25, 1);
      pc::Print(kNotesStatusLine);
      pc::WaitKey();
      pc::Color(14, 1);
      pc::Cls();
      count = 0;
    }
  }
  pc::Close(kNoteChannel);
  ClearWorkArea();
  return OrganizerOutcome::Done;
}

OrganizerOutcome DeleteNotesFile(FileList& CurrentFileList, int& CurrentFileCount) {
  ShowTitleBar();
  pc::Color(14, 1);
  const std::string name = CurrentFileName(CurrentFileList, CurrentFileCount);
  if (name.empty()) {
    NoFileSelected();
    return OrganizerOutcome::ReturnToStart;
  }

  pc::Cls();
  const std::string path = CurrentFilePath(CurrentFileList, CurrentFileCount);
  // The path is shown as the picker's entry built it, with the blanks that fill the name.
  const std::string entry = CurrentEntry(CurrentFileList, CurrentFileCount);
  const std::string shown = pc::UpperAscii(path + entry.substr(name.size()));
  Box(5, 8, 7, 73);
  CenterText(shown + " will be deleted.  Continue? (Y/N)", 6);
  if (pc::UpperAscii(TakeKey()) != "Y") return OrganizerOutcome::ReturnToStart;

  int ok = 0;
  DeleteFile(path, ok);
  pc::Cls();
  if (ok == 1) {
    Box(5, 14, 7, 67);
    CenterText(shown + " successfully deleted.", 6);
  } else {
    Box(5, 15, 7, 67);
    CenterText(shown + " does not exist.  Please try again.", 6);
  }
  pc::Pause(2);
  return OrganizerOutcome::ReturnToStart;
}

}  // namespace kvy
