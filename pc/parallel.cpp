#include "pc/parallel.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/clock.h"

extern char** environ;

namespace pc {

namespace {

// What the cable shows for each kind of printer. A printer that is not ready refuses a byte at
// once, with the time-out bit on what it shows, and never waits out the BIOS time-out: an
// offline printer holds BUSY with its error line (the program hears "Device fault"), one out
// of paper shows the paper line too ("Out of paper"), and a printer with nothing behind it
// shows no line at all ("Device timeout").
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
  timespec ts = MicrosToTimespec(micros);
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

// A name from machine.conf, or what a command said, as it may be shown on the terminal:
// control bytes written out, C1 controls and broken UTF-8 too, and never more than a line.
std::string Shown(const std::string& s) { return ShownValue(s, 120); }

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
  // Commands already given their end wait are not waited for twice.
  if (!end_waited_) EndJobs();
  // Commands still running after the end wait finish on their own.
  for (const Job& j : finishing_) ::close(j.reader);
}

void ParallelPort::EndJobs() {
  // A printer that failed is not tried again here: the program was told, and a command that
  // gave up must not be started once more as the program goes.
  const int64_t until = HostMicros() + end_wait_;
  Drain(end_wait_);
  CloseSink();
  Reap(true, until);
  end_waited_ = true;
}

std::string ParallelPort::TakeUntoldFault() { return std::exchange(untold_, {}); }

void ParallelPort::NameStillRunning(std::string& failed, std::string& running) const {
  for (const Job& j : finishing_) {
    int unread = 0;
    if (::ioctl(j.reader, FIONREAD, &unread) != 0) unread = 0;
    // What the printer still holds was meant for the job whose input ended last; it never
    // reaches a command now.
    int64_t left = unread + (&j == &finishing_.back() ? int64_t(buffer_.size()) : 0);
    if (left == 0) {
      running += Describe() + ": still running\n";
      continue;
    }
    failed += Describe() + ": still running, " + std::to_string(left) +
              (left == 1 ? " byte" : " bytes") + " not yet taken\n";
  }
}

void ParallelPort::Tick(int64_t now) {
  if (!buffer_.empty()) Flush();
  if (!finishing_.empty()) Reap(false, 0);
  CheckCommand();
  // The time-out is counted on the steady clock, which a clock set back or forward leaves alone.
  if (child_ > 0 && buffer_.empty() && config_.timeout_seconds > 0 &&
      (now - last_taken_ >= config_.timeout_seconds * kMicrosPerSecond || now < last_taken_))
    CloseSink();
}

std::optional<int64_t> ParallelPort::NextDeadline() const {
  if (child_ <= 0 || config_.timeout_seconds <= 0) return std::nullopt;
  return last_taken_ + config_.timeout_seconds * kMicrosPerSecond;
}

int64_t ParallelPort::WakeAt() const {
  int64_t at = buffer_.empty() ? -1 : clock_.SteadyMicros() + kHeldRetryMicros;
  // A print command's job ends on time although the program only waits for a key.
  if (auto end = NextDeadline(); end && (at < 0 || *end < at)) at = *end;
  return at;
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
  if (!sink_broken_ || !told_ || clock_.SteadyMicros() - broken_at_ < kRetryMicros) return false;
  sink_broken_ = false;
  return true;
}

uint8_t ParallelPort::Told(uint8_t status, bool with_note) {
  if (sink_broken_ && (status & lpt_status::kFailed)) {
    told_ = true;
    if (with_note) untold_.clear();
  }
  return status;
}

uint8_t ParallelPort::Status() {
  // A failed sink is looked at again here too, so that a program that asks before it prints
  // sees the printer come back. A command is started only for a byte to print.
  if (Revive() && config_.sink.kind != PrinterSink::Kind::Command) OpenSink();
  if (!finishing_.empty()) Reap(false, 0);
  CheckCommand();
  if (!buffer_.empty()) Flush();
  uint8_t s = Current();
  if (Stalled() && !raw_status_) s &= uint8_t(~lpt_status::kNotBusy);
  return Told(s);
}

uint8_t ParallelPort::Print(uint8_t byte, bool through) {
  using namespace lpt_status;
  // The paper is in again, perhaps: a failed sink is tried once more.
  Revive();
  uint8_t s = Current();
  bool busy = !(s & kNotBusy);
  if ((s & kFailed) || busy) return Told(uint8_t(s | (busy ? kTimeout : 0)), !through);
  if (Stalled() && (!Flush() || Stalled())) {
    if (sink_broken_) return Told(uint8_t(Current() | kTimeout), !through);
    // Busy: the caller decides how long to wait; from the background the byte is tried again.
    return uint8_t(s & ~kNotBusy);
  }
  // The sink is opened at the first byte, so that one that cannot be had is a fault at once;
  // a job that ended failed is heard of before another starts.
  if (!open_) {
    if (!finishing_.empty()) Reap(false, 0);
    if (sink_broken_ || !OpenSink()) return Told(uint8_t(Current() | kTimeout), !through);
  }
  buffer_.push_back(char(byte));
  // A page that is done is on the host before the program hears so.
  if (through || !buffered_ || byte == 0x0C || Stalled()) {
    const bool flushed = Flush();
    if (!flushed || (through && !buffer_.empty())) {
      // The byte the sink did not take is not printed; the ones before it were reported
      // printed and are kept for the next try. A sink that is only slow is busy.
      buffer_.pop_back();
      if (flushed) return uint8_t(Current() & ~kNotBusy);
      return Told(uint8_t(Current() | kTimeout), !through);
    }
  }
  last_taken_ = clock_.SteadyMicros();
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
  if (done > 0) {
    last_taken_ = clock_.SteadyMicros();
    if (!fault_note_.empty()) fault_note_.clear();
  }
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
  if (taken > 0) {
    last_taken_ = clock_.SteadyMicros();
    if (!fault_note_.empty()) fault_note_.clear();
  }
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
    case PrinterSink::Kind::Command: 
      what = sink.argv.empty() ? "command" : "command " + ShellWords(sink.argv);
      break;
  }
  return std::string(key) + " (" + Shown(what) + ")";
}

void ParallelPort::Fail(const std::string& reason) {
  sink_broken_ = true;
  told_ = true;  // nothing was lost: the bytes held wait for the next try
  broken_at_ = clock_.SteadyMicros();
  fault_note_ = Describe() + ": " + reason;
  CloseSink();
}

void ParallelPort::JobFailed(const std::string& reason) {
  // A failure the program has not heard of yet is heard first.
  if (sink_broken_ && !told_) return;
  sink_broken_ = true;
  told_ = false;
  broken_at_ = clock_.SteadyMicros();
  fault_note_ = Describe() + ": " + reason;
  if (untold_.empty()) untold_ = fault_note_;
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
    return open_ = true;
  }
  if (sink.kind == PrinterSink::Kind::Command) return StartCommand();
  return open_ = true;  // no sink: the paper goes nowhere
}

std::filesystem::path ParallelPort::LogPath() const {
  if (root_.empty()) return {};
  char name[16];
  std::snprintf(name, sizeof name, "%X.log", unsigned(base_));
  return root_ / "printers" / name;
}

namespace {

// The log is a file of the program's choosing, never one planted at its name: a link, a named
// pipe, a folder or a device there is no log. The descriptor, or -1.
int OpenLog(const std::filesystem::path& log, int flags) {
  int fd = ::open(log.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0644);
  struct stat st {};
  if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

// A log grown past its bound keeps its last lines. Only while no command writes to it.
void TrimLog(const std::filesystem::path& log) {
  int fd = OpenLog(log, O_RDONLY);
  if (fd < 0) return;
  struct stat st {};
  std::string tail;
  if (::fstat(fd, &st) == 0 && int64_t(st.st_size) > ParallelPort::kLogMaxBytes) {
    tail.resize(size_t(ParallelPort::kLogKeepBytes));
    ssize_t n = ::pread(fd, tail.data(), tail.size(), off_t(st.st_size) - ParallelPort::kLogKeepBytes);
    tail.resize(n > 0 ? size_t(n) : 0);
  }
  ::close(fd);
  if (tail.empty()) return;
  size_t cut = tail.find('\n');
  tail.erase(0, cut == std::string::npos ? 0 : cut + 1);
  // Made beside the log under a name no one knows beforehand, then put in its place whole.
  std::string aside = log.string() + ".XXXXXX";
  fd = ::mkostemp(aside.data(), O_CLOEXEC);
  if (fd < 0) return;
  ::fchmod(fd, st.st_mode & 0777);
  bool written = ::write(fd, tail.data(), tail.size()) == ssize_t(tail.size());
  written = ::close(fd) == 0 && written;
  if (!written || ::rename(aside.c_str(), log.c_str()) != 0) ::unlink(aside.c_str());
}

// The last line with something on it that a command wrote to its log from `start` on.
std::string LastLine(const std::filesystem::path& log, int64_t start) {
  if (log.empty()) return "";
  int fd = OpenLog(log, O_RDONLY);
  if (fd < 0) return "";
  struct stat st {};
  std::string text;
  if (::fstat(fd, &st) == 0 && st.st_size > start) {
    const int64_t from = std::max<int64_t>(start, st.st_size - 4096);
    text.resize(size_t(st.st_size - from));
    ssize_t n = ::pread(fd, text.data(), text.size(), off_t(from));
    text.resize(n > 0 ? size_t(n) : 0);
  }
  ::close(fd);
  size_t end = text.find_last_not_of(" \t\r\n");
  if (end == std::string::npos) return "";
  size_t begin = text.find_last_of('\n', end);
  begin = begin == std::string::npos ? 0 : begin + 1;
  return Shown(text.substr(begin, end - begin + 1));
}

}  // namespace

bool ParallelPort::StartCommand() {
  const PrinterSink& sink = config_.sink;
  if (sink.argv.empty()) {
    Fail("no command");
    return false;
  }
  // A pipe, and our own reading end kept open beside the command's: what it left unread when
  // it ended can be counted, and a command that has gone never makes a write raise a signal.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    Fail(std::strerror(errno));
    return false;
  }
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // a larger pipe where the host allows it
  // What the command says goes to its log, never to the program's screen.
  const std::filesystem::path log_path = LogPath();
  std::error_code ec;
  if (!log_path.empty()) {
    std::filesystem::create_directories(log_path.parent_path(), ec);
    if (finishing_.empty()) TrimLog(log_path);
  }
  // A log that cannot be opened as the program's own file takes nothing, as /dev/null does.
  int log = log_path.empty() ? -1 : OpenLog(log_path, O_WRONLY | O_APPEND | O_CREAT);
  if (log >= 0) ::fcntl(log, F_SETFL, O_APPEND);  // the command writes as to any log
  if (log < 0) log = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  struct stat st {};
  const int64_t log_start = log >= 0 && ::fstat(log, &st) == 0 ? int64_t(st.st_size) : 0;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  if (log >= 0) {
    posix_spawn_file_actions_adddup2(&fa, log, 1);
    posix_spawn_file_actions_adddup2(&fa, log, 2);
  }
  // The machine ignores broken pipes; the command must not inherit that.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t def;
  sigemptyset(&def);
  sigaddset(&def, SIGPIPE);
  posix_spawnattr_setsigdefault(&attr, &def);
  // A process group of its own: the terminal's hang-up (or its Ctrl+C) reaches the program
  // alone, which ends the job in good order, so that what it printed still prints.
  posix_spawnattr_setpgroup(&attr, 0);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  std::vector<char*> args;
  for (const std::string& a : sink.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (log >= 0) ::close(log);
  if (rc != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    Fail(rc == ENOENT ? "not found" : std::strerror(rc));
    return false;
  }
  fd_ = fds[1];
  child_ = pid;
  end_waited_ = false;
  job_ = {pid, fds[0], log_start};
  return open_ = true;
}

bool ParallelPort::JobEnded(const Job& job) {
  int ws = 0;
  pid_t r = ::waitpid(job.pid, &ws, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  if (r == job.pid)
    if (std::string why = Outcome(ws, job); !why.empty()) JobFailed(why);
  ::close(job.reader);
  return true;
}

bool ParallelPort::CheckCommand() {
  if (child_ <= 0 || !JobEnded(job_)) return false;
  ::close(fd_);
  fd_ = -1;
  open_ = false;
  child_ = -1;
  job_ = {};
  return true;
}

std::string ParallelPort::Outcome(int ws, const Job& job) const {
  int unread = 0;
  if (::ioctl(job.reader, FIONREAD, &unread) != 0) unread = 0;
  if (WIFEXITED(ws) && WEXITSTATUS(ws) == 0 && unread == 0) return "";
  std::string why = WIFEXITED(ws)     ? "ended with exit status " + std::to_string(WEXITSTATUS(ws))
                    : WIFSIGNALED(ws) ? std::string("ended by signal ") + strsignal(WTERMSIG(ws))
                                      : std::string("ended");
  if (unread > 0)
    why += ", " + std::to_string(unread) + (unread == 1 ? " byte" : " bytes") + " not taken";
  if (std::string said = LastLine(LogPath(), job.log_start); !said.empty()) why += ": " + said;
  return why;
}

bool ParallelPort::Flush(bool one_write) {
  if (sink_broken_) return false;
  if (buffer_.empty()) return true;
  // A command that has gone ended its job: a failed one is a fault, and after one that did its
  // job the next byte starts the command again.
  if (CheckCommand() && sink_broken_) return false;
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
    ssize_t n = ::write(fd_, p, len);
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
  if (CheckCommand() && sink_broken_) return false;
  Fail(std::strerror(err));
  return false;
}

void ParallelPort::AwaitSink(int64_t micros) {
  if (fd_ < 0 || buffer_.empty()) return;
  pollfd p{fd_, POLLOUT, 0};
  if (micros < 0) micros = 0;
  timespec ts = MicrosToTimespec(micros);
  ::ppoll(&p, 1, &ts, nullptr);
}

void ParallelPort::CloseSink() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  // The command has its end of input now; a print command finishes its job and goes.
  if (child_ > 0) finishing_.push_back(job_);
  child_ = -1;
  job_ = {};
  Reap(false, 0);
}

void ParallelPort::Reap(bool wait_for_end, int64_t until) {
  for (;;) {
    std::erase_if(finishing_, [&](const Job& j) { return JobEnded(j); });
    if (finishing_.empty() || !wait_for_end || HostMicros() >= until) return;
    // One still running after the end wait finishes on its own; it is never stopped.
    Nap(2000);
  }
}

}  // namespace pc
