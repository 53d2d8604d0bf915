#include "organizer/selection.h"

#include "lib/toolframe.h"

namespace kvy {

std::string CurrentFileName(const FileList& CurrentFileList, int CurrentFileCount) {
  if (CurrentFileCount < 0 || CurrentFileCount >= int(CurrentFileList.size())) return "";
  std::string name = CurrentFileList[CurrentFileCount];
  name.erase(name.find_last_not_of(' ') + 1);
  return name;
}

std::string CurrentFilePath(const FileList& CurrentFileList, int CurrentFileCount) {
  return SuiteDrive() + ":\\kelv310\\data\\" + CurrentFileName(CurrentFileList, CurrentFileCount);
}

// The pickers are built with the main menu.
OrganizerOutcome SelectAddressFile(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome SelectNotesFile(FileList&, int&) { return OrganizerOutcome::Done; }

}  // namespace kvy
