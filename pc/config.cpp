#include "pc/config.h"

namespace pc {

MachineConfig ParseMachineConfig(const std::string&, const std::string&) { return {}; }
MachineConfig LoadMachineConfig(const std::filesystem::path&) { return {}; }

}  // namespace pc
