// Print File of a 100,000-line text file: kvypr's own printing on the virtual PC, on the host's
// clock and into the default file sink, against `pr -l66` of the same file into a file.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "lib/installation.h"
#include "pc/machine.h"
#include "pc/root.h"
#include "pc/testing/harness.h"
#include "printer/miscops2.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;
constexpr int kRuns = 5;

// The user answers the two questions; once the script is used up the front end waits for keys
// as the terminal does, so that a program taken for an idle one is slowed as it would be there.
class WaitingFrontEnd : public pc::testing::HeadlessFrontEnd {
 public:
  static constexpr int64_t kWaitMicros = 40000;
  void Wait(pc::Machine& m) override {
    if (script().empty()) {
      usleep(useconds_t(kWaitMicros));
      return;
    }
    HeadlessFrontEnd::Wait(m);
  }
};

// Lines of 40 to 78 characters of words, as a text file of the time has them.
void MakeText(const fs::path& file) {
  static const char* const kWords[] = {"printer", "the",  "a",      "form",    "page",
                                       "line",    "of",   "Kelvary", "feed",    "header",
                                       "ribbon",  "pica", "draft",  "quality", "paper"};
  std::ofstream out(file, std::ios::binary);
  uint32_t seed = 12345;
  std::string line;
  for (int i = 0; i < kLines; ++i) {
    seed = seed * 1103515245 + 12345;
    size_t target = 40 + (seed >> 16) % 39;
    line.clear();
    while (line.size() < target) {
      seed = seed * 1103515245 + 12345;
      if (!line.empty()) line += ' ';
      line += kWords[(seed >> 16) % (sizeof kWords / sizeof *kWords)];
    }
    line.resize(target);
    out << line << "\r\n";
  }
}

double Seconds(std::chrono::steady_clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

}  // namespace

int main() {
  pc::testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  const fs::path text = root / "c" / "BIG.TXT";
  MakeText(text);
  const fs::path sink = root / "printers" / "378.prn";

  // The best of a few runs each: the machine is shared, and a run that was held up says
  // nothing about either program.
  double ours = 1e9, theirs = 1e9;
  for (int run = 0; run < kRuns; ++run) {
    fs::remove(sink);
    WaitingFrontEnd fe;
    auto machine = std::make_unique<pc::Machine>(pc::MachineConfig{}, root,
                                                 std::make_unique<pc::HostClock>());
    machine->set_frontend(&fe);
    pc::MachineScope scope(*machine);
    fe.script().Type("BIG.TXT\r").Type("N");
    auto start = std::chrono::steady_clock::now();
    kvy::PrintTextFile();
    machine.reset();  // the sink has every byte once the program is gone
    ours = std::min(ours, Seconds(std::chrono::steady_clock::now() - start));
  }

  const fs::path pr_out = dir.path() / "pr.out";
  const std::string cmd = "pr -l66 '" + text.string() + "' > '" + pr_out.string() + "'";
  for (int run = 0; run < kRuns; ++run) {
    auto start = std::chrono::steady_clock::now();
    if (std::system(cmd.c_str()) != 0) {
      std::fprintf(stderr, "pr failed\n");
      return 1;
    }
    theirs = std::min(theirs, Seconds(std::chrono::steady_clock::now() - start));
  }

  std::printf("Print File, %d lines, %.1f MB, best of %d: kvypr %.3f s (%ju bytes printed), "
              "pr -l66 %.3f s\n",
              kLines, double(fs::file_size(text)) / 1e6, kRuns, ours,
              uintmax_t(fs::file_size(sink)), theirs);
  std::printf("ratio %.2f (goal: at most 1.0)\n", ours / theirs);
  return 0;
}
