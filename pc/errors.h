// How a program of the suite stops: a runtime error, its own end, a replacing start, or (in tests)
// the end of the scripted input.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace pc {

// The runtime's error numbers, with the messages the original runtime printed.
enum class ErrorCode {
  IllegalFunctionCall = 5,
  Overflow = 6,
  OutOfMemory = 7,
  SubscriptOutOfRange = 9,
  OutOfStringSpace = 14,
  DeviceTimeout = 24,
  DeviceFault = 25,
  OutOfPaper = 27,
  BadFileNameOrNumber = 52,
  FileNotFound = 53,
  BadFileMode = 54,
  FileAlreadyOpen = 55,
  DeviceIOError = 57,
  FileAlreadyExists = 58,
  DiskFull = 61,
  InputPastEnd = 62,
  BadRecordNumber = 63,
  BadFileName = 64,
  TooManyFiles = 67,
  PermissionDenied = 70,
  DiskNotReady = 71,
  PathFileAccessError = 75,
  PathNotFound = 76,
};

const char* ErrorMessage(ErrorCode code);
// "Device timeout", "Device fault" and "Out of paper": the printer's own errors.
bool IsPrinterFault(ErrorCode code);

class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorCode code) : std::runtime_error(ErrorMessage(code)), code_(code) {}
  // An error the program explains in its own words, such as a bad configuration file.
  RuntimeError(ErrorCode code, const std::string& message) : std::runtime_error(message), code_(code) {}
  ErrorCode code() const { return code_; }

 private:
  ErrorCode code_;
};

[[noreturn]] void Fail(ErrorCode code);
// The runtime error a DOS error code stands for: a file service's failure, or a printer's fault
// however the program printed.
[[noreturn]] void FailDos(uint16_t dos_error);

// END: the program stops normally with this exit status.
struct ProgramEnd {
  int status = 0;
};

// A replacing start: the running program gives way to another. The machine state is saved
// before this is thrown; the program entry execs the host program (tests record it).
struct ProgramReplaced {
  std::string dos_path;   // as the program named it, such as "C:\KELV310\KVY10.EXE"
  std::string host_path;  // the host executable it resolved to
};

// Headless only: the script is used up and the program waits for more input.
struct ScriptExhausted {};

// A bad machine directory or machine.conf: the program cannot start.
class ConfigError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace pc
