// Note files: adding notes, viewing and deleting.
#pragma once

#include "organizer/kvyom.h"

namespace kvy {

// Appends typed lines to the current note file, or to a new one named by the user (which does
// not become the current file). A current file that is not a note file is refused.
OrganizerOutcome AddNotes(FileList& CurrentFileList, int& CurrentFileCount);
// Shows the current file 22 lines a screen; Q ends it.
OrganizerOutcome ViewNotes(FileList& CurrentFileList, int& CurrentFileCount);
// Deletes the current file after a Y; always ReturnToStart.
OrganizerOutcome DeleteNotesFile(FileList& CurrentFileList, int& CurrentFileCount);

// The refusal of "Add Note(s)" on a current file of another kind.
inline constexpr const char* kNotANoteFile = "Notes can only be added to a Jotterly (.NTS) file.";
// Row 25 below each screen of a viewed note file.
inline constexpr const char* kNotesStatusLine =
    "Jotterly III             Press any key to continue.                 Version 3.10";

}  // namespace kvy
