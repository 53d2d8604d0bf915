// The current file selection and the two pickers that set it.
#pragma once
#include <string>

#include "organizer/kvyom.h"

namespace kvy {

// Lists the contact files (*.add) or the note files (*.nts) of the data directory and makes
// the marked ones the selection. Always Done.
OrganizerOutcome SelectAddressFile(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SelectNotesFile(FileList& CurrentFileList, int& CurrentFileCount);

// The current entry without its filling blanks; empty when no file is selected.
std::string CurrentFileName(const FileList& CurrentFileList, int CurrentFileCount);
// SuiteDataDirectory + the current file's name, read and built afresh at every call.
std::string CurrentFilePath(const FileList& CurrentFileList, int CurrentFileCount);

}  // namespace kvy
