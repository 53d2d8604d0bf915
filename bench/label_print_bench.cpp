// Print Label(s) of a large label file, through the label manager's own code on the virtual PC
// into the default file sink, against `pr -l66` of the same text into a file.
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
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
  pc::testing::RunResult result;
  bench::Side ours{
      [&] { result = tm.t().Run([] { kvy::PrintLabelFiles(); }); },
      [&] {
        return result.how == pc::testing::RunResult::How::Returned &&
               bench::ReadFrom(sink, before) == text;
      },
      [&] {
        before = bench::SizeOf(sink);
        // Mark the one file, one copy; the long wait lets the virtual clock run through the
        // pause and every poll of the print loop. What the last round left of it goes first.
        tm.script().events().clear();
        tm.script().Type(" \r").Type("1\r").Wait(1e7);
      }};
  const std::filesystem::path out = tm.root() / "pr.out";
  const std::string last = "Customer number " + std::to_string(kLabels - 1) + "\r\n";
  const bench::Side peer = bench::PrPeer(file, out, last);
  bench::Report("Print Label(s), " + std::to_string(kLabels) + " labels, " +
                    std::to_string(text.size()) + " bytes",
                "kvylm Print Label(s)", "pr -l66", bench::Interleaved(ours, peer), 1.0);
  return 0;
}
