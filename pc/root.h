// The machine directory (KVY_ROOT) and what a program needs before it starts.
#pragma once
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

#include "pc/config.h"
#include "pc/entry.h"

namespace pc {

// KVY_ROOT, or $XDG_DATA_HOME/kelvary (when it is absolute), or ~/.local/share/kelvary (the home folder from the
// password database when HOME is not set). Throws ConfigError when there is no home folder.
std::filesystem::path MachineRootFromEnvironment();
// The folder of the running program, where the other programs of its set are beside it;
// empty when the host does not say.
std::filesystem::path ProgramDirectory();
// Creates a fresh machine directory with `installation` on drive C when it does not exist yet,
// or is an empty folder; the entries name the programs in `programs`. On one that exists, the
// installation goes onto drive C when its folder is not there yet (a program that carries none,
// such as park, made the machine). Throws ConfigError when it cannot.
void PrepareRoot(const std::filesystem::path& root, const Installation& installation,
                 const std::filesystem::path& programs = ProgramDirectory());
// Drive C of a fresh machine made where machine.conf puts it: the folder and the installation.
void MakeDriveC(const std::filesystem::path& dir, const Installation& installation);
// With the machine taken: the entries of the set's programs name those in `programs` where
// they are there, so that the programs of whichever copy of the set the user started find one
// another. Only an entry that names another program is written again.
void PointEntriesHere(const std::filesystem::path& root, const Installation& installation,
                      const std::filesystem::path& programs = ProgramDirectory());

// One machine runs one program at a time: the program holds an advisory lock on the machine
// directory, which the kernel lets go of when the process ends however it ends. While it runs
// another program on the terminal (the DOS shell, a started command) it keeps the machine and
// lends it: a program of the suite started inside that one takes the machine over until it
// ends; one started anywhere else is refused all the same.
class MachineLock {
 public:
  // Takes the machine for this process, the one a replacing start handed over, or the one
  // lent to the program that started this one. Throws MachineBusy when another program has it,
  // told as one of `product`, the program set's name.
  static std::unique_ptr<MachineLock> Take(const std::filesystem::path& root,
                                           const std::string& product = "");
  ~MachineLock();
  MachineLock(const MachineLock&) = delete;
  MachineLock& operator=(const MachineLock&) = delete;

  // Just before another program runs in this one's place on the terminal: what the lend
  // variable must hold in that program's environment, empty when no lend could be made (a
  // program of the suite started in it is then refused).
  std::string Lend();
  // In the child just before its exec (async-signal-safe): the lend goes with it.
  void PassLendOn() const;
  // When the terminal is back: nothing can find the lend any more. False when a program it
  // was lent to still has the machine (one left running in the background), or one that took
  // the machine over from such a program, which has gone meanwhile.
  bool EndLend();
  // Just before a replacing start: the lock goes on to the program that follows.
  void HandOver();

  const std::filesystem::path& root() const { return root_; }
  const std::string& product() const { return product_; }
  // True for a machine taken over from the program that started this one.
  bool borrowed() const { return lender_ != 0; }

  // What a second program on the same machine is told.
  static std::string BusyMessage(const std::filesystem::path& root, const std::string& product = "");
  // The environment variable a replacing start names the lock's descriptor in.
  static constexpr const char* kHandOverVariable = "KVY_MACHINE_LOCK";
  // The environment variable that names a lend to the program started on the terminal.
  static constexpr const char* kLendVariable = "KVY_MACHINE_LEND";

 private:
  MachineLock(std::filesystem::path root, std::string product, int fd, long lender)
      : root_(std::move(root)), product_(std::move(product)), fd_(fd), lender_(lender) {}
  void CloseLend();
  void CloseKey();
  std::filesystem::path root_;
  std::string product_;
  int fd_ = -1;        // the machine directory, or the lend file of the program it came from
  long lender_ = 0;    // that program's process number; 0 when this one holds the machine
  int lend_fd_ = -1;   // this program's own lend, while it runs another on the terminal
  int key_fd_ = -1;    // the open of the lend's key its children inherit, holding the key
  std::filesystem::path lend_path_;  // empty once nothing can find the lend any more
};

struct MachineBusy : std::runtime_error {
  using std::runtime_error::runtime_error;
};

}  // namespace pc
