#include "organizer/addrprint.h"

namespace kvy {

// Not built yet: the dispatch row does nothing.
OrganizerOutcome PrintAddresses(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome SortByLastName(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome SortByCity(FileList&, int&) { return OrganizerOutcome::Done; }

}  // namespace kvy
