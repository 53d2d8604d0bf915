#include "pc/terminal/plain.h"

#include <time.h>

#include <algorithm>
#include <cerrno>

#include "pc/machine.h"

namespace pc {

namespace {

void Nap(int64_t micros) {
  if (micros <= 0) return;
  timespec ts = MicrosToTimespec(micros);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

void PlainFrontEnd::Wait(Machine& m) { Nap(m.wait().WaitLimit()); }

void PlainFrontEnd::Sleep(Machine&, int64_t micros) { Nap(std::min<int64_t>(micros, 1000000)); }

}  // namespace pc
