// "Print Addresses" of kvyom with the default page header, on contact files of 1000 to 32767
// records, into the default printer sink (a host file), on a machine of its own on the host's
// clock, against `pr -l66` paginating the same listing into a file.
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "bench/contacts.h"
#include "bench/organizer_op.h"
#include "lib/testing/tool_machine.h"
#include "organizer/addrfile.h"
#include "organizer/addrprint.h"

namespace {

namespace fs = std::filesystem;

void Measure(int records) {
  const std::string bytes = bench::ContactFile(records);
  const std::string body = bench::ContactListing(records);
  const std::string header_start = "\r\nContactfile Version 3.10\r\n";

  kvy::testing::ToolMachine pm;
  const fs::path sink = pm.root() / "printers" / "378.prn";
  std::ofstream(pm.root() / "c" / "KELV310" / "DATA" / "BENCH.ADD", std::ios::binary) << bytes;
  const fs::path listing = pm.root() / "listing.txt", paged = pm.root() / "paged.txt";

  // The sink is appended to: what one round adds is its printout.
  size_t before = 0;
  bench::OrganizerOp op;
  bench::Side ours{
      [&] { op.Run(pm.root(), kvy::PrintAddresses, "BENCH.ADD   ", [](auto& s) { s.Type("n"); }); },
      [&] {
        if (!op.Done()) return false;
        const std::string printed = bench::ReadFrom(sink, before);
        if (!fs::exists(listing)) std::ofstream(listing, std::ios::binary) << printed;
        return printed.size() > body.size() &&
               printed.compare(0, header_start.size(), header_start) == 0 &&
               printed.compare(printed.size() - body.size(), body.size(), body) == 0;
      },
      [&] { before = bench::SizeOf(sink); },
      [&] { return op.run.waited; }};
  const std::string last_name = "NAME:     " + kvy::NameLine(bench::ContactRecord(records - 1)) + "\r\n";
  const bench::Side peer = bench::PrPeer(listing, paged, last_name);
  bench::Report("Print Addresses, " + std::to_string(records) + " records, " +
                    std::to_string(body.size()) + " bytes of records",
                "kvyom Print Addresses", "pr -l66", bench::Interleaved(ours, peer), 1.0);
}

}  // namespace

int main() {
  for (int records : {1000, 4000, 32767}) Measure(records);
  return 0;
}
