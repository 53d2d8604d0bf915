#include "pc/hostsink.h"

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
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pc/clock.h"

extern char** environ;

namespace pc {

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
  if (::fstat(fd, &st) == 0 && int64_t(st.st_size) > HostSink::kLogMaxBytes) {
    tail.resize(size_t(HostSink::kLogKeepBytes));
    ssize_t n = ::pread(fd, tail.data(), tail.size(), off_t(st.st_size) - HostSink::kLogKeepBytes);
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

// The last line with something on it that a command wrote to its log from `start` on, as it
// may be shown on the terminal.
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
  return ShownValue(text.substr(begin, end - begin + 1), 120);
}

// What a command has not read of what it was given.
int Unread(int reader) {
  int unread = 0;
  return ::ioctl(reader, FIONREAD, &unread) == 0 ? unread : 0;
}

std::string Bytes(int64_t n) { return std::to_string(n) + (n == 1 ? " byte" : " bytes"); }

SinkOutcome Failed(std::string reason) { return {SinkOutcome::Kind::Failed, 0, std::move(reason)}; }

}  // namespace

HostSink::HostSink(PrinterSink sink, std::filesystem::path root, std::filesystem::path log)
    : sink_(std::move(sink)), root_(std::move(root)), log_(std::move(log)) {}

HostSink::~HostSink() {
  if (fd_ >= 0) ::close(fd_);
  if (child_ > 0) ::close(job_.reader);
  for (const Job& j : finishing_) ::close(j.reader);
}

std::string HostSink::Describe() const {
  switch (sink_.kind) {
    case PrinterSink::Kind::None: return "none";
    case PrinterSink::Kind::File: {
      std::filesystem::path p = sink_.path;
      if (p.is_relative() && !root_.empty()) p = root_ / p;
      return "file " + p.string();
    }
    case PrinterSink::Kind::Command:
      return sink_.argv.empty() ? "command" : "command " + ShellWords(sink_.argv);
  }
  return "";
}

SinkOutcome HostSink::Open() {
  if (open_) return {};
  if (sink_.kind == PrinterSink::Kind::File) {
    std::filesystem::path p = sink_.path;
    if (p.is_relative()) {
      if (root_.empty()) {
        open_ = true;
        return {};
      }
      p = root_ / p;
    }
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Never waiting: a named pipe nobody reads is a printer that is off, and one whose reader
    // is slow is a busy printer.
    fd_ = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
    if (fd_ < 0) return Failed(errno == ENXIO ? "nothing reads the named pipe" : std::strerror(errno));
    open_ = true;
    return {};
  }
  if (sink_.kind == PrinterSink::Kind::Command) return StartCommand();
  open_ = true;  // no sink: the paper goes nowhere
  return {};
}

SinkOutcome HostSink::StartCommand() {
  if (sink_.argv.empty()) return Failed("no command");
  // A pipe, and our own reading end kept open beside the command's: what it left unread when
  // it ended can be counted, and a command that has gone never makes a write raise a signal.
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return Failed(std::strerror(errno));
  ::fcntl(fds[1], F_SETFL, O_NONBLOCK);
  ::fcntl(fds[1], F_SETPIPE_SZ, kPipeBytes);  // a larger pipe where the host allows it
  // What the command says goes to its log, never to the program's screen.
  std::error_code ec;
  if (!log_.empty()) {
    std::filesystem::create_directories(log_.parent_path(), ec);
    if (finishing_.empty()) TrimLog(log_);
  }
  // A log that cannot be opened as the program's own file takes nothing, as /dev/null does.
  int log = log_.empty() ? -1 : OpenLog(log_, O_WRONLY | O_APPEND | O_CREAT);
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
  for (const std::string& a : sink_.argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, args[0], &fa, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
  if (log >= 0) ::close(log);
  if (rc != 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    return Failed(rc == ENOENT ? "not found" : std::strerror(rc));
  }
  fd_ = fds[1];
  child_ = pid;
  job_ = {pid, fds[0], log_start};
  open_ = true;
  return {};
}

SinkOutcome HostSink::Write(std::string_view bytes, bool one_write) {
  if (fd_ < 0) return {SinkOutcome::Kind::Taken, bytes.size(), {}};
  SinkOutcome out;
  while (out.taken < bytes.size()) {
    const size_t len = bytes.size() - out.taken;
    ssize_t n = ::write(fd_, bytes.data() + out.taken, len);
    if (n > 0) {
      out.taken += size_t(n);
      if (one_write && size_t(n) < len) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    out.kind = SinkOutcome::Kind::Failed;
    out.reason = std::strerror(n < 0 ? errno : EIO);
    return out;
  }
  if (out.taken < bytes.size()) out.kind = SinkOutcome::Kind::Busy;
  return out;
}

void HostSink::Await(int64_t micros) const {
  if (fd_ < 0) return;
  pollfd p{fd_, POLLOUT, 0};
  if (micros < 0) micros = 0;
  timespec ts = MicrosToTimespec(micros);
  ::ppoll(&p, 1, &ts, nullptr);
}

bool HostSink::JobEnded(const Job& job, std::string& failed) const {
  int ws = 0;
  pid_t r = ::waitpid(job.pid, &ws, WNOHANG);
  if (r == 0 || (r < 0 && errno == EINTR)) return false;
  failed = r == job.pid ? Outcome(ws, job) : "";
  ::close(job.reader);
  return true;
}

std::optional<std::string> HostSink::JobOver() {
  std::string failed;
  if (child_ <= 0 || !JobEnded(job_, failed)) return std::nullopt;
  ::close(fd_);
  fd_ = -1;
  open_ = false;
  child_ = -1;
  job_ = {};
  return failed;
}

std::string HostSink::Outcome(int ws, const Job& job) const {
  const int unread = Unread(job.reader);
  if (WIFEXITED(ws) && WEXITSTATUS(ws) == 0 && unread == 0) return "";
  std::string why = WIFEXITED(ws)     ? "ended with exit status " + std::to_string(WEXITSTATUS(ws))
                    : WIFSIGNALED(ws) ? std::string("ended by signal ") + strsignal(WTERMSIG(ws))
                                      : std::string("ended");
  if (unread > 0)
    why += ", " + Bytes(unread) + " not taken";
  if (std::string said = LastLine(log_, job.log_start); !said.empty()) why += ": " + said;
  return why;
}

FailedJobs HostSink::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
  // The command has its end of input now; a print command finishes its job and goes.
  if (child_ > 0) finishing_.push_back(job_);
  child_ = -1;
  job_ = {};
  return Reap();
}

FailedJobs HostSink::Reap(int64_t until) {
  FailedJobs failed;
  for (;;) {
    std::erase_if(finishing_, [&](const Job& j) {
      std::string why;
      if (!JobEnded(j, why)) return false;
      if (!why.empty()) failed.push_back(std::move(why));
      return true;
    });
    if (!failed.empty() || finishing_.empty() || HostClock().SteadyMicros() >= until) return failed;
    // One still running after the end wait finishes on its own; it is never stopped.
    SleepUntilSteady(HostClock().SteadyMicros() + 2000);
  }
}

void HostSink::NameStillRunning(const std::string& name, int64_t held, std::string& failed,
                                std::string& running) const {
  for (const Job& j : finishing_) {
    // What the printer still holds was meant for the job whose input ended last; it never
    // reaches a command now.
    const int64_t left = Unread(j.reader) + (&j == &finishing_.back() ? held : 0);
    if (left == 0) {
      running += name + ": still running\n";
      continue;
    }
    failed += name + ": still running, " + Bytes(left) + " not yet taken\n";
  }
}

}  // namespace pc
