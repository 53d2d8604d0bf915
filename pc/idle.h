// How the machine waits. A program polls for input over and over; after a run of polls that
// found nothing the front end waits for input (terminal) or delivers the next scripted event,
// for no longer than the program can go without seeing a change. Timed waits and idle loops
// pass the time here too, so that the spooler and the printers go on meanwhile.
#pragma once
#include <cstddef>
#include <cstdint>

namespace pc {

class Machine;

class WaitPolicy {
 public:
  explicit WaitPolicy(Machine& m) : m_(m) {}
  WaitPolicy(const WaitPolicy&) = delete;
  WaitPolicy& operator=(const WaitPolicy&) = delete;

  // A service that looked for input and found none calls IdlePoll; one that found some calls
  // Activity, which starts the run of polls afresh.
  void IdlePoll();
  void Activity() {
    empty_polls_ = 0;
    bare_waits_ = 0;
  }

  // What a wait may sleep through. The program polls the same way over and over, so between two
  // looks at the input it sees nothing new until the next change of a clock value it reads: the
  // services that hand out the time note here which one, just before they poll. A kind of
  // reading is remembered for kPollsRemembered polls, so that a loop that reads the clock less
  // often than it polls is still woken in time.
  enum class ClockReading { Ticks, Hundredths, Seconds, Date, kCount };
  void NoteClockReading(ClockReading what) { read_at_poll_[size_t(what)] = polls_ + 1; }
  // A timed pause of the runtime ends at this moment of the steady clock (Clock::SteadyMicros);
  // it is kept until a wait has reached it.
  void NoteDeadline(int64_t steady_micros) {
    if (deadline_ < 0 || steady_micros < deadline_) deadline_ = steady_micros;
  }
  // How long, from now, the machine may wait for input: until the next change of a clock value
  // the program has read lately, the end of a pause, or the moment a device (the spooler, a
  // printer, the mouse's held-back release) needs the machine awake; never more than
  // kMaxWaitMicros, and 0 when one of them is already due.
  int64_t WaitLimit();
  // The earliest moment, on the steady clock (Clock::SteadyMicros), at which a device needs
  // the machine awake although no input comes; -1 for none.
  int64_t DeviceWakeAt();
  // An idle loop of this many iterations of a PC of the time.
  void Idle(int64_t iterations);
  // Waits this long (the runtime's timed pauses use IdlePoll instead).
  void Advance(int64_t micros);

  static constexpr int kPollsBeforeWait = 64;
  static constexpr int kPollsRemembered = 16 * kPollsBeforeWait;
  // The longest wait, whatever the program reads: a signal or a change of the host's clock
  // that slipped past the wait is taken up within this time.
  static constexpr int64_t kMaxWaitMicros = 1000000;
  static constexpr int64_t kMicrosPerIdleIteration = 3;

 private:
  Machine& m_;
  int empty_polls_ = 0;
  int bare_waits_ = 0;
  uint64_t polls_ = 0;  // IdlePoll calls so far
  uint64_t read_at_poll_[size_t(ClockReading::kCount)] = {};  // 0: never read
  int64_t deadline_ = -1;
  int64_t idle_debt_ = 0;
};

}  // namespace pc
