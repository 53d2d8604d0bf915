// Contact files: printing the addresses and sorting the file.
#pragma once
#include <string>

#include "organizer/kvyom.h"

namespace kvy {

OrganizerOutcome PrintAddresses(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SortByLastName(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SortByCity(FileList& CurrentFileList, int& CurrentFileCount);

// Puts CurrentFilePath into path. With a current file it announces the sort and answers true;
// without one it shows its refusal and answers false, and the sort ends with RestartMainMenu.
bool PrepareSort(const FileList& CurrentFileList, int CurrentFileCount, std::string& path);
// The closing message of a sort; the work area is blank afterwards.
void ReportSorted();

// The notice line of the default page header.
inline constexpr const char* kContactNotice = "A listing of addresses kept with Kelvary III";

}  // namespace kvy
