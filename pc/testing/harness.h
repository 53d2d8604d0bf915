// The headless front end and what tests need around it: a scripted user, a virtual clock that
// jumps when the program waits, and the screen read back as text and attributes.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pc/frontend.h"
#include "pc/machine.h"

namespace pc::testing {

struct Event {
  enum class Kind { Key, Word, Modifier, MouseMove, MousePress, MouseRelease, Wait, Polls };
  Kind kind = Kind::Key;
  uint8_t scan = 0, ascii = 0;
  uint16_t word = 0;
  Modifier modifier = Modifier::Alt;
  bool down = false;
  int column = 0, row = 0, button = 0;
  int64_t micros = 0;
  int polls = 0;
};

// What the user does, in order. Each event reaches the machine when the program next waits.
class Script {
 public:
  // Each character typed as its key ("\r" Enter, "\x1b" Esc, "\b" Backspace).
  Script& Type(std::string_view text);
  // An extended key by scan code (such as scan::kDown), or any key by scan code and character.
  Script& Key(uint8_t scan_code, uint8_t ascii = 0);
  Script& Word(uint16_t bios_word);
  Script& AltDown();
  Script& AltUp();
  // Alt held, the key, Alt released.
  Script& AltKey(char c);
  Script& Modifier(pc::Modifier m, bool down);
  Script& Move(int column, int row);
  Script& Press(int button = 0);
  Script& Release(int button = 0);
  // Move, press and release.
  Script& Click(int column, int row, int button = 0);
  // Time passes before the next event.
  Script& Wait(double seconds);
  // The next event comes once the program has polled this many more times, whether it waits
  // or is busy: a key typed while it prints, for instance.
  Script& Polls(int count);

  bool empty() const { return events_.empty(); }
  std::deque<Event>& events() { return events_; }

 private:
  std::deque<Event> events_;
};

class HeadlessFrontEnd : public FrontEnd {
 public:
  Script& script() { return script_; }
  void Pump(Machine& m) override;
  void Wait(Machine& m) override;
  void Bell(Machine&) override { ++bells_; }
  int bells() const { return bells_; }
  int waits() const { return waits_; }

 private:
  void Deliver(Machine& m);

  Script script_;
  int bells_ = 0;
  int waits_ = 0;
};

// How a program run ended.
struct RunResult {
  enum class How { Returned, Ended, Exhausted, Error, Replaced };
  How how = How::Returned;
  int status = 0;
  std::string message;  // the runtime error's message
  std::string dos_path, host_path;
};

// The bytes of a host file (a printer sink, a file a program wrote); empty when there is none.
std::string ReadFile(const std::filesystem::path& path);
// A screen row or text without the blanks that end it.
std::string RightTrim(std::string s);

// A directory of its own for a test, removed afterwards.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// While it lives, the host refuses this thread what mode bits refuse, as it does any user but
// root: root's override of them is put aside, and taken up again after.
class WithoutRootOverride {
 public:
  WithoutRootOverride();
  ~WithoutRootOverride();
  WithoutRootOverride(const WithoutRootOverride&) = delete;
  WithoutRootOverride& operator=(const WithoutRootOverride&) = delete;
  // False when the host would still let this thread write anywhere.
  bool works() const;

 private:
  bool root_ = false, lowered_ = false;
  uint32_t kept_[6] = {};  // the capability sets as they were
};

// The moment the virtual clock starts at unless a test says otherwise: Thursday 14 March 1991,
// 10:30:00.
int64_t DefaultStart();

// A machine with a virtual clock and the headless front end, current while it lives.
class TestMachine {
 public:
  explicit TestMachine(MachineConfig config = {}, std::filesystem::path root = {},
                       int64_t start_micros = DefaultStart());
  ~TestMachine();

  Machine& machine() { return *machine_; }
  HeadlessFrontEnd& frontend() { return frontend_; }
  Script& script() { return frontend_.script(); }
  VirtualClock& clock() { return *clock_; }

  // Runs the program until it returns, ends, fails or the script is used up. What it printed
  // is on the sinks afterwards, as when a program ends.
  RunResult Run(const std::function<void()>& program);

  // The screen, rows 1-based: the characters of a row as bytes, and its attributes.
  std::string Row(int row) const;
  std::string Text(int row, int column, int length) const;
  std::vector<uint8_t> Attrs(int row) const;
  uint8_t Attr(int row, int column) const;
  std::vector<std::string> Screen() const;

 private:
  VirtualClock* clock_;
  HeadlessFrontEnd frontend_;
  std::unique_ptr<Machine> machine_;
  Machine* previous_;
};

}  // namespace pc::testing
