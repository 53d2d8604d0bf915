// The contact files the printing benchmarks use: record i as the benchmark makes it, and the
// listing "Print Addresses" makes of a file of such records after its page header.
#pragma once
#include <string>

#include "organizer/addrfile.h"
#include "organizer/addrprint.h"

namespace bench {

inline kvy::AddressRecord ContactRecord(int i) {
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
inline std::string ContactListing(int records) {
  std::string body;
  auto line = [&](const std::string& s) { body += s + "\r\n"; };
  for (int i = 1; i <= records; ++i) {
    const kvy::AddressRecord r = ContactRecord(i - 1);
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

// A file of `records` such records.
inline std::string ContactFile(int records) {
  std::string bytes;
  for (int i = 0; i < records; ++i) bytes += kvy::RecordBytes(ContactRecord(i));
  return bytes;
}

}  // namespace bench
