// Print File of a 100,000-line text file: kvypr's own printing on a machine of its own on the
// host's clock, into the default file sink, against `pr -l66` of the same file into a file.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "bench/bench.h"
#include "lib/installation.h"
#include "pc/machine.h"
#include "pc/root.h"
#include "pc/testing/harness.h"
#include "printer/miscops2.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLines = 100000;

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

// The printout's text lines: without the empty lines, the page footers ("*n*" after 37
// blanks) and the form feeds that the pages add.
std::vector<std::string> PrintedTextLines(const std::string& printout) {
  std::vector<std::string> lines;
  for (auto& l : bench::Lines(printout))
    if (!l.empty() && l != "\f" && l.compare(0, 38, std::string(37, ' ') + "*") != 0)
      lines.push_back(l);
  return lines;
}

}  // namespace

int main() {
  pc::testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  const fs::path text = root / "c" / "BIG.TXT";
  const std::string bytes = bench::WordText(kLines);
  std::ofstream(text, std::ios::binary) << bytes;
  const std::vector<std::string> lines = bench::Lines(bytes);
  const fs::path sink = root / "printers" / "378.prn";
  size_t printed = 0;

  bench::Side ours{
      [&] {
        WaitingFrontEnd fe;
        auto machine = std::make_unique<pc::Machine>(pc::MachineConfig{}, root,
                                                     std::make_unique<pc::HostClock>());
        machine->set_frontend(&fe);
        pc::MachineScope scope(*machine);
        fe.script().Type("BIG.TXT\r").Type("N");
        kvy::PrintTextFile();
        machine.reset();  // the sink has every byte once the program is gone
      },
      [&] {
        const std::string out = pc::testing::ReadFile(sink);
        printed = out.size();
        return PrintedTextLines(out) == lines;
      },
      [&] { fs::remove(sink); }};
  const fs::path pr_out = dir.path() / "pr.out";
  const bench::Side peer = bench::PrPeer(text, pr_out, lines.back());
  const bench::Medians m = bench::Interleaved(ours, peer);
  bench::Report("Print File, " + std::to_string(kLines) + " lines, " +
                    std::to_string(bytes.size()) + " bytes, " + std::to_string(printed) +
                    " bytes printed",
                "kvypr Print File", "pr -l66", m, 1.0);
  return 0;
}
