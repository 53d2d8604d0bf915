#include "pc/parallel.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "pc/clock.h"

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

int64_t HostMicros() { return HostClock().SteadyMicros(); }

// A name from machine.conf as it may be shown on the terminal:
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
      pending_kind_(config_.status),
      sink_(config_.sink, root_, LogPath()) {}

ParallelPort::~ParallelPort() {
  // Commands already given their end wait are not waited for twice; commands still running
  // after it finish on their own.
  if (!end_waited_) EndJobs();
}

void ParallelPort::EndJobs() {
  // A printer that failed is not tried again here: the program was told, and a command that
  // gave up must not be started once more as the program goes.
  const int64_t until = HostMicros() + end_wait_;
  Drain(end_wait_);
  CloseSink();
  Reap(until);
  end_waited_ = true;
}

std::string ParallelPort::TakeUntoldFault() { return std::exchange(untold_, {}); }

void ParallelPort::NameStillRunning(std::string& failed, std::string& running) const {
  sink_.NameStillRunning(Describe(), int64_t(buffer_.size()), failed, running);
}

void ParallelPort::Tick(int64_t now) {
  if (!buffer_.empty()) Flush();
  Reap();
  CheckCommand();
  if (std::exchange(taken_since_look_, false)) last_taken_ = now;
  // The time-out is counted on the steady clock, which a clock set back or forward leaves alone.
  if (sink_.command_pid() > 0 && buffer_.empty() && config_.timeout_seconds > 0 &&
      (now - last_taken_ >= config_.timeout_seconds * kMicrosPerSecond || now < last_taken_))
    CloseSink();
}

std::optional<int64_t> ParallelPort::NextDeadline() const {
  if (sink_.command_pid() <= 0 || config_.timeout_seconds <= 0) return std::nullopt;
  const int64_t taken = taken_since_look_ ? clock_.SteadyMicros() : last_taken_;
  return taken + config_.timeout_seconds * kMicrosPerSecond;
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

bool ParallelPort::PlainlyReady() const {
  return !raw_status_ && !sink_broken_ && kind_ == PrinterStatusKind::Ready && fault_after_ <= 0;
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
  if (Revive() && !sink_.is_command()) OpenSink();
  Reap();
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
  if (!sink_.is_open()) {
    Reap();
    if (sink_broken_ || !OpenSink()) return Told(uint8_t(Current() | kTimeout), !through);
  }
  const char c = char(byte);
  const Taking t = Take(std::string_view(&c, 1), through ? Handing::Through : Handing::Held);
  if (t.failed) return Told(uint8_t(Current() | kTimeout), !through);
  // A sink that is only slow is busy.
  if (t.taken == 0) return uint8_t(Current() & ~kNotBusy);
  // The status reports the byte taken; the fault shows on the next one.
  uint8_t taken = Current();
  if (fault_after_ > 0 && --fault_after_ == 0) {
    kind_ = pending_kind_;
    fault_after_ = -1;
  }
  return taken;
}

size_t ParallelPort::PrintRun(std::string_view bytes) {
  if (!PlainlyReady() || !buffered_ || !sink_.is_open()) return 0;
  return Take(bytes, Handing::Held).taken;
}

size_t ParallelPort::PrintThrough(std::string_view bytes) {
  Revive();
  if (bytes.empty() || !PlainlyReady() || !OpenSink()) return 0;
  return Take(bytes, Handing::OneWrite).taken;
}

ParallelPort::Taking ParallelPort::Take(std::string_view bytes, Handing how) {
  Taking t;
  if (how == Handing::Held) {
    while (t.taken < bytes.size() && !Stalled()) {
      std::string_view run = bytes.substr(t.taken, kBufferBytes - buffer_.size());
      size_t ff = run.find('\x0c');
      if (ff != std::string_view::npos) run = run.substr(0, ff + 1);
      buffer_.append(run);
      t.taken += run.size();
      // A page that is done is on the host before the program hears so.
      if ((!buffered_ || run.back() == '\x0c' || Stalled()) && !Flush()) {
        // The byte the sink did not take is not printed; the ones before it were reported
        // printed and are kept for the next try.
        buffer_.pop_back();
        return {t.taken - 1, true};
      }
    }
  } else {
    const size_t n = bytes.size();
    buffer_.append(bytes);
    // One write: when it is short, the caller records what it took before the next is tried.
    t.failed = !Flush(how == Handing::OneWrite);
    // What is left is the end of the buffer: the bytes the sink did not take, after any
    // earlier ones it did not take either. These are not printed; the earlier ones wait.
    const size_t left = buffer_.size();
    buffer_.resize(left > n ? left - n : 0);
    t.taken = left >= n ? 0 : n - left;
  }
  if (t.taken > 0 && !t.failed) {
    taken_since_look_ = true;
    if (!fault_note_.empty()) fault_note_.clear();
  }
  return t;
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
  return std::string(key) + " (" + Shown(sink_.Describe()) + ")";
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
  if (sink_.is_open()) return true;
  const SinkOutcome opened = sink_.Open();
  if (opened.kind == SinkOutcome::Kind::Failed) {
    Fail(opened.reason);
    return false;
  }
  if (sink_.is_command()) end_waited_ = false;
  return true;
}

std::filesystem::path ParallelPort::LogPath() const {
  if (root_.empty()) return {};
  char name[16];
  std::snprintf(name, sizeof name, "%X.log", unsigned(base_));
  return root_ / "printers" / name;
}

bool ParallelPort::CheckCommand() {
  const std::optional<std::string> over = sink_.JobOver();
  if (!over) return false;
  if (!over->empty()) JobFailed(*over);
  return true;
}

void ParallelPort::Heard(const FailedJobs& failed) {
  for (const std::string& why : failed) JobFailed(why);
}

bool ParallelPort::Flush(bool one_write) {
  if (sink_broken_) return false;
  if (buffer_.empty()) return true;
  // A command that has gone ended its job: a failed one is a fault, and after one that did its
  // job the next byte starts the command again.
  if (CheckCommand() && sink_broken_) return false;
  if (!OpenSink()) return false;
  const SinkOutcome wrote = sink_.Write(buffer_, one_write);
  buffer_.erase(0, wrote.taken);
  if (wrote.kind != SinkOutcome::Kind::Failed) return true;
  if (CheckCommand() && sink_broken_) return false;
  Fail(wrote.reason);
  return false;
}

void ParallelPort::AwaitSink(int64_t micros) {
  if (!buffer_.empty()) sink_.Await(micros);
}

void ParallelPort::CloseSink() { Heard(sink_.Close()); }

void ParallelPort::Reap(int64_t until) {
  // Each failed job is heard as it is found; the others are waited for on.
  for (FailedJobs failed; !(failed = sink_.Reap(until)).empty();) Heard(failed);
}

}  // namespace pc
