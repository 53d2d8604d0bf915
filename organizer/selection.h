// The current file selection, the two pickers that set it, and how an operation reaches the
// current file.
#pragma once
#include <string>

#include "organizer/kvyom.h"
#include "pc/files.h"

namespace kvy {

// Lists the contact files (*.add) or the note files (*.nts) of the data directory and makes
// the marked ones the selection. Always Done.
OrganizerOutcome SelectAddressFile(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SelectNotesFile(FileList& CurrentFileList, int& CurrentFileCount);

// The current entry without its filling blanks; empty when no file is selected.
std::string CurrentFileName(const FileList& CurrentFileList, int CurrentFileCount);
// SuiteDataDirectory + the current file's name, read and built afresh at every call.
std::string CurrentFilePath(const FileList& CurrentFileList, int CurrentFileCount);

// How an operation on the current file begins: path is built afresh, then, with no file
// selected, the refusal NoFileSelected is shown and the answer is false; the operation then
// ends with ReturnToStart.
bool CurrentFileOrRefuse(const FileList& CurrentFileList, int CurrentFileCount, std::string& path);
// The same for an operation that reads the file at once: after the refusal false; otherwise a
// clear screen and the file open on channel. The caller closes the channel.
bool OpenCurrentFile(const FileList& CurrentFileList, int CurrentFileCount, pc::FileMode mode,
                     int channel, int recordLength = 128);

}  // namespace kvy
