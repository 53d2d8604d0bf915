// Print Label(s) of a large label file, through the label manager's own code on a machine of its
// own on the host's clock into the default file sink, against `pr -l66` of the same text into a
// file.
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "bench/host_machine.h"
#include "labels/labelfiles.h"
#include "lib/testing/tool_machine.h"
#include "pc/testing/harness.h"

namespace {

constexpr int kLabels = 20000;

std::string LabelText() {
  std::string text;
  for (int i = 0; i < kLabels; ++i) {
    text += "Customer number " + std::to_string(i) + "\r\n";
    text += "1234 Long Street Name Avenue\r\n";
    text += "Springfield, XY 12345\r\n\r\n\xFF\r\n \r\n";
  }
  return text;
}

}  // namespace

int main() {
  const std::string text = LabelText();
  kvy::testing::ToolMachine tm;
  const std::filesystem::path file = tm.root() / "c" / "KELV310" / "DATA" / "BIG.LAB";
  std::ofstream(file, std::ios::binary) << text;

  const std::filesystem::path sink = tm.root() / "printers" / "378.prn";
  size_t before = 0;
  bench::HostRun run;
  bench::Side ours{
      [&] {
        // Mark the one file, one copy.
        run = bench::RunOnHost(tm.root(), [](auto& s) { s.Type(" \r").Type("1\r"); },
                               [] { kvy::PrintLabelFiles(); });
      },
      [&] { return run.returned && !run.keys_left && bench::ReadFrom(sink, before) == text; },
      [&] { before = bench::SizeOf(sink); },
      // The notices shown for a second each: not counted.
      [&] { return run.waited; }};
  const std::filesystem::path out = tm.root() / "pr.out";
  const std::string last = "Customer number " + std::to_string(kLabels - 1) + "\r\n";
  const bench::Side peer = bench::PrPeer(file, out, last);
  bench::Report("Print Label(s), " + std::to_string(kLabels) + " labels, " +
                    std::to_string(text.size()) + " bytes",
                "kvylm Print Label(s)", "pr -l66", bench::Interleaved(ours, peer), 1.0);
  return 0;
}
