#include "organizer/addrprint.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/dates.h"
#include "lib/showtims.h"
#include "lib/wipe.h"
#include "organizer/addrfile.h"
#include "lib/portchk1.h"
#include "organizer/selection.h"
#include "pc/dosnames.h"
#include "pc/files.h"
#include "pc/lprint.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kRecordsPerPage = 8;
// Whole records per read when a file is taken in at once: as many as a record channel's
// longest record holds.
constexpr int kRecordsPerBlock = 32767 / kAddressRecordLength;
constexpr int kBlockLength = kRecordsPerBlock * kAddressRecordLength;

void PrintDateAndTime() {
  std::string date;
  std::string time;
  FormatDate(pc::DateText(), date, 2);
  FormatTime12(pc::TimeText(), time);
  pc::LPrint("DATE: " + date);
  pc::LPrint("TIME: " + time);
}

void PrintDefaultHeader() {
  pc::LPrint("");
  pc::LPrint("Contactfile Version 3.10");
  pc::LPrint(kContactNotice);
  pc::LPrint("");
  PrintDateAndTime();
  pc::LPrint("");
  pc::LPrint("");
}

void PrintCustomHeader(const std::string& header) {
  pc::LPrint("");
  pc::LPrint(pc::UpperAscii(header));
  pc::LPrint("");
  PrintDateAndTime();
  pc::LPrint("");
  pc::LPrint("");
}

void PrintRecordBlock(const AddressRecord& record) {
  pc::LPrint("NAME:     " + NameLine(record));
  pc::LPrint("ADDRESS:  " + record.Street);
  pc::LPrint(std::string(10, ' ') + CityLine(record));
  pc::LPrint("");
  pc::LPrint("PHONE #:  " + record.Phone);
  pc::LPrint("");
  pc::LPrint("");
}

// The whole file, read a block of records at a time.
std::string ReadWholeFile(const std::string& path) {
  int channel = pc::FreeFile();
  pc::Open(path, pc::FileMode::Random, channel, kBlockLength);
  pc::ChannelGuard open(channel);
  long length = pc::Lof(channel);
  std::string bytes;
  bytes.reserve(size_t(length));
  std::string block;
  for (long b = 1; long(bytes.size()) < length; ++b) {
    pc::GetRecord(channel, b, block);
    bytes += block;
  }
  bytes.resize(size_t(length));
  pc::Close(channel);
  return bytes;
}

// The records in the order an exchange sort that moves only a strictly smaller key gives: by
// the key's bytes as unsigned values over its full width, equal keys in file order. A piece of a
// record at the end stays at the end.
void SortContactFile(const std::string& path, size_t keyOffset, size_t keyWidth) {
  std::string bytes = ReadWholeFile(path);
  const size_t count = size_t(RecordCount(long(bytes.size())));
  if (count < 2) return;
  // Each key (of up to 16 bytes) as two big-endian words: comparing the words compares the bytes as
  // unsigned values, first byte first, and is far cheaper than comparing byte strings.
  struct Key {
    uint64_t high, low;
    uint32_t record;
  };
  std::vector<Key> keys(count);
  for (size_t i = 0; i < count; ++i) {
    const auto* key =
        reinterpret_cast<const unsigned char*>(bytes.data()) + i * kAddressRecordLength + keyOffset;
    uint64_t words[2] = {0, 0};
    for (size_t b = 0; b < keyWidth; ++b) words[b / 8] |= uint64_t(key[b]) << (56 - 8 * (b % 8));
    keys[i] = {words[0], words[1], uint32_t(i)};
  }
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
  });
  // A file already in order is left as it is, untouched, as the exchanges would leave it.
  bool moved = false;
  for (size_t i = 0; i < count && !moved; ++i) moved = keys[i].record != i;
  if (!moved) return;
  std::string sorted;
  sorted.reserve(bytes.size());
  for (const Key& k : keys)
    sorted.append(bytes, size_t(k.record) * kAddressRecordLength, kAddressRecordLength);
  sorted.append(bytes, count * kAddressRecordLength);
  // Exchanging the records in place would leave a stopped sort with one record lost and another
  // twice; the whole file is replaced in one step instead.
  pc::ReplaceFile(path, sorted);
}

OrganizerOutcome SortBy(FileList& CurrentFileList, int& CurrentFileCount, size_t keyOffset,
                        size_t keyWidth) {
  std::string name = CurrentFileName(CurrentFileList, CurrentFileCount);
  if (!name.empty() && !contactfile::IsContactFileName(name)) {
    contactfile::NotAContactFile();
    return OrganizerOutcome::ReturnToStart;
  }
  std::string path;
  if (!PrepareSort(CurrentFileList, CurrentFileCount, path))
    return OrganizerOutcome::RestartMainMenu;
  SortContactFile(path, keyOffset, keyWidth);
  ReportSorted();
  return OrganizerOutcome::Done;
}

}  // namespace

OrganizerOutcome PrintAddresses(FileList& CurrentFileList, int& CurrentFileCount) {
  pc::Color(14, 1);
  WipeBox(1, 23, 0, 80, 1);
  std::string path;
  if (!CurrentFileOrRefuse(CurrentFileList, CurrentFileCount, path))
    return OrganizerOutcome::ReturnToStart;
  if (!PrinterPortCheck()) return OrganizerOutcome::RestartMainMenu;

  int channel = pc::FreeFile();
  pc::Open(path, pc::FileMode::Random, channel, kAddressRecordLength);
  pc::ChannelGuard open(channel);
  ClearWorkArea();
  DrawBox(5, 17, 7, 64, 6, 14, 1, "");
  CenterText("Would you like a custom page header? (Y/N)", 6);
  std::string key = TakeKey();
  pc::Cls();
  if (key == "N" || key == "n") {
    PrintDefaultHeader();
  } else if (key == "Y" || key == "y") {
    DrawBox(5, 18, 8, 63, 6, 14, 1, "");
    CenterText("What is the header for this Contactfile?", 6);
    pc::Locate(7, 20);
    std::string header = pc::InputValue();
    if (!header.empty()) PrintCustomHeader(header);
  } else {
    pc::Close(channel);
    return OrganizerOutcome::ReturnToStart;
  }

  long count = RecordCount(pc::Lof(channel));
  std::string bytes;
  for (long i = 1; i <= count; ++i) {
    pc::GetRecord(channel, i, bytes);
    PrintRecordBlock(RecordFromBytes(bytes));
    // Every page holds at most eight records; the last page ends with its last record.
    if (i % kRecordsPerPage == 0 || i == count) pc::LPrint("\f");
  }
  pc::Close(channel);
  ClearWorkArea();
  ShowTitleBar();
  return OrganizerOutcome::Done;
}

bool PrepareSort(const FileList& CurrentFileList, int CurrentFileCount, std::string& path) {
  pc::Color(14, 1);
  path = CurrentFilePath(CurrentFileList, CurrentFileCount);
  ClearWorkArea();
  if (CurrentFileName(CurrentFileList, CurrentFileCount).empty()) {
    DrawBox(3, 5, 5, 75, 6, 14, 1, "");
    CenterText("You must SELECT an Contactfile file before attempting to Sort.", 4);
    pc::Pause(3);
    return false;
  }
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  CenterText(
      contactfile::ShownPath(CurrentFileList, CurrentFileCount, path) + " is now being sorted.", 4);
  pc::Pause(2);
  return true;
}

void ReportSorted() {
  WipeBox(3, 5, 10, 70, 1);
  CenterText("The records are now sorted.", 4);
  pc::Pause(2);
  ClearWorkArea();
}

OrganizerOutcome SortByLastName(FileList& CurrentFileList, int& CurrentFileCount) {
  const AddressField& key = kAddressFields[1];  // LastName
  return SortBy(CurrentFileList, CurrentFileCount, size_t(key.offset), size_t(key.width));
}

OrganizerOutcome SortByCity(FileList& CurrentFileList, int& CurrentFileCount) {
  const AddressField& key = kAddressFields[3];  // City
  return SortBy(CurrentFileList, CurrentFileCount, size_t(key.offset), size_t(key.width));
}

}  // namespace kvy
