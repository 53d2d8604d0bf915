#include "lib/datafiles.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "lib/kwutil5/picklist.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

// A refusal of the pick: rows 2 to 23 cleared, the box and its lines, then the work area clear.
void Refuse(int boxLeft, int boxBottom, const std::vector<std::string>& lines) {
  WipeBox(1, 24, 0, 81, 1);
  DrawBox(4, boxLeft, boxBottom, 61, 6, 14, 1, "");
  pc::Color(14, 1);
  int row = 5;
  for (const auto& line : lines) CenterText(line, row++);
  pc::Pause(2);
  ClearWorkArea();
  MouseShow();
}

}  // namespace

bool PickDataFiles(const DataFilePicker& picker, std::vector<std::string>& list, int& marked,
                   std::string& search) {
  list.assign(size_t(kMostDataFiles) + 1, std::string());
  DirectoryTable table(kMostDataFiles);
  std::string marks = "Y";
  MouseHide();
  pc::Color(14, 1);
  WipeBox(1, picker.clearRow24 ? 25 : 24, 0, 81, 1);
  search = SuiteDataDirectory() + "*." + picker.extension;
  // Plain files and whatever carries R, H, S or A: a directory or the volume label without
  // one of those bits is not listed.
  int count = 0;
  ReadDirectory(search, table, "RHSAN", count);
  if (count > kMostDataFiles) {
    Refuse(19, 7, {"This directory has over 255 entries", "and cannot be shown."});
    return false;
  }
  if (count == 0) {
    Refuse(20, 6, {"This directory has no entries in it."});
    return false;
  }
  if (picker.countLineEnd) {
    WipeBox(2, 8, 1, 80, 1);
    pc::Color(14, 1);
  }
  // Below the place of the list: the number with its blanks, then the word.
  const std::string line =
      pc::NumberText(long(count)) + (count == 1 ? "entry" : "entries");
  if (count == 1) {
    pc::Locate(6, 36);
  } else {
    pc::Locate(count + 5 > 20 ? 23 : count + 5, 35);
  }
  if (picker.countLineEnd) {
    pc::PrintLine(line);
  } else {
    pc::Print(line);
  }
  int choice = 0;
  FilePicker(2, 10, 14, 14, 1, 2, 3, 19, table, choice, marks);
  // The list takes the marked entries in the order of the listing, whatever the order of marking.
  marked = 0;
  for (size_t i = 0; i < marks.size() && marked < kMostDataFiles; ++i)
    if (marks[i] == '1') list[size_t(++marked)] = table(int(i) + 1, kDirName);
  pc::Color(14, 1);
  ClearWorkArea();
  MouseShow();
  return true;
}

}  // namespace kvy
