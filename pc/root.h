// The machine directory (KVY_ROOT) and what a program needs before it starts.
#pragma once
#include <filesystem>

#include "pc/config.h"

namespace pc {

// KVY_ROOT, or $XDG_DATA_HOME/kelvary, or ~/.local/share/kelvary.
std::filesystem::path MachineRootFromEnvironment();
// Creates a fresh machine directory with a working installation when it does not exist yet.
// Throws ConfigError when it cannot.
void PrepareRoot(const std::filesystem::path& root);

}  // namespace pc
