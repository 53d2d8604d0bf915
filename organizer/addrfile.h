// Contact files: address entry, viewing and deleting.
#pragma once

#include "organizer/kvyom.h"

namespace kvy {

OrganizerOutcome AddAddresses(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome ViewAddress(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome ViewAllAddresses(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome DeleteAddressFile(FileList& CurrentFileList, int& CurrentFileCount);

}  // namespace kvy
