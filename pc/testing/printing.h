// What the printer's tests share: INT 17h as the suite raises it, machines whose LPT1 has a
// given sink, long prints and the wait for a print command to end.
#pragma once
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/config.h"

namespace pc::testing {

// INT 17h; AH on return.
uint8_t Int17(uint8_t function, int unit, uint8_t byte = 0);

// A machine whose printer at 378h has this sink.
MachineConfig WithSink(PrinterSink sink);
PrinterSink FileSink(const std::filesystem::path& p);
PrinterSink CommandSink(std::vector<std::string> argv);

// Lines of text, more than the printer and the host hold between them.
std::string ManyLines(size_t bytes);

// Until the command has gone (it is not reaped, so the machine still sees how it ended).
void AwaitEnd(pid_t pid);

}  // namespace pc::testing
