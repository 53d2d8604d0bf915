// The machine's one clock: BIOS ticks, the time of day and the DOS date and time all come from it,
// and a steady reading for the lengths of waits, which a clock set back or forward leaves alone.
// The host clock in a terminal; a virtual clock in tests that moves only when the program waits.
#pragma once
#include <cstdint>
#include <ctime>

namespace pc {

// A civil date and time, as DOS shows it.
struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0, hundredths = 0;
  int weekday = 0;  // 0 = Sunday
};

class Clock {
 public:
  virtual ~Clock() = default;
  // Microseconds since 1970-01-01 00:00 in local time (as if local time were UTC).
  virtual int64_t LocalMicros() = 0;
  // Microseconds from a fixed moment, going on at the same pace whatever the time of day is set
  // to: what pauses, time-outs and retries are measured on.
  virtual int64_t SteadyMicros() = 0;
  // Called when the program idles for this long. The virtual clock moves; the host clock
  // has moved by itself.
  virtual void Advance(int64_t micros) = 0;
  virtual bool IsVirtual() const = 0;
};

class HostClock : public Clock {
 public:
  int64_t LocalMicros() override;
  int64_t SteadyMicros() override;
  void Advance(int64_t) override {}
  bool IsVirtual() const override { return false; }
};

// Both readings move together as the program waits; Set moves the time of day alone, as a user
// setting the host's clock does, while the steady reading goes on.
class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t start_micros) : now_(start_micros), steady_(start_micros) {}
  int64_t LocalMicros() override { return now_; }
  int64_t SteadyMicros() override { return steady_; }
  void Advance(int64_t micros) override {
    if (micros <= 0) return;
    now_ += micros;
    steady_ += micros;
    if (set_at_ >= 0 && steady_ >= set_at_) {
      now_ = set_to_ + (steady_ - set_at_);
      set_at_ = -1;
    }
  }
  bool IsVirtual() const override { return true; }
  void Set(int64_t micros) { now_ = micros; }
  // The time of day becomes `local_micros` once the steady reading has reached `steady_micros`:
  // the host's clock set while the program waits.
  void SetWhen(int64_t steady_micros, int64_t local_micros) {
    set_at_ = steady_micros;
    set_to_ = local_micros;
  }

 private:
  int64_t now_;
  int64_t steady_;
  int64_t set_at_ = -1, set_to_ = 0;
};

// Sleeps until the steady clock of the host (HostClock::SteadyMicros) reads `steady_micros`: a
// run of sleeps to one end ends there, however long each single one overslept.
void SleepUntilSteady(int64_t steady_micros);

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;
// The PC timer runs at 1193182 Hz and ticks every 65536 counts: 18.2065 ticks a second.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr uint32_t kTicksPerDay = 0x1800B0;

// Microseconds (a length, or a reading of the steady clock) as the host's waits take them.
constexpr timespec MicrosToTimespec(int64_t micros) {
  return {time_t(micros / kMicrosPerSecond), long(micros % kMicrosPerSecond) * 1000};
}

// Days since 1970-01-01 of a civil date, and back.
int64_t DaysFromCivil(int year, int month, int day);
void CivilFromDays(int64_t days, int& year, int& month, int& day);
int64_t MicrosFromDateTime(int year, int month, int day, int hour, int minute, int second);
DateTime DateTimeFromMicros(int64_t micros);
// The time of day of a moment, in microseconds since midnight (before 1970 too).
int64_t MicrosOfDay(int64_t micros);
// Ticks since midnight for a time of day in microseconds.
uint32_t TicksFromMicrosOfDay(int64_t micros_of_day);
// Microseconds from a time of day to the next change of the tick count (at most to midnight).
int64_t MicrosToNextTick(int64_t micros_of_day);

}  // namespace pc
