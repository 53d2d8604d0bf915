// The file picker on a data directory of 255 files, the most it lists: the directory read into
// a table and the picker drawn until Enter, on a machine of its own on the host's clock that has
// not listed it before, against `ls -l` of the same host directory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/host_machine.h"
#include "lib/kwutil5/files.h"
#include "lib/kwutil5/picklist.h"
#include "lib/testing/tool_machine.h"

namespace {

namespace fs = std::filesystem;

constexpr int kFiles = 255;

}  // namespace

int main() {
  kvy::testing::ToolMachine pm;
  const fs::path data = pm.root() / "c" / "KELV310" / "DATA";
  std::vector<std::string> names;
  for (int i = 1; i <= kFiles; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.ADD", i);
    names.push_back(name);
    std::ofstream(data / name, std::ios::binary) << std::string(size_t(i) * 102, ' ');
  }

  std::unique_ptr<kvy::DirectoryTable> table;
  int count = 0, choice = 0;
  std::string marks;
  bench::HostRun run;
  bench::Side ours{
      [&] {
        // The first file marked, then Enter.
        run = bench::RunOnHost(pm.root(), [](auto& s) { s.Type(" \r"); }, [&] {
          std::string pattern = "C:\\KELV310\\DATA\\*.*";
          kvy::ReadDirectory(pattern, *table, "RHSAN", count);
          kvy::FilePicker(2, 10, 14, 14, 1, 2, 3, 19, *table, choice, marks);
        });
      },
      [&] {
        if (!run.returned || count != kFiles || marks != "1" + std::string(kFiles - 1, '0'))
          return false;
        for (int i = 1; i <= kFiles; ++i)
          if (pc::testing::RightTrim((*table)(i, kvy::kDirName)) != names[size_t(i - 1)])
            return false;
        return true;
      },
      [&] {
        table = std::make_unique<kvy::DirectoryTable>(255);
        count = choice = 0;
        marks = "Y";
      }};
  const fs::path out = pm.root() / "ls.out";
  bench::Side peer{[&] { bench::RunPeer({"ls", "-l", data.string()}, out); },
                   [&] {
                     const std::vector<std::string> lines = bench::Lines(pc::testing::ReadFile(out));
                     if (lines.size() != size_t(kFiles) + 1) return false;
                     for (int i = 1; i <= kFiles; ++i) {
                       const std::string& line = lines[size_t(i)];
                       const std::string& name = names[size_t(i - 1)];
                       if (line.size() < name.size() ||
                           line.compare(line.size() - name.size(), name.size(), name) != 0)
                         return false;
                     }
                     return true;
                   }};
  const bench::Medians m = bench::Interleaved(ours, peer);
  bench::Report("File picker, " + std::to_string(kFiles) + " files", "ReadDirectory + FilePicker",
                "ls -l", m, 1.5);
  return 0;
}
