// The machine's one clock: BIOS ticks, the time of day and the DOS date and time all come from it.
// The host clock in a terminal; a virtual clock in tests that moves only when the program waits.
#pragma once
#include <cstdint>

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
  // Called when the program idles for this long. The virtual clock moves; the host clock
  // has moved by itself.
  virtual void Advance(int64_t micros) = 0;
  virtual bool IsVirtual() const = 0;
};

class HostClock : public Clock {
 public:
  int64_t LocalMicros() override;
  void Advance(int64_t) override {}
  bool IsVirtual() const override { return false; }
};

class VirtualClock : public Clock {
 public:
  explicit VirtualClock(int64_t start_micros) : now_(start_micros) {}
  int64_t LocalMicros() override { return now_; }
  void Advance(int64_t micros) override {
    if (micros > 0) now_ += micros;
  }
  bool IsVirtual() const override { return true; }
  void Set(int64_t micros) { now_ = micros; }

 private:
  int64_t now_;
};

constexpr int64_t kMicrosPerSecond = 1000000;
constexpr int64_t kMicrosPerDay = 86400 * kMicrosPerSecond;
// The PC timer runs at 1193182 Hz and ticks every 65536 counts: 18.2065 ticks a second.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
constexpr uint32_t kTicksPerDay = 0x1800B0;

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
