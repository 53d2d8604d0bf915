#include "pc/speaker.h"

#include <algorithm>

#include "pc/machine.h"

namespace pc {

namespace {
constexpr int64_t kBellSpacing = 200000;  // at most one terminal bell every 200 ms
// How often a tone played against the host clock looks for a key that came meanwhile.
constexpr int64_t kKeyLookMicros = 1000;
}

bool Speaker::PortIn(uint16_t port, uint8_t& value) {
  if (port == 0x61) {
    value = port61_;
    return true;
  }
  if (port == 0x42 || port == 0x43) {
    value = 0;
    return true;
  }
  return false;
}

bool Speaker::PortOut(uint16_t port, uint8_t value) {
  switch (port) {
    case 0x43:
      // Channel 2, low byte then high byte: the next two writes to 42h are the divisor.
      if ((value & 0xC0) == 0x80) latch_low_next_ = true;
      return true;
    case 0x42:
      if (latch_low_next_) {
        divisor_ = uint16_t((divisor_ & 0xFF00) | value);
      } else {
        // Only the high byte restarts a sounding tone; after the low byte alone the divisor is
        // still half old.
        divisor_ = uint16_t((divisor_ & 0x00FF) | (value << 8));
        if (on_) {
          // A new pitch while sounding ends one tone and starts the next.
          StopTone();
          StartTone();
        }
      }
      latch_low_next_ = !latch_low_next_;
      return true;
    case 0x61: {
      bool was = (port61_ & 3) == 3;
      port61_ = value;
      bool now = (value & 3) == 3;
      if (now && !was) StartTone();
      if (!now && was) StopTone();
      return true;
    }
    default: return false;
  }
}

void Speaker::StartTone() {
  on_ = true;
  sounding_ = divisor_;
  started_ = m_.clock().SteadyMicros();
  RingBell();
}

void Speaker::StopTone() {
  if (!on_) return;
  on_ = false;
  double freq = 1193182.0 / (sounding_ == 0 ? 65536.0 : double(sounding_));
  double ticks = double(m_.clock().SteadyMicros() - started_) / kMicrosPerSecond * kTicksPerSecond;
  if (log_.size() < 100000) log_.push_back({freq, ticks});
}

void Speaker::Play(double frequency, double ticks) {
  if (log_.size() < 100000) log_.push_back({frequency, ticks});
  RingBell();
  // A key waiting to be read ends the wait, as it ends a pause: a program that sounds for
  // every key it refuses would otherwise hold each key typed ahead for the length of a tone,
  // and a key held down or a run of keys typed faster than the tones would keep the keys
  // after them waiting for as long as the run took to sound out. Every key still comes, in
  // its order. Against the virtual clock keys come only while the program polls.
  // The tone ends at its start plus its length on the steady clock, so that the oversleep of
  // each look does not add up over the tone.
  const int64_t length = ticks > 0 ? int64_t(ticks / kTicksPerSecond * kMicrosPerSecond) : 0;
  const int64_t end = m_.clock().SteadyMicros() + length;
  const bool look_meanwhile = !m_.clock().IsVirtual();
  for (int64_t left = length; left > 0 && m_.keyboard().Empty();
       left = end - m_.clock().SteadyMicros())
    m_.wait().Advance(look_meanwhile ? std::min(left, kKeyLookMicros) : left);
}

void Speaker::Bell() {
  if (!m_.config().sound_bell) return;
  if (m_.frontend()) m_.frontend()->Bell(m_);
  last_bell_ = m_.clock().SteadyMicros();
}

void Speaker::RingBell() {
  if (!m_.config().sound_bell) return;
  int64_t now = m_.clock().SteadyMicros();
  if (now - last_bell_ < kBellSpacing) return;
  last_bell_ = now;
  if (m_.frontend()) m_.frontend()->Bell(m_);
}

}  // namespace pc
