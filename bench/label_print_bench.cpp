// Print Label(s) of a large label file, through the label manager's own code on the virtual PC
// into the default file sink, against `pr -l66` of the same text into a file.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "labels/labelfiles.h"
#include "lib/test_machine.h"
#include "pc/testing/harness.h"

namespace {

constexpr int kLabels = 20000;

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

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
  // Mark the one file, one copy; the long wait lets the virtual clock run through the pause
  // and every poll of the print loop.
  tm.script().Type(" \r").Type("1\r").Wait(1e7);

  const auto start = std::chrono::steady_clock::now();
  const pc::testing::RunResult r = tm.t().Run([] { kvy::PrintLabelFiles(); });
  const double ours = Seconds(std::chrono::steady_clock::now() - start);
  if (r.how != pc::testing::RunResult::How::Returned || tm.Printed() != text) {
    std::fprintf(stderr, "the print run did not finish as it should (%s)\n", r.message.c_str());
    return 1;
  }

  const std::filesystem::path out = tm.root() / "pr.out";
  const std::string command = "pr -l66 '" + file.string() + "' > '" + out.string() + "'";
  const auto peer_start = std::chrono::steady_clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "pr failed\n");
    return 1;
  }
  const double peer = Seconds(std::chrono::steady_clock::now() - peer_start);

  std::printf("label file: %d labels, %zu lines, %zu bytes\n", kLabels, size_t(kLabels) * 6,
              text.size());
  std::printf("kvylm Print Label(s): %.3f s\n", ours);
  std::printf("pr -l66:              %.3f s\n", peer);
  std::printf("ratio kvylm / pr:     %.1f\n", peer > 0 ? ours / peer : 0.0);
  return 0;
}
