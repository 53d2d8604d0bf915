// PORTCHK1: the test of LPT1 a printing operation of the contact, note and label managers makes
// before it opens anything.
#pragma once

namespace kvy {

// True when the printer on LPT1 is ready; false after the not-ready message. The operation then
// ends at once and its tool starts over.
bool PrinterPortCheck();

}  // namespace kvy
