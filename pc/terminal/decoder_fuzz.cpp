// libFuzzer: the decoder takes any bytes, cut anywhere and spread over time, without crashing,
// without growing without bound, and with every event inside its ranges.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "pc/terminal/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  pc::Decoder d;
  int64_t now = 0;
  size_t i = 0;
  while (i < size) {
    // The first byte of each chunk says how long it is and how long after the last it came.
    uint8_t control = data[i++];
    size_t n = control & 0x1F;
    if (n > size - i) n = size - i;
    now += (control >> 5) * 20000;
    d.Feed(std::string_view(reinterpret_cast<const char*>(data + i), n), now);
    i += n;
    for (const pc::InputEvent& e : d.Take()) {
      using Kind = pc::InputEvent::Kind;
      if (e.kind == Kind::MouseMove && (e.column < 1 || e.row < 1 || e.column > 999 || e.row > 999)) std::abort();
      if ((e.kind == Kind::MousePress || e.kind == Kind::MouseRelease) && (e.button < 0 || e.button > 2)) std::abort();
      if (e.kind == Kind::Key && e.alt && e.scan == 0) std::abort();
    }
  }
  d.Tick(now + pc::Decoder::kEscTimeoutMicros);
  d.Take();
  if (d.deadline() != -1) std::abort();
  return 0;
}
