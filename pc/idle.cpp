#include "pc/idle.h"

#include <algorithm>

#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/spooler.h"

namespace pc {

void WaitPolicy::IdlePoll() {
  ++polls_;
  if (m_.frontend()) m_.frontend()->Pump(m_);
  if (++empty_polls_ >= kPollsBeforeWait) {
    empty_polls_ = 0;
    m_.spooler().Background();
    // What the program printed is on the host before it waits.
    m_.printers().Flush();
    if (m_.frontend()) {
      m_.frontend()->Wait(m_);
    } else if (m_.clock().IsVirtual()) {
      // No front end (a bare test machine): time goes on a tick at a time, and a program that
      // waits an hour for input that cannot come is stopped.
      m_.clock().Advance(kMicrosPerSecond * 10 / 182);
      if (++bare_waits_ > 65536) throw ScriptExhausted{};
    }
    m_.SyncTicks();
    if (deadline_ >= 0 && m_.clock().SteadyMicros() >= deadline_) deadline_ = -1;
  }
}

int64_t WaitPolicy::WaitLimit() {
  const int64_t now = m_.NowMicros();
  const int64_t of_day = MicrosOfDay(now);
  int64_t limit = kMaxWaitMicros;
  auto take = [&limit](int64_t micros) { limit = std::max<int64_t>(0, std::min(limit, micros)); };
  for (size_t k = 0; k < size_t(ClockReading::kCount); ++k) {
    const uint64_t at = read_at_poll_[k];
    if (at == 0 || at + kPollsRemembered <= polls_) continue;
    switch (ClockReading(k)) {
      case ClockReading::Ticks: take(MicrosToNextTick(of_day)); break;
      case ClockReading::Hundredths: take(10000 - of_day % 10000); break;
      case ClockReading::Seconds: take(kMicrosPerSecond - of_day % kMicrosPerSecond); break;
      case ClockReading::Date: take(kMicrosPerDay - of_day); break;
      case ClockReading::kCount: break;
    }
  }
  // Pauses and devices count on the steady clock, the readings above on the time of day.
  const int64_t steady = m_.clock().SteadyMicros();
  if (deadline_ >= 0) take(deadline_ - steady);
  if (int64_t device = DeviceWakeAt(); device >= 0) take(device - steady);
  return limit;
}

int64_t WaitPolicy::DeviceWakeAt() {
  int64_t at = m_.spooler().WakeAt();
  for (int64_t d : {m_.printers().WakeAt(), m_.mouse().WakeAt()})
    if (d >= 0 && (at < 0 || d < at)) at = d;
  return at;
}

void WaitPolicy::Idle(int64_t iterations) {
  if (iterations <= 0) return;
  idle_debt_ += iterations * kMicrosPerIdleIteration;
  // Short loops are gathered until they add up to a millisecond, so that the terminal sleeps
  // in steps it can keep.
  if (idle_debt_ >= 1000 || m_.clock().IsVirtual()) {
    Advance(idle_debt_);
    idle_debt_ = 0;
  }
}

void WaitPolicy::Advance(int64_t micros) {
  if (micros <= 0) return;
  if (m_.clock().IsVirtual()) {
    m_.clock().Advance(micros);
  } else if (m_.frontend()) {
    m_.frontend()->Sleep(m_, micros);
  } else {
    SleepUntilSteady(m_.clock().SteadyMicros() + micros);
  }
  m_.SyncTicks();
  m_.spooler().Background();
  m_.printers().Flush();
}

}  // namespace pc
