#include "pc/parallel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "pc/clock.h"

extern char** environ;

namespace pc {

namespace {

// What the cable shows for each kind of printer. Offline and out-of-paper printers hold BUSY,
// so a byte sent to them waits out the BIOS time-out; a printer with nothing behind it shows
// no line at all.
uint8_t KindStatus(PrinterStatusKind kind) {
  using namespace lpt_status;
  switch (kind) {
    case PrinterStatusKind::Ready: return kNotBusy | kSelected;
    case PrinterStatusKind::Offline: return kIoError;
    case PrinterStatusKind::PaperOut: return kPaperOut | kSelected | kIoError;
    case PrinterStatusKind::Fault: return kSelected | kIoError;
    case PrinterStatusKind::Timeout: return 0x00;
  }
  return 0x00;
}

const char* KindName(PrinterStatusKind kind) {
  switch (kind) {
    case PrinterStatusKind::Ready: return "ready";
    case PrinterStatusKind::Offline: return "offline";
    case PrinterStatusKind::PaperOut: return "paper-out";
    case PrinterStatusKind::Fault: return "fault";
    case PrinterStatusKind::Timeout: return "timeout";
  }
  return "";
}

int64_t HostMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void Nap(int64_t micros) {
  timespec ts{time_t(micros / 1000000), long(micros % 1000000) * 1000};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// A name from machine.conf as it may be shown on the terminal: control bytes written out, and
// never more than a line.
std::string Shown(const std::string& s) {
  constexpr size_t kMax = 120;
  std::string out;
  for (unsigned char c : s) {
    if (out.size() >= kMax) {
      out += "...";
      break;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", unsigned(c));
      out += buf;
    } else {
      out += char(c);
    }
  }
  return out;
}

}  // namespace

ParallelPort::ParallelPort(uint16_t base, PrinterConfig config, std::filesystem::path root,
                           Clock& clock)
    : base_(base),
      config_(std::move(config)),
      root_(std::move(root)),
      clock_(clock),
      kind_(config_.status),
      pending_kind_(config_.status) {}

ParallelPort::~ParallelPort() {
  // A printer that failed is not tried again here: the program was told, and a command that
  // gave up must not be started once more as the program goes.
  const int64_t until = HostMicros() + end_wait_;
  Drain(end_wait_);
  CloseSink();
  Reap(true, until);
}

int64_t ParallelPort::WakeAt() const {
  return buffer_.empty() ? -1 : clock_.LocalMicros() + kHeldRetryMicros;
}

void ParallelPort::Drain(int64_t micros) {
  const int64_t until = HostMicros() + micros;
  while (!buffer_.empty() && Flush() && !buffer_.empty()) {
    int64_t left = until - HostMicros();
    if (left <= 0) break;
    AwaitSink(std::min<int64_t>(left, 100000));
  }
}

uint8_t ParallelPort::Current() const {
  if (raw_status_) return *raw_status_;
  if (sink_broken_) return KindStatus(PrinterStatusKind::Fault);
  return KindStatus(kind_);
}

bool ParallelPort::Revive() {
  if (!sink_broken_ || clock_.LocalMicros() - broken_at_ < kRetryMicros) return false;
  sink_broken_ = false;
  return true;
}

uint8_t ParallelPort::Status() {
  // A failed sink is looked at again here too, so that a program that asks before it prints
  // sees the printer come back.
  if (Revive()) OpenSink();
  if (!buffer_.empty()) Flush();
  uint8_t s = Current();
  if (Stalled() && !raw_status_) s &= uint8_t(~lpt_status::kNotBusy);
  return s;
}

uint8_t ParallelPort::Print(uint8_t byte, bool through) {
  using namespace lpt_status;
  // The paper is in again, perhaps: a failed sink is tried once more.
  Revive();
  uint8_t s = Current();
  bool busy = !(s & kNotBusy);
  if ((s & kFailed) || busy) return uint8_t(s | (busy ? kTimeout : 0));
  if (Stalled() && (!Flush() || Stalled())) {
    if (sink_broken_) return uint8_t(Current() | kTimeout);
    // Busy: from the background that is a byte not printed, to try again later.
    return uint8_t((s & ~kNotBusy) | (through ? kTimeout : 0));
  }
  // The sink is opened at the first byte, so that one that cannot be had is a fault at once.
  if (!open_ && !OpenSink()) return uint8_t(Current() | kTimeout);
  buffer_.push_back(char(byte));
  // A page that is done is on the host before the program hears so.
  if (through || !buffered_ || byte == 0x0C || Stalled()) {
    if (!Flush() || (through && !buffer_.empty())) {
      // The byte the sink did not take is not printed; the ones before it were reported
      // printed and are kept for the next try.
      buffer_.pop_back();
      return uint8_t(Current() | kTimeout);
    }
  }
  if (!fault_note_.empty()) fault_note_.clear();
  // The status reports the byte taken; the fault shows on the next one.
  uint8_t taken = Current();
  if (fault_after_ > 0 && --fault_after_ == 0) {
    kind_ = pending_kind_;
    fault_after_ = -1;
  }
  return taken;
}

size_t ParallelPort::PrintRun(std::string_view bytes) {
  if (raw_status_ || sink_broken_ || kind_ != PrinterStatusKind::Ready || fault_after_ > 0 ||
      !buffered_ || !open_)
    return 0;
  size_t done = 0;
  while (done < bytes.size() && !Stalled()) {
    std::string_view run = bytes.substr(done, kBufferBytes - buffer_.size());
    size_t ff = run.find('\x0c');
    if (ff != std::string_view::npos) run = run.substr(0, ff + 1);
    buffer_.append(run);
    done += run.size();
    if (run.back() == '\x0c' || Stalled()) {
      if (!Flush()) {
        // As in Print: the last byte was refused and the ones before it are kept.
        buffer_.pop_back();
        return done - 1;
      }
    }
  }
  if (done > 0 && !fault_note_.empty()) fault_note_.clear();
  return done;
}

size_t ParallelPort::PrintThrough(std::string_view bytes) {
  Revive();
  if (bytes.empty() || raw_status_ || sink_broken_ || kind_ != PrinterStatusKind::Ready ||
      fault_after_ > 0 || (!open_ && !OpenSink()))
    return 0;
  const size_t n = bytes.size();
  buffer_.append(bytes);
  // One write: when it is short, the caller records what it took before the next is tried.
  Flush(true);
  // What is left is the end of the buffer: the run's bytes the sink did not take, after any
  // earlier ones it did not take either. The run's are not printed; the earlier ones wait.
  const size_t left = buffer_.size();
  buffer_.resize(left > n ? left - n : 0);
  const size_t taken = left >= n ? 0 : n - left;
  if (taken > 0 && !fault_note_.empty()) fault_note_.clear();
  return taken;
}

void ParallelPort::SetStatus(PrinterStatusKind kind, int64_t after_bytes) {
  if (after_bytes > 0) {
    pending_kind_ = kind;
    fault_after_ = after_bytes;
  } else {
    kind_ = pending_kind_ = kind;
    fault_after_ = -1;
  }
  sink_broken_ = false;
}

void ParallelPort::SetStatusByte(std::optional<uint8_t> status) { raw_status_ = status; }

bool ParallelPort::PortIn(uint16_t port, uint8_t& value) {
  if (port == base_) {
    value = data_latch_;
  } else if (port == base_ + 1) {
    // The register carries ACK and ERROR as their lines stand (active low), which the BIOS
    // turns round; the three low bits are unused and read as ones.
    value = uint8_t(((Status() & 0xF8) ^ (lpt_status::kAck | lpt_status::kIoError)) | 0x07);
  } else if (port == base_ + 2) {
    value = uint8_t(control_ | 0xE0);
  } else {
    return false;
  }
  return true;
}

bool ParallelPort::PortOut(uint16_t port, uint8_t value) {
  if (port == base_) {
    data_latch_ = value;
  } else if (port == base_ + 2) {
    // The printer takes the latched byte as the strobe goes on.
    if ((value & 0x01) && !(control_ & 0x01)) Print(data_latch_);
    control_ = value & 0x1F;
  } else if (port != base_ + 1) {
    return false;
  }
  return true;
}

std::string ParallelPort::Describe() const {
  char key[24];
  std::snprintf(key, sizeof key, "printer.%X", unsigned(base_));
  const PrinterSink& sink = config_.sink;
  std::string what;
  switch (sink.kind) {
    case PrinterSink::Kind::None: what = "none"; break;
    case PrinterSink::Kind::File: {
      std::filesystem::path p = sink.path;
      if (p.is_relative() && !root_.empty()) p = root_ / p;
      what = "file " + p.string();
      break;
    }
    case PrinterSink::Kind::Command: {
      what = "command";
      for (const std::string& a : sink.argv) what += " " + a;
      break;
    }
  }
  return std::string(key) + " (" + Shown(what) + ")";
}

void ParallelPort::Fail(const std::string& reason) {
  sink_broken_ = true;
  broken_at_ = clock_.LocalMicros();
  fault_note_ = Describe() + ": " + reason;
  CloseSink();
}

void ParallelPort::NoteTimedOut() { fault_note_ = Describe() + ": takes no data"; }

std::string ParallelPort::FaultNote() const {
  if (sink_broken_ || !fault_note_.empty()) return fault_note_;
  if (!raw_status_ && kind_ != PrinterStatusKind::Ready) {
    char key[32];
    std::snprintf(key, sizeof key, "printer.%X.status", unsigned(base_));
    return std::string(key) + " = " + KindName(kind_);
  }
  return "";
}

bool ParallelPort::OpenSink() {
  if (open_) return true;
  const PrinterSink& sink = config_.sink;
  if (sink.kind == PrinterSink::Kind::File) {
    std::filesystem::path p = sink.path;
    if (p.is_relative()) {
      if (root_.empty()) return open_ = true;
      p = root_ / p;
    }
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Never waiting: a named pipe nobody reads is a printer that is off, and one whose reader
    // is slow is a busy printer.
    fd_ = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) {
      Fail(errno == ENXIO ? "nothing reads the named pipe" : std::strerror(errno));
      return false;
    }
    socket_ = false;
    return open_ = true;
  }
  if (sink.kind == PrinterSink::Kind::Command) {
    if (sink.argv.empty()) {
      Fail("no command");
      return false;
    }
    // A socket rather than a pipe: a command that has gone away gives an error on the next
    // write, never a signal.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) {
      Fail(std::strerror(errno));
      return false;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
    // Whatever the command says would land on the program's screen.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    // The machine ignores broken pipes; the command must not inherit that.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t def;
    sigemptyset(&def);
    sigaddset(&def, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &def);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> args;
    for (const std::string& a : sink.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    posix_spawnattr_destroy(&attr);
    ::close(sv[1]);
    if (rc != 0) {
      ::close(sv[0]);
      Fail(rc == ENOENT ? "not found" : std::strerror(rc));
      return false;
    }
    fd_ = sv[0];
    socket_ = true;
    child_ = pid;
    return open_ = true;
  }
  return open_ = true;  // no sink: the paper goes nowhere
}

bool ParallelPort::Flush(bool one_write) {
  if (sink_broken_) return false;
  if (buffer_.empty()) return true;
  if (!OpenSink()) return false;
  if (fd_ < 0) {
    buffer_.clear();
    return true;
  }
  size_t done = 0;
  int err = 0;
  while (done < buffer_.size()) {
    const char* p = buffer_.data() + done;
    size_t len = buffer_.size() - done;
    ssize_t n = socket_ ? ::send(fd_, p, len, MSG_NOSIGNAL | MSG_DONTWAIT) : ::write(fd_, p, len);
    if (n > 0) {
      done += size_t(n);
      if (one_write && size_t(n) < len) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    err = n < 0 ? errno : EIO;
    break;
  }
  buffer_.erase(0, done);
  if (err == 0) return true;
  std::string reason = std::strerror(err);
  if (child_ > 0) {
    int ws = 0;
    if (::waitpid(child_, &ws, WNOHANG) == child_) {
      child_ = -1;
      if (WIFEXITED(ws)) reason = "ended with exit status " + std::to_string(WEXITSTATUS(ws));
      else if (WIFSIGNALED(ws)) reason = std::string("ended by signal ") + strsignal(WTERMSIG(ws));
    }
  }
  Fail(reason);
  return false;
}

void ParallelPort::AwaitSink(int64_t micros) {
  if (fd_ < 0 || buffer_.empty()) return;
  pollfd p{fd_, POLLOUT, 0};
  if (micros < 0) micros = 0;
  timespec ts{time_t(micros / 1000000), long(micros % 1000000) * 1000};
  ::ppoll(&p, 1, &ts, nullptr);
}

void ParallelPort::CloseSink() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  // The command has its end of input now; a print command finishes its job and goes.
  if (child_ > 0) finishing_.push_back(child_);
  child_ = -1;
  Reap(false, 0);
}

void ParallelPort::Reap(bool wait_for_end, int64_t until) {
  for (;;) {
    std::erase_if(finishing_, [](pid_t pid) {
      pid_t r = ::waitpid(pid, nullptr, WNOHANG);
      return r == pid || (r < 0 && errno != EINTR);
    });
    if (finishing_.empty() || !wait_for_end || HostMicros() >= until) return;
    // One still running after the end wait finishes on its own; it is never stopped.
    Nap(2000);
  }
}

}  // namespace pc
