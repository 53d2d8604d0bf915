// A front end shows the machine's screen and feeds it input: the terminal for users, the
// headless script for tests.
#pragma once
#include <cstdint>

namespace pc {

class Machine;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  // Moves any host input that is ready into the machine. Never blocks.
  virtual void Pump(Machine&) {}
  // The program has polled a while and found nothing: show the screen and wait a little for
  // input (terminal), or deliver the next scripted event (headless).
  virtual void Wait(Machine&) = 0;
  // An idle loop of the program that stands for this much time on a PC of the time.
  virtual void Sleep(Machine&, int64_t micros) {}
  // Draw now if the screen changed (the program is about to work for a while).
  virtual void Present(Machine&) {}
  virtual void Bell(Machine&) {}
  // Hand the terminal to a child program and take it back.
  virtual void Suspend(Machine&) {}
  virtual void Resume(Machine&) {}
  // Give the terminal back as it was; called on every way out.
  virtual void Shutdown() {}
};

}  // namespace pc
