// Machine state that outlives a program, written through to KVY_ROOT/state/. Removing the
// folder restarts the machine.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

namespace pc {

class StateStore {
 public:
  StateStore() = default;  // no directory: nothing persists (unit tests)
  explicit StateStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

  bool persistent() const { return !dir_.empty(); }
  const std::filesystem::path& dir() const { return dir_; }

  std::optional<std::string> Read(const std::string& name) const;
  // Replaces the item whole: written to a temporary file and renamed, so a crash never
  // leaves it half-written.
  void Write(const std::string& name, const std::string& bytes) const;
  void Remove(const std::string& name) const;

 private:
  std::filesystem::path dir_;
};

}  // namespace pc
