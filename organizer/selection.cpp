#include "organizer/selection.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "lib/kwutil5/picklist.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/runtime.h"

namespace kvy {

std::string CurrentFileName(const FileList& CurrentFileList, int CurrentFileCount) {
  if (CurrentFileCount < 0 || CurrentFileCount >= int(CurrentFileList.size())) return "";
  std::string name = CurrentFileList[CurrentFileCount];
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::string CurrentFilePath(const FileList& CurrentFileList, int CurrentFileCount) {
  return SuiteDataDirectory() + CurrentFileName(CurrentFileList, CurrentFileCount);
}

namespace {

constexpr int kLastEntry = 255;

// A refusal of the pick: rows 2 to 23 cleared, the box and its lines, then the work area clear.
void Refuse(int boxLeft, int boxBottom, const std::vector<std::string>& lines) {
  WipeBox(1, 24, 0, 81, 1);
  DrawBox(4, boxLeft, boxBottom, 61, 6, 14, 1, "");
  pc::Color(14, 1);
  int row = 5;
  for (const auto& line : lines) CenterText(line, row++);
  pc::Pause(2);
  WipeBox(1, 25, 0, 81, 1);
  MouseShow();
}

// Both pickers: the files of the data directory with this extension, listed with their size,
// date, time and attribute letters; every marked one joins the selection in listing order.
OrganizerOutcome SelectFile(const std::string& extension, FileList& CurrentFileList,
                            int& CurrentFileCount) {
  // From here on no file is selected, whatever the pick comes to.
  CurrentFileList.assign(kLastEntry + 1, std::string());
  DirectoryTable table(kLastEntry);
  std::string marks = "Y";
  MouseHide();
  pc::Color(14, 1);
  WipeBox(1, 25, 0, 81, 1);
  // Plain files and whatever carries R, H, S or A: a directory or the volume label without
  // one of those bits is not listed.
  int count = 0;
  ReadDirectory(SuiteDataDirectory() + "*." + extension, table, "RHSAN", count);
  if (count > kLastEntry) {
    Refuse(19, 7, {"This directory has over 255 entries", "and cannot be shown."});
    return OrganizerOutcome::Done;
  }
  if (count == 0) {
    Refuse(20, 6, {"This directory has no entries in it."});
    return OrganizerOutcome::Done;
  }
  WipeBox(2, 8, 1, 80, 1);
  pc::Color(14, 1);
  if (count == 1) {
    pc::Locate(6, 36);
    pc::PrintLine(pc::NumberText(long(count)) + "entry");
  } else {
    pc::Locate(count + 5 > 20 ? 23 : count + 5, 35);
    pc::PrintLine(pc::NumberText(long(count)) + "entries");
  }
  int choice = 0;
  FilePicker(2, 10, 14, 14, 1, 2, 3, 19, table, choice, marks);
  // The current file is the marked one that stands last in the listing.
  CurrentFileCount = 0;
  for (size_t i = 0; i < marks.size() && CurrentFileCount < kLastEntry; ++i)
    if (marks[i] == '1') CurrentFileList[size_t(++CurrentFileCount)] = table(int(i) + 1, kDirName);
  pc::Color(14, 1);
  WipeBox(1, 25, 0, 81, 1);
  MouseShow();
  return OrganizerOutcome::Done;
}

}  // namespace

OrganizerOutcome SelectAddressFile(FileList& CurrentFileList, int& CurrentFileCount) {
  return SelectFile("add", CurrentFileList, CurrentFileCount);
}

OrganizerOutcome SelectNotesFile(FileList& CurrentFileList, int& CurrentFileCount) {
  return SelectFile("nts", CurrentFileList, CurrentFileCount);
}

}  // namespace kvy
