// "Search For Note" of kvyom on a note file of 100,000 lines, of which 100 hold the search text
// in one case or another, against `grep -ciF` counting the same lines.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "bench/organizer_op.h"
#include "lib/testing/tool_machine.h"
#include "organizer/noteprint.h"
#include "organizer/selection.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLines = 100000;
constexpr int kEvery = 1000;  // one line in so many holds the search text

}  // namespace

int main() {
  // The words of the text never hold the search text; every kEvery-th line gets it, its case
  // changing from one to the next.
  std::vector<std::string> lines = bench::Lines(bench::WordText(kLines));
  const char* const kForms[] = {"Smithers", "SMITH", "blacksmith", "sMiTh"};
  int matches = 0;
  for (size_t i = 0; i < lines.size(); i += kEvery)
    lines[i].replace(10, 10, kForms[matches++ % 4]);
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";

  kvy::testing::ToolMachine pm;
  const fs::path file = pm.root() / "c" / "KELV310" / "DATA" / "BENCH.NTS";
  std::ofstream(file, std::ios::binary) << text;
  const std::string last_match = lines[size_t(matches - 1) * kEvery];

  bench::OrganizerOp op;
  bench::Side ours{
      [&] {
        // The search text, then a key for each match shown: a key left over or a match without
        // its key fails the check.
        op.Run(pm.root(), kvy::SearchNotes, "BENCH.NTS   ", [&](auto& s) {
          s.Type("smith\r").Type(std::string(size_t(matches), ' '));
        });
      },
      [&] {
        return op.Done() && !op.run.keys_left &&
               op.top_row.compare(0, last_match.size(), last_match) == 0;
      },
      {},
      [&] { return op.run.waited; }};
  const fs::path out = pm.root() / "grep.out";
  bench::Side peer{[&] { bench::RunPeer({"grep", "-ciF", "smith", file.string()}, out, {0, 1}); },
                   [&] { return pc::testing::ReadFile(out) == std::to_string(matches) + "\n"; }};
  const bench::Medians m = bench::Interleaved(ours, peer);
  bench::Report("Search For Note, " + std::to_string(kLines) + " lines, " +
                    std::to_string(matches) + " matches",
                "kvyom Search For Note", "grep -ciF", m, 3.0);
  std::printf("  %-28s %9.3f ms (goal: at most 3 ms)\n", "a match", m.ours * 1000 / matches);
  return 0;
}
