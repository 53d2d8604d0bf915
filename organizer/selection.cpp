#include "organizer/selection.h"

#include "lib/datafiles.h"
#include "lib/toolframe.h"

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
