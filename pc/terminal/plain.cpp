/*
 * Sleeps to a steady-clock deadline, for the machine's wait limit or at most one second of a
 * requested pause.
 */
#include "pc/terminal/plain.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

void PlainFrontEnd::Wait(Machine& m) {
  SleepUntilSteady(HostClock().SteadyMicros() + m.wait().WaitLimit());
}

void PlainFrontEnd::Sleep(Machine&, int64_t micros) {
  SleepUntilSteady(HostClock().SteadyMicros() + std::min<int64_t>(micros, 1000000));
}

}  // namespace pc
