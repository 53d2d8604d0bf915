// One parallel adapter: its data, status and control ports, the printer on its cable, and where
// that printer's paper goes on the host (a file, appended, or a command fed on standard input).
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>

#include "pc/config.h"

namespace pc {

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

class ParallelPort {
 public:
  // `root` resolves a relative file sink; with no root a relative sink prints to nowhere, so a
  // test machine never writes into the working directory.
  ParallelPort(uint16_t base, PrinterConfig config, std::filesystem::path root);
  ~ParallelPort();
  ParallelPort(const ParallelPort&) = delete;
  ParallelPort& operator=(const ParallelPort&) = delete;

  uint16_t base() const { return base_; }

  // The status the BIOS reads (function 02h).
  uint8_t Status() const;
  // The printer takes one byte (function 00h); the status after it. A byte the printer cannot
  // take is not printed, and the status says why.
  uint8_t Print(uint8_t byte);
  // Function 01h: the printer is reset; nothing reaches the paper.
  uint8_t Initialize() { return Status(); }

  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);

  // Faults a test (or the user's machine.conf) sets. `after_bytes` more bytes are printed first.
  void SetStatus(PrinterStatusKind kind, int64_t after_bytes = 0);
  // A status byte exactly as given (for tests of the status bits); nullopt ends it.
  void SetStatusByte(std::optional<uint8_t> status);

 private:
  bool Deliver(uint8_t byte);
  bool OpenSink();
  void CloseSink();

  uint16_t base_;
  PrinterConfig config_;
  std::filesystem::path root_;
  PrinterStatusKind kind_;
  PrinterStatusKind pending_kind_;
  int64_t fault_after_ = -1;  // bytes still printed before pending_kind_ takes over
  std::optional<uint8_t> raw_status_;
  bool sink_broken_ = false;
  int fd_ = -1;
  pid_t child_ = -1;
  uint8_t data_latch_ = 0;
  uint8_t control_ = 0x0C;
};

}  // namespace pc
