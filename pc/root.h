// The machine directory (KVY_ROOT) and what a program needs before it starts.
#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "pc/config.h"
#include "pc/entry.h"

namespace pc {

// KVY_ROOT, or $XDG_DATA_HOME/kelvary, or ~/.local/share/kelvary.
std::filesystem::path MachineRootFromEnvironment();
// Creates a fresh machine directory with `installation` on drive C when it does not exist yet.
// On one that exists, the installation goes onto drive C when its folder is not there yet (a
// program that carries none, such as park, made the machine), and otherwise its entries that
// name programs gone are pointed at the ones here. Throws ConfigError when it cannot.
void PrepareRoot(const std::filesystem::path& root, const Installation& installation);
// Drive C of a fresh machine made where machine.conf puts it: the folder and the installation.
void MakeDriveC(const std::filesystem::path& dir, const Installation& installation);

// One machine runs one program at a time: the program holds an advisory lock on the machine
// directory, which the kernel lets go of when the process ends however it ends.
class MachineLock {
 public:
  // Takes the machine for this process, or the one a replacing start handed over. Throws
  // MachineBusy when another program has it.
  static std::unique_ptr<MachineLock> Take(const std::filesystem::path& root);
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

  // Lets go while another program runs in this one's place on the terminal.
  void Release();
  // Takes the machine back; false when another program has taken it meanwhile.
  bool Retake();
  // Just before a replacing start: the lock goes on to the program that follows.
  void HandOver();

  const std::filesystem::path& root() const { return root_; }
  bool held() const { return held_; }

  // What a second program on the same machine is told.
  static std::string BusyMessage(const std::filesystem::path& root);
  // The environment variable a replacing start names the lock's descriptor in.
  static constexpr const char* kHandOverVariable = "KVY_MACHINE_LOCK";

 private:
  MachineLock(std::filesystem::path root, int fd) : root_(std::move(root)), fd_(fd) {}
  std::filesystem::path root_;
  int fd_ = -1;
  bool held_ = true;
};

struct MachineBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace pc
