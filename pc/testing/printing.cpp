/*
 * Builds the printer configurations, INT 17h calls and long texts that tests use, and waits for a
 * print command to end.
 */
#include "pc/testing/printing.h"

#include <sys/wait.h>

#include <cerrno>
#include <utility>

#include "pc/access.h"

namespace pc::testing {

uint8_t Int17(uint8_t function, int unit, uint8_t byte) {
  InterruptRegisters r;
  r.ax = (function << 8) | byte;
  r.dx = unit;
  CallInterrupt(0x17, r, r);
  return uint8_t(r.ax >> 8);
}

MachineConfig WithSink(PrinterSink sink) {
  MachineConfig conf;
  conf.printers[0x378].sink = std::move(sink);
  return conf;
}

PrinterSink FileSink(const std::filesystem::path& p) { return {PrinterSink::Kind::File, p.string(), {}}; }

PrinterSink CommandSink(std::vector<std::string> argv) {
  return {PrinterSink::Kind::Command, "", std::move(argv)};
}

std::string ManyLines(size_t bytes) {
  std::string s;
  // The size is checked before each line, so the text ends on a whole line at or past `bytes`.
  for (int i = 0; s.size() < bytes; ++i) s += "line " + std::to_string(i) + " of a long print\r\n";
  return s;
}

void AwaitEnd(pid_t pid) {
  siginfo_t info{};
  // WNOWAIT leaves the child reapable. Only an interrupted wait is retried; other errors end it.
  while (::waitid(P_PID, id_t(pid), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
  }
}

}  // namespace pc::testing
