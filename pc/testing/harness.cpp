/*
 * Runs a program under test on a simulated machine, with scripted input and a virtual clock in
 * place of a terminal and real time. Script calls append events to a queue, and the front end
 * takes them from its head, at a wait or at the end of a poll count, and hands them to the
 * keyboard or mouse. A wait with nothing left throws, and the run turns that and the program's
 * other known endings into a result. The screen is then read back with rows and columns counted
 * from 1.
 */
#include "pc/testing/harness.h"

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "pc/errors.h"
#include "pc/printers.h"

namespace pc::testing {

Script& Script::Type(std::string_view text) {
  for (char c : text) {
    Event e;
    e.kind = Event::Kind::Key;
    e.ascii = uint8_t(c);
    e.scan = ScanCodeOfChar(c);
    events_.push_back(e);
  }
  return *this;
}

Script& Script::Key(uint8_t scan_code, uint8_t ascii) {
  Event e;
  e.kind = Event::Kind::Key;
  e.scan = scan_code;
  e.ascii = ascii;
  events_.push_back(e);
  return *this;
}

// The word reaches the keyboard unchanged through PushWord, while Key and Type go through Press.
Script& Script::Word(uint16_t bios_word) {
  Event e;
  e.kind = Event::Kind::Word;
  e.word = bios_word;
  events_.push_back(e);
  return *this;
}

Script& Script::Modifier(pc::Modifier m, bool down) {
  Event e;
  e.kind = Event::Kind::Modifier;
  e.modifier = m;
  e.down = down;
  events_.push_back(e);
  return *this;
}

Script& Script::AltDown() { return Modifier(pc::Modifier::Alt, true); }
Script& Script::AltUp() { return Modifier(pc::Modifier::Alt, false); }
// Queues three events, and a waiting program receives one per wait, so it can see Alt held before
// the letter comes. The letter carries its plain character; only the modifier events tell of Alt.
Script& Script::AltKey(char c) {
  AltDown();
  Type(std::string(1, c));
  return AltUp();
}

Script& Script::Move(int column, int row) {
  Event e;
  e.kind = Event::Kind::MouseMove;
  e.column = column;
  e.row = row;
  events_.push_back(e);
  return *this;
}

Script& Script::Press(int button) {
  Event e;
  e.kind = Event::Kind::MousePress;
  e.button = button;
  events_.push_back(e);
  return *this;
}

Script& Script::Release(int button) {
  Event e;
  e.kind = Event::Kind::MouseRelease;
  e.button = button;
  events_.push_back(e);
  return *this;
}

Script& Script::Click(int column, int row, int button) {
  return Move(column, row).Press(button).Release(button);
}

Script& Script::Wait(double seconds) {
  Event e;
  e.kind = Event::Kind::Wait;
  e.micros = int64_t(seconds * kMicrosPerSecond);
  events_.push_back(e);
  return *this;
}

Script& Script::Polls(int count) {
  Event e;
  e.kind = Event::Kind::Polls;
  e.polls = count;
  events_.push_back(e);
  return *this;
}

// Feeds programs that look for input without waiting. Without a poll count at the head of the
// queue it does nothing, and the events stay for Wait. Polls(3) before a key lets two pumps pass
// empty and delivers the key on the third; a count of 0 acts as 1.
void HeadlessFrontEnd::Pump(Machine& m) {
  auto& q = script_.events();
  if (q.empty() || q.front().kind != Event::Kind::Polls) return;
  if (--q.front().polls > 0) return;
  q.pop_front();
  if (q.empty() || q.front().kind == Event::Kind::Wait || q.front().kind == Event::Kind::Polls) return;
  Deliver(m);
}

void HeadlessFrontEnd::Wait(Machine& m) {
  ++waits_;
  auto& q = script_.events();
  // While the user waits, time jumps as far as the machine may sleep: to the next change of
  // what the program reads of the clock, so that timed loops see every tick they look for.
  constexpr int64_t kStep = kMicrosPerSecond * 10 / 182;
  if (q.empty()) throw ScriptExhausted{};
  Event& e = q.front();
  switch (e.kind) {
    case Event::Kind::Wait: {
      // A long wait is used up over several calls. With a limit of 54945 microseconds, a wait of
      // 100000 advances 54945, then the remaining 45055, and leaves the queue on that second call.
      int64_t step = std::min(e.micros, m.wait().WaitLimit());
      m.clock().Advance(step);
      e.micros -= step;
      if (e.micros <= 0) q.pop_front();
      return;
    }
    case Event::Kind::Polls:
      // The count goes on with the polls of the wait.
      m.clock().Advance(kStep);
      return;
    default: Deliver(m); break;
  }
  // A user takes a moment between two actions.
  m.clock().Advance(1000);
}

void HeadlessFrontEnd::Deliver(Machine& m) {
  auto& q = script_.events();
  Event& e = q.front();
  switch (e.kind) {
    case Event::Kind::Wait:
    case Event::Kind::Polls: return;
    case Event::Kind::Key: m.keyboard().Press(e.scan, e.ascii); break;
    case Event::Kind::Word: m.keyboard().PushWord(e.word); break;
    case Event::Kind::Modifier: m.keyboard().SetModifier(e.modifier, e.down); break;
    case Event::Kind::MouseMove: m.mouse().MoveTo(e.column, e.row); break;
    case Event::Kind::MousePress: m.mouse().Press(e.button); break;
    case Event::Kind::MouseRelease: m.mouse().Release(e.button); break;
  }
  // The event is a reference into the queue, so it may go only after its last use.
  q.pop_front();
}

std::string ReadFile(const std::filesystem::path& path) {
  // A file that cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string RightTrim(std::string s) {
  // With nothing but spaces the search gives npos, and npos + 1 wraps to 0, so the whole string
  // goes.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto p = base / ("kvy-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::error_code ec;
    // False for a name that already exists, perhaps left by an earlier process with the same id;
    // the loop then tries the next number.
    if (std::filesystem::create_directory(p, ec)) {
      path_ = p;
      break;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

WithoutRootOverride::WithoutRootOverride() : root_(::geteuid() == 0) {
  if (!root_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2]{};
  if (::syscall(SYS_capget, &header, caps) != 0) return;
  static_assert(sizeof caps == sizeof kept_);
  std::memcpy(kept_, caps, sizeof caps);
  // Only the effective set loses the capability. It stays in the permitted set, which lets the
  // destructor raise it again.
  caps[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
  lowered_ = ::syscall(SYS_capset, &header, caps) == 0;
}

WithoutRootOverride::~WithoutRootOverride() {
  if (!lowered_) return;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct caps[2]{};
  std::memcpy(caps, kept_, sizeof caps);
  ::syscall(SYS_capset, &header, caps);
}

// Without root there is nothing to lower. False means root still passes permission checks, so a
// test that expects a refused file access cannot count on one.
bool WithoutRootOverride::works() const { return !root_ || lowered_; }

int64_t DefaultStart() { return MicrosFromDateTime(1991, 3, 14, 10, 30, 0); }

TestMachine::TestMachine(MachineConfig config, std::filesystem::path root, int64_t start_micros) {
  auto clock = std::make_unique<VirtualClock>(start_micros);
  // The raw pointer is taken before the machine becomes the clock's owner, so it is valid only as
  // long as the machine lives.
  clock_ = clock.get();
  machine_ = std::make_unique<Machine>(std::move(config), std::move(root), std::move(clock));
  machine_->set_frontend(&frontend_);
  // Remembered for the destructor to put back, so nested test machines must end in the reverse
  // order of their creation.
  previous_ = HasCurrentMachine() ? &CurrentMachine() : nullptr;
  SetCurrentMachine(machine_.get());
}

TestMachine::~TestMachine() { SetCurrentMachine(previous_); }

// Exceptions of other types pass through to the caller, and the flush below is then skipped.
RunResult TestMachine::Run(const std::function<void()>& program) {
  RunResult r;
  try {
    program();
  } catch (const ScriptExhausted&) {
    r.how = RunResult::How::Exhausted;
  } catch (const ProgramEnd& e) {
    r.how = RunResult::How::Ended;
    r.status = e.status;
  } catch (const RuntimeError& e) {
    r.how = RunResult::How::Error;
    r.message = e.what();
  } catch (const ProgramReplaced& e) {
    r.how = RunResult::How::Replaced;
    r.dos_path = e.dos_path;
    r.host_path = e.host_path;
  }
  machine_->printers().Flush();
  return r;
}

std::string TestMachine::Row(int row) const { return Text(row, 1, 80); }

std::string TestMachine::Text(int row, int column, int length) const {
  std::string s;
  // Stops at column 80, so the result can be shorter than asked: column 79 with length 5 gives two
  // characters.
  for (int c = column; c < column + length && c <= 80; ++c)
    s.push_back(char(machine_->video().CharAt(row - 1, c - 1)));
  return s;
}

std::vector<uint8_t> TestMachine::Attrs(int row) const {
  std::vector<uint8_t> a;
  // Index 0 of the result is column 1.
  for (int c = 0; c < 80; ++c) a.push_back(machine_->video().AttrAt(row - 1, c));
  return a;
}

uint8_t TestMachine::Attr(int row, int column) const {
  return machine_->video().AttrAt(row - 1, column - 1);
}

std::vector<std::string> TestMachine::Screen() const {
  std::vector<std::string> rows;
  for (int r = 1; r <= machine_->video().rows(); ++r) rows.push_back(Row(r));
  return rows;
}

}  // namespace pc::testing
