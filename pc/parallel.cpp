#include "pc/parallel.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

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

}  // namespace

ParallelPort::ParallelPort(uint16_t base, PrinterConfig config, std::filesystem::path root)
    : base_(base),
      config_(std::move(config)),
      root_(std::move(root)),
      kind_(config_.status),
      pending_kind_(config_.status) {}

ParallelPort::~ParallelPort() { CloseSink(); }

uint8_t ParallelPort::Status() const {
  if (raw_status_) return *raw_status_;
  if (sink_broken_) return KindStatus(PrinterStatusKind::Fault);
  return KindStatus(kind_);
}

uint8_t ParallelPort::Print(uint8_t byte) {
  using namespace lpt_status;
  uint8_t s = Status();
  bool busy = !(s & kNotBusy);
  if ((s & kFailed) || busy) return uint8_t(s | (busy ? kTimeout : 0));
  if (!Deliver(byte)) {
    sink_broken_ = true;
    return uint8_t(Status() | kTimeout);
  }
  // The status reports the byte taken; the fault shows on the next one.
  uint8_t taken = Status();
  if (fault_after_ > 0 && --fault_after_ == 0) {
    kind_ = pending_kind_;
    fault_after_ = -1;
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

bool ParallelPort::OpenSink() {
  if (fd_ >= 0) return true;
  const PrinterSink& sink = config_.sink;
  if (sink.kind == PrinterSink::Kind::File) {
    std::filesystem::path p = sink.path;
    if (p.is_relative()) {
      if (root_.empty()) return true;
      p = root_ / p;
    }
    std::error_code ec;
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    fd_ = ::open(p.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    return fd_ >= 0;
  }
  if (sink.kind == PrinterSink::Kind::Command) {
    if (sink.argv.empty()) return false;
    // A socket rather than a pipe: a command that has gone away gives an error on the next
    // byte instead of a signal that would end the program.
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, sv[1], 0);
    // Whatever the command says would land on the program's screen.
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : sink.argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    ::close(sv[1]);
    if (rc != 0) {
      ::close(sv[0]);
      return false;
    }
    fd_ = sv[0];
    child_ = pid;
    return true;
  }
  return true;  // no sink: the paper goes nowhere
}

bool ParallelPort::Deliver(uint8_t byte) {
  if (!OpenSink()) return false;
  if (fd_ < 0) return true;
  for (;;) {
    ssize_t n = child_ > 0 ? ::send(fd_, &byte, 1, MSG_NOSIGNAL) : ::write(fd_, &byte, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

void ParallelPort::CloseSink() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (child_ > 0) {
    // The command has its end of file now; a print command finishes its job and goes.
    while (::waitpid(child_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  child_ = -1;
}

}  // namespace pc
