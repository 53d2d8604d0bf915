// Placeholder until the printer devices land.
#include "pc/errors.h"
#include "pc/lprint.h"

namespace pc {

void LPrint(std::string_view, bool) { Fail(ErrorCode::DeviceTimeout); }

}  // namespace pc
