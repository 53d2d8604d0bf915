#include "organizer/selection.h"

#include "lib/datafiles.h"
#include "lib/toolframe.h"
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

bool CurrentFileOrRefuse(const FileList& CurrentFileList, int CurrentFileCount, std::string& path) {
  path = CurrentFilePath(CurrentFileList, CurrentFileCount);
  if (!CurrentFileName(CurrentFileList, CurrentFileCount).empty()) return true;
  NoFileSelected();
  return false;
}

bool OpenCurrentFile(const FileList& CurrentFileList, int CurrentFileCount, pc::FileMode mode,
                     int channel, int recordLength) {
  std::string path;
  if (!CurrentFileOrRefuse(CurrentFileList, CurrentFileCount, path)) return false;
  pc::Cls();
  pc::Open(path, mode, channel, recordLength);
  return true;
}

namespace {

// Both pickers: the contact files or the note files of the data directory; the current file
// is the marked one that stands last in the listing. From the start of the pick no file is
// selected, whatever the pick comes to; a refused pick leaves the count as it stood.
OrganizerOutcome SelectFile(const std::string& extension, FileList& CurrentFileList,
                            int& CurrentFileCount) {
  std::string search;
  PickDataFiles({.extension = extension}, CurrentFileList, CurrentFileCount, search);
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
