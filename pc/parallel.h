// One parallel adapter: its data, status and control ports, and the printer on its cable, with
// its buffer and its faults. Where the paper goes on the host is the printer's HostSink.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "pc/config.h"
#include "pc/hostsink.h"

namespace pc {

class Clock;

// The BIOS printer status byte (INT 17h, AH on return).
namespace lpt_status {
constexpr uint8_t kTimeout = 0x01;
constexpr uint8_t kIoError = 0x08;
constexpr uint8_t kSelected = 0x10;
constexpr uint8_t kPaperOut = 0x20;
constexpr uint8_t kAck = 0x40;
constexpr uint8_t kNotBusy = 0x80;
constexpr uint8_t kFailed = kTimeout | kIoError | kPaperOut;
}  // namespace lpt_status

// The printer keeps what it was given in a buffer of its own and hands it to the host sink in
// large writes: when a form feed ends a page, when the buffer is full, when the program reads
// the status, and whenever the machine asks (the program waits, ends or hands over the
// terminal). A sink that stops taking bytes leaves the buffer full and the printer busy; a sink
// that fails is a printer fault until it is tried again, at a byte given a second or more later.
//
// A command sink runs one job at a time: the first byte starts the command, and its input ends
// once the printer has taken nothing for the time-out machine.conf gives, or when the program
// ends or hands the machine on. A command that fails its job puts the printer in fault until
// the program hears so. What the command writes is kept in KVY_ROOT/printers/NNN.log.
class ParallelPort {
 public:
  static constexpr size_t kBufferBytes = 64 * 1024;
  static constexpr int64_t kRetryMicros = 1000000;
  // How long a command sink is given, once the program ends, to take the rest and finish.
  static constexpr int64_t kEndWaitMicros = 3000000;

  // `root` resolves a relative file sink; with no root a relative sink prints to nowhere, so a
  // test machine never writes into the working directory. `clock` is the machine's, for the
  // pause between two tries of a failed sink.
  ParallelPort(uint16_t base, PrinterConfig config, std::filesystem::path root, Clock& clock);
  // Hands on what is left and lets a command sink finish, within the end wait.
  ~ParallelPort();
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  uint16_t base() const { return base_; }

  // The status the BIOS reads (function 02h): held bytes are handed on first, so that it tells
  // whether the sink took them, and a failed sink is tried again as Print does.
  uint8_t Status();
  // The status as it stands, held bytes left as they are: what a byte just taken reports.
  uint8_t Current() const;
  // The printer takes one byte (function 00h); the status after it. A byte the printer cannot
  // take is not printed, and the status says why. A printer that is only busy because its sink
  // is slow (`Stalled`) returns the busy status without the time-out bit: the caller decides
  // how long to wait. `through`: the byte reaches the sink before the status is given.
  uint8_t Print(uint8_t byte, bool through = false);
  // As many of `bytes` as a ready printer takes straight away, the same as one Print each;
  // the count taken. It takes none when a fault is set to come or the buffer is full, and
  // stops at a byte the sink refuses: Print then tells why.
  size_t PrintRun(std::string_view bytes);
  // As many of `bytes` as the sink takes now, handed on in one write and on the host when this
  // returns; the count taken. None unless the printer is plainly ready: Print then tells why.
  size_t PrintThrough(std::string_view bytes);
  // Function 01h: the printer is reset; nothing reaches the paper.
  uint8_t Initialize() { return Status(); }

  // Hands the held bytes to the sink as far as it takes them now. False when it failed.
  // `one_write`: no more than one write, even when it was short.
  bool Flush(bool one_write = false);
  // The buffer is full and the sink takes nothing: the printer is busy.
  bool Stalled() const { return buffer_.size() >= kBufferBytes; }
  // Hands on what is held, waiting at most `micros` (host time) for a sink slow to take it.
  void Drain(int64_t micros);
  // The moment (on the machine's clock) at which this printer needs the machine awake though
  // the program only waits: bytes its sink has not taken yet are offered again after a short
  // step, and a command's job ends at its time-out. -1 for none.
  int64_t WakeAt() const;
  static constexpr int64_t kHeldRetryMicros = 40000;
  // The steady clock reads `now`: held bytes are handed on, a command's job ends after the
  // time-out, and commands that ended are looked at.
  void Tick(int64_t now);
  // When Tick next has a job to end; nullopt when none is waiting for its time-out. A command
  // still finishing its job is looked at on every Tick, whenever that comes.
  std::optional<int64_t> NextDeadline() const;
  // The program ends or another has the machine: what is held is handed on, the command's
  // input ends and it is given the end wait to finish. A job found failed puts the printer in
  // fault, as at any other time.
  void EndJobs();
  // The failed job the program never stopped for (the line that names the sink and why), once;
  // empty when there is none. The background and status reads hear of a fault, but only a
  // print the program made gives the user its line.
  std::string TakeUntoldFault();
  // After the end wait, a line for each command still running (left to finish on its own):
  // to `failed` when it has not taken all it was given yet, with the count, else to `running`,
  // its job may still succeed.
  void NameStillRunning(std::string& failed, std::string& running) const;
  // Waits at most this long (host time) for a stalled sink to take bytes again.
  void AwaitSink(int64_t micros);
  // The printer gave up on a sink that took nothing for the whole BIOS time-out.
  void NoteTimedOut();

  // Why the printer fails now, for the user: the sink and the host's reason, or the status
  // machine.conf gives it. Empty for a printer that works.
  std::string FaultNote() const;
  // This adapter and its sink as the user wrote them in machine.conf.
  std::string Describe() const;

  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);

  // Faults a test (or the user's machine.conf) sets. `after_bytes` more bytes are printed first.
  void SetStatus(PrinterStatusKind kind, int64_t after_bytes = 0);
  // A status byte exactly as given (for tests of the status bits); nullopt ends it.
  void SetStatusByte(std::optional<uint8_t> status);
  PrinterStatusKind kind() const { return kind_; }

  // For tests: every byte straight to the sink; the end wait; the command running now.
  void set_buffered(bool on) { buffered_ = on; }
  void set_end_wait(int64_t micros) { end_wait_ = micros; }
  pid_t command_pid() const { return sink_.command_pid(); }

 private:
  // How a way in hands its bytes to the sink.
  enum class Handing {
    Held,      // kept until a page is done or the buffer is full (every byte unbuffered)
    Through,   // on the host before the status is given
    OneWrite,  // on the host in no more than one write
  };
  struct Taking {
    size_t taken = 0;
    bool failed = false;  // the sink failed on the rest
  };
  // The one path of bytes into the printer, after the way in has found it ready: they follow
  // what it holds, the ones the sink refuses are not printed (those before them wait for the
  // next try), and taking any is the printer at work.
  Taking Take(std::string_view bytes, Handing how);
  // Ready with nothing to tell: a byte given now is taken, or the sink says why not.
  bool PlainlyReady() const;
  // A failed sink may be tried again: its second is over and the program has heard of it.
  bool Revive();
  bool OpenSink();
  void CloseSink();
  void Fail(const std::string& reason);
  // A status that tells of a failed sink is the printer's fault heard; `with_note`: by the
  // program, which stops with the line that names the sink and why.
  uint8_t Told(uint8_t status, bool with_note = false);
  // The live command ended on its own: its job is over, failed or not. False when it runs.
  bool CheckCommand();
  // A job the sink found failed is the printer's fault.
  void JobFailed(const std::string& reason);
  void Heard(const FailedJobs& failed);
  // Commands finishing their jobs are looked at; with `until` (host time) waited for.
  void Reap(int64_t until = 0);
  std::filesystem::path LogPath() const;

  uint16_t base_;
  PrinterConfig config_;
  std::filesystem::path root_;
  Clock& clock_;
  PrinterStatusKind kind_;
  PrinterStatusKind pending_kind_;
  int64_t fault_after_ = -1;  // bytes still printed before pending_kind_ takes over
  std::optional<uint8_t> raw_status_;
  bool sink_broken_ = false;
  int64_t broken_at_ = 0;
  std::string fault_note_;
  bool buffered_ = true;
  int64_t end_wait_ = kEndWaitMicros;
  bool told_ = true;    // a print or a status read has been given the failure of the sink
  std::string untold_;  // a failed job the program has not stopped for, with its line
  std::string buffer_;
  HostSink sink_;
  // The steady clock at the last byte the printer took, read when the printer is next looked
  // at rather than at every printed line: a job's time-out is seconds, a line microseconds.
  int64_t last_taken_ = 0;
  bool taken_since_look_ = false;  // bytes were taken after last_taken_ was read
  bool end_waited_ = false;  // every command so far has had its end wait
  uint8_t data_latch_ = 0;
  uint8_t control_ = 0x0C;
};

}  // namespace pc
