// DOS: INT 21h, the drive mapping, the runtime's file channels and program starts.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/dosfs.h"
#include "pc/types.h"

namespace pc {

class Machine;
struct DateTime;

// Stamps a host file with a machine date and time, as DOS stamps a file written through it.
void StampWithMachineTime(int fd, const DateTime& when);

// The DOS error a write to a printer answers for the printer's status byte after a character
// (INT 17h, AH): 0 when the printer took it.
uint16_t PrinterStatusError(uint8_t status);

// One of the runtime's file channels (OPEN ... AS #n).
struct FileChannel {
  bool open = false;
  int mode = 0;  // a FileMode
  uint16_t handle = 0;
  int record_length = 128;
  std::filesystem::path host;  // what the channel's file is on the host (empty for a device)
  // Text input: bytes read ahead, and the end of the text (end of file or a 1Ah).
  std::string ahead;
  size_t ahead_pos = 0;
  bool at_end = false;
  // Where the next LF in `ahead` stands (its size when there is none), while it is not behind
  // ahead_pos; npos when not yet looked for in this block.
  size_t ahead_lf = std::string::npos;
  // Record files: where the next record read or written would follow on, and a block of the
  // file's bytes from `block_at` on, read ahead while the file's bytes had the count of changes
  // `block_changes` (see Dos::changes).
  uint32_t position = 0;
  std::string block;
  uint32_t block_at = 0;
  uint64_t block_changes = 0;
};

class Dos {
 public:
  explicit Dos(Machine& m);
  ~Dos();
  void Interrupt21(Regs& r);

  // The host file an existing DOS file names (for the machine's own devices, such as the
  // spooler); nullopt when it names none.
  std::optional<std::filesystem::path> HostFile(const std::string& dos_path);

  DriveMap& drives() { return drives_; }

  // The file services behind INT 21h. Each answers 0 or the DOS error code.
  uint16_t Open(std::string_view path, uint8_t access, uint16_t& handle);
  uint16_t Create(std::string_view path, uint16_t attributes, uint16_t& handle);
  uint16_t Close(uint16_t handle);
  uint16_t Read(uint16_t handle, size_t count, std::string& bytes);
  uint16_t Write(uint16_t handle, std::string_view bytes, size_t& written);
  uint16_t Seek(uint16_t handle, uint8_t whence, int64_t offset, uint32_t& position);
  uint16_t Delete(std::string_view path);
  uint16_t Rename(std::string_view from, std::string_view to);
  uint16_t MakeDir(std::string_view path);
  uint16_t RemoveDir(std::string_view path);
  uint16_t ChangeDir(std::string_view path);
  uint16_t GetAttributes(std::string_view path, uint16_t& attributes);
  uint16_t SetAttributes(std::string_view path, uint16_t attributes);
  // Find first and next on a 43-byte find result; the search state lives in bytes 0-20.
  static constexpr size_t kFindSize = 43;
  uint16_t FindFirst(std::string_view pattern, uint16_t attributes, uint8_t* dta);
  uint16_t FindNext(uint8_t* dta);
  // The host file behind an open handle (empty for a device).
  std::filesystem::path HandleHost(uint16_t handle) const;
  // A count of the changes DOS has made to the bytes of any file: every write, every
  // shortening, every file made anew over an old one. Bytes read from a file are still the
  // file's own while the count has not moved.
  uint64_t changes() const { return changes_; }

  // Writes bytes to the console (CON, functions 02h, 06h and 09h) through the BIOS teletype,
  // scrolling in the runtime's colours; a wrap the runtime's print held back is taken up first.
  void ConsoleWrite(std::string_view bytes);

  // The runtime's channels 1 to 15.
  static constexpr int kChannels = 15;
  FileChannel& channel(int n) { return channels_[size_t(n)]; }

  // Program starts of the command interpreter. When a hook is set, it receives the host
  // program and its arguments instead of their being run (tests record starts this way), and
  // answers the exit status.
  using StartHook =
      std::function<int(const std::filesystem::path& program, const std::vector<std::string>& args)>;
  void set_start_hook(StartHook hook) { start_hook_ = std::move(hook); }
  const StartHook& start_hook() const { return start_hook_; }
  // The DOS search path of the command interpreter: the one of the program set that runs.
  std::vector<std::string> search_path;

 private:
  struct Handle;
  struct SearchDir {
    char drive;
    std::vector<std::string> dirs;
  };
  uint16_t OpenEntry(const DosPath& p, uint8_t access, bool create, uint16_t attributes,
                     uint16_t& handle);
  uint16_t Locate(std::string_view path, DosPath& p, std::filesystem::path& dir,
                  std::optional<HostEntry>& entry, bool wildcards = false);
  uint16_t FindFrom(uint8_t* dta, const std::string& after);
  void DeviceWrite(Device d, std::string_view bytes, size_t& written, uint16_t& err);
  std::string ConsoleReadLine();
  void StampWritten(Handle& h);

  Machine& m_;
  DriveMap drives_;
  std::vector<std::unique_ptr<Handle>> handles_;
  std::vector<SearchDir> search_dirs_;
  FarPtr dta_;
  std::array<FileChannel, kChannels + 1> channels_{};
  StartHook start_hook_;
  std::string con_pending_;
  uint64_t changes_ = 0;
  // The scan code still owed after functions 06h-08h returned the 00h of an extended key.
  // DOS keeps it here rather than in the type-ahead buffer, so that keys typed after the
  // extended one cannot come between its two halves.
  std::optional<uint8_t> con_scan_;
};

}  // namespace pc
