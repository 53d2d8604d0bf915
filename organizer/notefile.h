// Note files: adding notes, viewing and deleting.
#pragma once

#include "organizer/kvyom.h"

namespace kvy {

OrganizerOutcome AddNotes(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome ViewNotes(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome DeleteNotesFile(FileList& CurrentFileList, int& CurrentFileCount);

}  // namespace kvy
