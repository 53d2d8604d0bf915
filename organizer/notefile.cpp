#include "organizer/notefile.h"

namespace kvy {

// Not built yet: the dispatch row does nothing.
OrganizerOutcome AddNotes(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome ViewNotes(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome DeleteNotesFile(FileList&, int&) { return OrganizerOutcome::Done; }

}  // namespace kvy
