#include "lib/newname.h"

#include <cctype>

#include "pc/dosnames.h"

namespace kvy {

namespace {

// COM and LPT followed by one digit are devices to DOS, whether or not the machine has the port.
bool PortDeviceName(const std::string& base) {
  std::string upper = pc::UpperAscii(base);
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         std::isdigit(static_cast<unsigned char>(upper[3]));
}

}  // namespace

bool PlainFileName(const std::string& typed, const std::string& extension) {
  if (typed.empty()) return false;
  if (typed.find_first_of(":\\/*?") != std::string::npos) return false;
  if (typed.find("..") != std::string::npos) return false;
  std::string whole = typed + extension;
  if (!pc::ValidDosName(whole)) return false;
  if (pc::DeviceOf(whole) != pc::Device::None) return false;
  return !PortDeviceName(whole.substr(0, whole.find('.')));
}

}  // namespace kvy
