#include "organizer/addrfile.h"

namespace kvy {

// Not built yet: the dispatch row does nothing.
OrganizerOutcome AddAddresses(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome ViewAddress(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome ViewAllAddresses(FileList&, int&) { return OrganizerOutcome::Done; }
OrganizerOutcome DeleteAddressFile(FileList&, int&) { return OrganizerOutcome::Done; }

}  // namespace kvy
