// One of the suite's operations run as the built program runs it: a machine of its own on the
// host's clock, built and taken down inside the timed part, given the keys of a script. Once the
// script is used up the front end waits as the terminal does. The time the program spends in
// its own timed messages (a notice shown for two seconds) is kept apart, so that a round can
// take it off: the user waits those out by design, and they are no part of the work measured.
#pragma once
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>

#include "lib/installation.h"
#include "pc/clock.h"
#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/testing/harness.h"

namespace bench {

class HostFrontEnd : public pc::testing::HeadlessFrontEnd {
 public:
  // As long as the terminal waits for input at a time.
  static constexpr int64_t kWaitMicros = 40000;
  // A program that waits longer than this for keys the script does not have is stuck.
  static constexpr double kLongestWait = 30;

  void Wait(pc::Machine& m) override {
    if (!script().empty()) {
      HeadlessFrontEnd::Wait(m);
      return;
    }
    if (waited_ > kLongestWait) throw pc::ScriptExhausted{};
    const auto start = std::chrono::steady_clock::now();
    const int64_t wait = std::min<int64_t>(m.wait().WaitLimit(), kWaitMicros);
    if (wait > 0) usleep(useconds_t(wait));
    waited_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  double waited() const { return waited_; }

 private:
  double waited_ = 0;
};

struct HostRun {
  bool returned = false;  // the operation returned, neither failed nor ran out of keys
  double waited = 0;      // seconds spent waiting with no key left to give
  bool keys_left = false;  // keys of the script the program never took
};

// Runs `program` on a fresh machine of `root` on the host's clock with the keys `keys` puts in
// the script; the printers have every byte once it returns.
inline HostRun RunOnHost(const std::filesystem::path& root,
                         const std::function<void(pc::testing::Script&)>& keys,
                         const std::function<void()>& program) {
  HostFrontEnd fe;
  keys(fe.script());
  HostRun run;
  {
    auto machine = std::make_unique<pc::Machine>(pc::MachineConfig{}, root,
                                                 std::make_unique<pc::HostClock>());
    machine->set_frontend(&fe);
    machine->dos().search_path = kvy::SuiteInstallation().search_path;
    pc::MachineScope scope(*machine);
    try {
      program();
      run.returned = true;
    } catch (const pc::ScriptExhausted&) {
    } catch (const pc::ProgramEnd&) {
    } catch (const pc::RuntimeError&) {
    }
  }
  run.waited = fe.waited();
  run.keys_left = !fe.script().empty();
  return run;
}

}  // namespace bench
