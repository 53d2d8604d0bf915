// Note files: printing and searching.
#pragma once

#include "organizer/kvyom.h"

namespace kvy {

OrganizerOutcome PrintNotes(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome SearchNotes(FileList& CurrentFileList, int& CurrentFileCount);

}  // namespace kvy
