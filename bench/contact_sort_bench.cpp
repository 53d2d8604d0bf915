// Sorting a full contact file (32767 records) by last name through "Sort Data File" on the
// virtual PC, against `LC_ALL=C sort -s` of the same records as text lines keyed on the same 15
// bytes. Prints both times (the median of several rounds), their ratio and whether both gave
// the same order.
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/test_machine.h"
#include "organizer/addrfile.h"
#include "organizer/addrprint.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRecords = 32767;
constexpr int kRounds = 5;

std::string Field(std::mt19937& rng, const char* alphabet, int min, int max, int width) {
  std::string s;
  int n = std::uniform_int_distribution<int>(min, max)(rng);
  size_t k = std::char_traits<char>::length(alphabet);
  for (int i = 0; i < n; ++i)
    s.push_back(alphabet[std::uniform_int_distribution<size_t>(0, k - 1)(rng)]);
  return kvy::FitField(s, width);
}

// Records as people type them: names with a capital first, a few hundred distinct last names so
// that equal keys are common, as they are in a real address book.
std::string MakeRecords() {
  std::mt19937 rng(1991);
  const char* lower = "abcdefghijklmnopqrstuvwxyz";
  std::vector<std::string> surnames;
  for (int i = 0; i < 700; ++i)
    surnames.push_back(Field(rng, "ABCDEFGHIJKLMNOPRSTVWZ", 1, 1, 1) +
                       Field(rng, lower, 3, 11, 14));
  std::string bytes;
  bytes.reserve(size_t(kRecords) * kvy::kAddressRecordLength);
  for (int i = 0; i < kRecords; ++i) {
    kvy::AddressRecord r;
    r.FirstName = Field(rng, "ABCDEFGHIJKLMNOPRSTVW", 1, 1, 1) + Field(rng, lower, 2, 9, 14);
    r.LastName = surnames[std::uniform_int_distribution<size_t>(0, surnames.size() - 1)(rng)];
    r.Street = kvy::FitField(
        std::to_string(i % 9000 + 1) + " " + Field(rng, lower, 4, 12, 20) + " Street", 30);
    r.City = Field(rng, "ABCDEFGHIJKLMNOPRSTVW", 1, 1, 1) + Field(rng, lower, 3, 12, 15);
    r.State = Field(rng, "ABCDEFGHIJKLMNOPRSTVW", 2, 2, 2);
    r.ZipCode = Field(rng, "0123456789", 5, 5, 10);
    r.Phone = kvy::FitField(
        "(" + Field(rng, "0123456789", 3, 3, 3) + ") 555-" + Field(rng, "0123456789", 4, 4, 4), 14);
    bytes += kvy::RecordBytes(r);
  }
  return bytes;
}

void Write(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The peer: the records as lines, the whole line one field (no byte 01h occurs in them), keyed
// on characters 16 to 30, stable.
double TimePeerSort(const fs::path& in, const fs::path& out) {
  std::string k = "-k1.16,1.30", t = "-t\x01", o = "-o" + out.string(), s = "-s",
              file = in.string();
  std::string prog = "sort";
  char* argv[] = {prog.data(), s.data(), t.data(), k.data(), o.data(), file.data(), nullptr};
  std::vector<std::string> env_text = {"LC_ALL=C"};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("LC_", 0) != 0 && std::string(*e).rfind("LANG", 0) != 0)
      env_text.push_back(*e);
  std::vector<char*> env;
  for (auto& e : env_text) env.push_back(e.data());
  env.push_back(nullptr);
  auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, "sort", nullptr, nullptr, argv, env.data()) != 0) {
    std::fprintf(stderr, "cannot start sort\n");
    std::exit(1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "sort failed\n");
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main() {
  const std::string records = MakeRecords();
  std::string lines;
  for (size_t i = 0; i < records.size(); i += kvy::kAddressRecordLength)
    lines.append(records, i, kvy::kAddressRecordLength).push_back('\n');

  kvy::testing::ToolMachine pm;
  const fs::path data = pm.root() / "c" / "KELV310" / "DATA";
  const fs::path text_in = pm.root() / "records.txt", text_out = pm.root() / "sorted.txt";
  Write(text_in, lines);

  std::vector<double> ours, peer;
  std::string sorted;
  for (int round = 0; round < kRounds; ++round) {
    Write(data / "BENCH.ADD", records);
    kvy::FileList list(256);
    list[1] = "BENCH.ADD   ";
    int count = 1;
    kvy::OrganizerOutcome outcome{};
    // The announcement and the report each pause; on the virtual clock that costs nothing.
    pm.script().Wait(5);
    auto start = Clock::now();
    auto result = pm.t().Run([&] { outcome = kvy::SortByLastName(list, count); });
    ours.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    if (result.how != pc::testing::RunResult::How::Returned ||
        outcome != kvy::OrganizerOutcome::Done) {
      std::fprintf(stderr, "the sort did not finish: %s\n", result.message.c_str());
      return 1;
    }
    sorted = Read(data / "BENCH.ADD");
    peer.push_back(TimePeerSort(text_in, text_out));
  }

  const std::string text = Read(text_out);
  std::string peer_sorted;
  for (size_t at = 0; at < text.size(); at += kvy::kAddressRecordLength + 1)
    peer_sorted.append(text, at, kvy::kAddressRecordLength);
  double a = Median(ours), b = Median(peer);
  std::printf("contact sort, %d records by last name (median of %d rounds)\n", kRecords, kRounds);
  std::printf("  kvyom Sort Data File:   %8.2f ms\n", a * 1000);
  std::printf("  LC_ALL=C sort -s:       %8.2f ms\n", b * 1000);
  std::printf("  ratio:                  %8.2f (goal: at most 1.0)\n", a / b);
  std::printf("  same order:             %s\n", sorted == peer_sorted ? "yes" : "NO");
  return sorted == peer_sorted ? 0 : 1;
}
