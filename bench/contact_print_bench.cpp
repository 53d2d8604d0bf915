// "Print Addresses" of kvyom with the default page header, on contact files of 1000 to 32767
// records, into the default printer sink (a host file) on the virtual PC, against `pr -l66`
// paginating the same listing into a file.
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench.h"
#include "bench/organizer_op.h"
#include "lib/testing/tool_machine.h"
#include "organizer/addrfile.h"
#include "organizer/addrprint.h"

namespace {

namespace fs = std::filesystem;

kvy::AddressRecord Record(int i) {
  std::string n = std::to_string(i);
  kvy::AddressRecord r;
  r.FirstName = kvy::FitField("First" + n, 15);
  r.LastName = kvy::FitField("Last" + n, 15);
  r.Street = kvy::FitField(n + " Long Street Name", 30);
  r.City = kvy::FitField("City" + n, 16);
  r.State = "ST";
  r.ZipCode = kvy::FitField(n, 10);
  r.Phone = kvy::FitField("(555) 555-" + n, 14);
  return r;
}

// The listing after its page header, made here from the records themselves.
std::string ExpectedBody(int records) {
  std::string body;
  auto line = [&](const std::string& s) { body += s + "\r\n"; };
  for (int i = 1; i <= records; ++i) {
    const kvy::AddressRecord r = Record(i - 1);
    line("NAME:     " + kvy::NameLine(r));
    line("ADDRESS:  " + r.Street);
    line(std::string(10, ' ') + kvy::CityLine(r));
    line("");
    line("PHONE #:  " + r.Phone);
    line("");
    line("");
    if (i % 8 == 0 || i == records) line("\f");
  }
  return body;
}

void Measure(int records) {
  std::string bytes;
  for (int i = 0; i < records; ++i) bytes += kvy::RecordBytes(Record(i));
  const std::string body = ExpectedBody(records);
  const std::string header_start = "\r\nContactfile Version 3.10\r\n";

  kvy::testing::ToolMachine pm;
  const fs::path sink = pm.root() / "printers" / "378.prn";
  std::ofstream(pm.root() / "c" / "KELV310" / "DATA" / "BENCH.ADD", std::ios::binary) << bytes;
  const fs::path listing = pm.root() / "listing.txt", paged = pm.root() / "paged.txt";

  // The sink is appended to: what one round adds is its printout.
  size_t before = 0;
  bench::OrganizerOp op;
  bench::Side ours{
      [&] { op.Run(pm, kvy::PrintAddresses, "BENCH.ADD   "); },
      [&] {
        if (!op.Done()) return false;
        const std::string printed = bench::ReadFrom(sink, before);
        if (!fs::exists(listing)) std::ofstream(listing, std::ios::binary) << printed;
        return printed.size() > body.size() &&
               printed.compare(0, header_start.size(), header_start) == 0 &&
               printed.compare(printed.size() - body.size(), body.size(), body) == 0;
      },
      [&] {
        before = bench::SizeOf(sink);
        pm.script().Type("n");
      }};
  const std::string last_name = "NAME:     " + kvy::NameLine(Record(records - 1)) + "\r\n";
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
