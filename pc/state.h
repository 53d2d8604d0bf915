// Machine state that outlives a program, written through to KVY_ROOT/state/. Removing the
// folder restarts the machine.
#pragma once
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pc {

// Removes the files of dir named prefix + a process number whose process has ended: what a
// program stopped between writing a copy aside and renaming it left behind. A live process's
// copy is left alone, so a program never takes away what another is writing.
void RemoveLeftoverCopies(const std::filesystem::path& dir, const std::string& prefix);

class StateStore {
 public:
  StateStore() = default;  // no directory: nothing persists (unit tests)
  // Copies that a stopped program left aside in the folder are cleared away.
  explicit StateStore(std::filesystem::path dir);

  bool persistent() const { return !dir_.empty(); }
  const std::filesystem::path& dir() const { return dir_; }

  std::optional<std::string> Read(const std::string& name) const;
  // Replaces the item whole: written aside and renamed, so a crash never leaves it half-written.
  // Answers the host's reason when it could not be written, empty when it was.
  std::string TryWrite(const std::string& name, const std::string& bytes) const;
  // The same for state nobody can refuse on the spot: a failure is kept for the report after
  // the program ends, and forgotten when a later write of the item succeeds.
  bool Write(const std::string& name, const std::string& bytes);
  void Remove(const std::string& name) const;

  // Copies of files being replaced whole, recorded before each is made and forgotten once it
  // has taken the file's place or gone, so that a copy a stopped program left is found again
  // wherever it was made.
  void NoteCopy(const std::filesystem::path& copy) const;
  void ForgetCopy(const std::filesystem::path& copy) const;
  // At a program's start: removes the recorded copies of programs that have ended, those that
  // lie on one of the machine's drives (`drive_roots`, canonical). A live program's copy stays.
  void ClearLeftoverCopies(const std::vector<std::filesystem::path>& drive_roots) const;

  // What could not be saved, by file: the reason.
  const std::map<std::filesystem::path, std::string>& failures() const { return failures_; }
  // One line per file, as the terminal shows it once the program has ended.
  std::string FailureReport() const;

 private:
  std::filesystem::path dir_;
  std::map<std::filesystem::path, std::string> failures_;
};

// A number of a state record: decimal (or hex) digits with an optional minus sign, within
// [lo, hi]. Anything else, a damaged or hostile record, is nullopt.
std::optional<int64_t> StateNumber(std::string_view text, int64_t lo, int64_t hi, int base = 10);

}  // namespace pc
