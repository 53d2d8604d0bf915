#include "organizer/noteprint.h"

namespace kvy {

// Not built yet: the dispatch row does nothing.
OrganizerOutcome PrintNotes(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome SearchNotes(FileList&, int&) { return OrganizerOutcome::Done; }

}  // namespace kvy
