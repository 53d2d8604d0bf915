// Contact files: printing the addresses and sorting the file.
#pragma once

#include "organizer/kvyom.h"

namespace kvy {

OrganizerOutcome PrintAddresses(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SortByLastName(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SortByCity(FileList& CurrentFileList, int& CurrentFileCount);

}  // namespace kvy
