// Timer channel 2 and the speaker gate at port 61h. Every tone is logged with its frequency and
// its length in clock ticks; with `sound = bell` a tone also rings the terminal bell.
#pragma once
#include <cstdint>
#include <vector>

namespace pc {

class Machine;

struct Tone {
  double frequency = 0;  // Hz
  double ticks = 0;      // clock ticks of 1/18.2 s
};

class Speaker {
 public:
  explicit Speaker(Machine& m) : m_(m) {}

  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);

  // A tone of the runtime's sound statement: logged and waited for.
  void Play(double frequency, double ticks);
  // The bell character on the console.
  void Bell();

  const std::vector<Tone>& log() const { return log_; }
  void ClearLog() { log_.clear(); }

 private:
  void StartTone();
  void StopTone();
  void RingBell();

  Machine& m_;
  uint8_t port61_ = 0x30;
  uint16_t divisor_ = 0;
  uint16_t sounding_ = 0;  // the divisor of the tone now sounding
  bool latch_low_next_ = true;
  bool on_ = false;
  int64_t started_ = 0;
  int64_t last_bell_ = -1000000000;
  std::vector<Tone> log_;
};

}  // namespace pc
