// Sorting a full contact file (32767 records) by last name through "Sort Data File", on a
// machine of its own on the host's clock, against `LC_ALL=C sort -s -o F` of the same records
// as text lines keyed on the same 15 bytes, followed by an fsync of F. Both must give the same
// order.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/bench.h"
#include "bench/organizer_op.h"
#include "lib/testing/tool_machine.h"
#include "organizer/addrfile.h"
#include "organizer/addrprint.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRecords = 32767;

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

}  // namespace

int main() {
  const std::string records = MakeRecords();
  std::string lines;
  for (size_t i = 0; i < records.size(); i += kvy::kAddressRecordLength)
    lines.append(records, i, kvy::kAddressRecordLength).push_back('\n');

  kvy::testing::ToolMachine pm;
  const fs::path file = pm.root() / "c" / "KELV310" / "DATA" / "BENCH.ADD";
  const fs::path text_in = pm.root() / "records.txt", text_out = pm.root() / "sorted.txt";
  Write(text_in, lines);

  // The peer's order, once it has run, in the records' own form.
  std::string peer_sorted;
  bench::OrganizerOp op;
  bench::Side ours{
      [&] { op.Run(pm.root(), kvy::SortByLastName, "BENCH.ADD   ", [](auto&) {}); },
      [&] {
        if (!op.Done()) return false;
        // The untimed first round runs before the peer's order is known; every counted round
        // is compared with it.
        const std::string sorted = pc::testing::ReadFile(file);
        return sorted.size() == records.size() && (peer_sorted.empty() || sorted == peer_sorted);
      },
      [&] { Write(file, records); },
      // The announcement and the report are each shown for their seconds: not counted.
      [&] { return op.run.waited; }};
  bench::Side peer{
      [&] {
        // The whole line is one field (no byte 01h occurs in it), keyed on characters 16 to 30.
        bench::RunPeer(
            {"sort", "-s", "-t\x01", "-k1.16,1.30", "-o" + text_out.string(), text_in.string()},
            "/dev/null");
        // Ours is on the disk when the sort returns; the peer's must be too.
        bench::SyncFile(text_out);
      },
      [&] {
        const std::string text = pc::testing::ReadFile(text_out);
        std::string order;
        for (size_t at = 0; at < text.size(); at += kvy::kAddressRecordLength + 1)
          order.append(text, at, kvy::kAddressRecordLength);
        if (peer_sorted.empty()) peer_sorted = order;
        return order.size() == records.size() && order == peer_sorted;
      }};
  const bench::Medians m = bench::Interleaved(ours, peer);
  bench::Report("Sort Data File by last name, " + std::to_string(kRecords) + " records",
                "kvyom Sort Data File", "LC_ALL=C sort -s -o F; fsync F", m, 1.0);
  return 0;
}
