// DOS: INT 21h, the drive mapping, the runtime's file channels and program starts.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "pc/types.h"

namespace pc {

class Machine;

class Dos {
 public:
  explicit Dos(Machine& m);
  ~Dos();
  void Interrupt21(Regs& r);

  // The host file an existing DOS file names (for the machine's own devices, such as the
  // spooler); nullopt when it names none.
  std::optional<std::filesystem::path> HostFile(const std::string& dos_path);

 private:
  Machine& m_;
};

}  // namespace pc
