// "Print Addresses" of a large contact file into the default printer sink (a host file) on the
// virtual PC, against `pr -l66` paginating a text of the same size into a file. Prints both
// times (the median of several rounds) and their ratio; there is no goal yet, this measures.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/test_machine.h"
#include "organizer/addrfile.h"
#include "organizer/addrprint.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 4000;
constexpr int kRounds = 5;

std::string MakeRecords() {
  std::string bytes;
  for (int i = 0; i < kRecords; ++i) {
    std::string n = std::to_string(i);
    kvy::AddressRecord r;
    r.FirstName = kvy::FitField("First" + n, 15);
    r.LastName = kvy::FitField("Last" + n, 15);
    r.Street = kvy::FitField(n + " Long Street Name", 30);
    r.City = kvy::FitField("City" + n, 16);
    r.State = "ST";
    r.ZipCode = kvy::FitField(n, 10);
    r.Phone = kvy::FitField("(555) 555-" + n, 14);
    bytes += kvy::RecordBytes(r);
  }
  return bytes;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

double TimePr(const fs::path& in, const fs::path& out) {
  std::string prog = "pr", l = "-l66", file = in.string();
  char* argv[] = {prog.data(), l.data(), file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "pr", &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start pr\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "pr failed\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main() {
  const std::string records = MakeRecords();
  kvy::testing::ToolMachine pm;
  const fs::path data = pm.root() / "c" / "KELV310" / "DATA";
  const fs::path sink = pm.root() / "printers" / "378.prn";
  std::ofstream(data / "BENCH.ADD", std::ios::binary) << records;

  std::vector<double> ours, peer;
  size_t printed = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The sink is appended to and stays open: what one round adds is its printout.
    size_t before = fs::exists(sink) ? size_t(fs::file_size(sink)) : 0;
    kvy::FileList list(256);
    list[1] = "BENCH.ADD   ";
    int count = 1;
    kvy::OrganizerOutcome outcome{};
    pm.script().Type("n");
    auto start = Clock::now();
    auto result = pm.t().Run([&] { outcome = kvy::PrintAddresses(list, count); });
    ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (result.how != pc::testing::RunResult::How::Returned ||
        outcome != kvy::OrganizerOutcome::Done) {
      std::fprintf(stderr, "printing did not finish: %s\n", result.message.c_str());
      return 1;
    }
    printed = size_t(fs::file_size(sink)) - before;
  }
  // The peer's text: as many bytes as the listing, in lines of the listing's length.
  const fs::path text = pm.root() / "listing.txt", paged = pm.root() / "paged.txt";
  {
    std::ofstream out(text, std::ios::binary);
    std::string line = std::string(40, 'x') + "\n";
    for (size_t done = 0; done < printed; done += line.size()) out << line;
  }
  for (int round = 0; round < kRounds; ++round) peer.push_back(TimePr(text, paged));

  double a = Median(ours), b = Median(peer);
  std::printf("contact printing, %d records, %zu bytes to the printer (median of %d rounds)\n",
              kRecords, printed, kRounds);
  std::printf("  kvyom Print Addresses:  %8.2f ms\n", a * 1000);
  std::printf("  pr -l66:                %8.2f ms\n", b * 1000);
  std::printf("  ratio:                  %8.2f\n", a / b);
  return 0;
}
