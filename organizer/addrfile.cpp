/*
 * Stores contacts as plain runs of 102-byte records and lets the user add to, view or delete the
 * file that is currently selected. One table of fields drives packing, unpacking and the entry
 * form, so the three agree on order and width. Adding and viewing open the file as a record
 * channel and work out the number of records from its length, since the file itself holds no
 * count. The selection is shared with the caller: adding can put a new name into it, while viewing
 * and deleting leave the entries to the selection helpers.
 */
#include "organizer/addrfile.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "lib/newname.h"
#include "lib/wipe.h"
#include "organizer/selection.h"
#include "pc/dosnames.h"
#include "pc/files.h"
#include "pc/runtime.h"

namespace kvy {

// Each offset is the sum of the widths before it, and the last one, 88 + 14, gives the record
// length of 102. RecordBytes uses only the order and the widths, RecordFromBytes the offsets, so a
// change to one must be carried through to the other. Sorting picks the last name and the city by
// their positions 1 and 3 in this table.
const std::array<AddressField, 7> kAddressFields = {{
    {&AddressRecord::FirstName, 0, 15, "FIRST NAME: "},
    {&AddressRecord::LastName, 15, 15, "LAST NAME:  "},
    {&AddressRecord::Street, 30, 30, "STREET:     "},
    {&AddressRecord::City, 60, 16, "CITY:       "},
    {&AddressRecord::State, 76, 2, "STATE:      "},
    {&AddressRecord::ZipCode, 78, 10, "ZIP CODE:   "},
    {&AddressRecord::Phone, 88, 14, "PHONE #:    "},
}};

// At width 2 "Delaware" becomes "De"; at width 15 "Ann" gets 12 blanks. An empty value gives a
// field of blanks.
std::string FitField(const std::string& value, int width) {
  std::string fitted = value.substr(0, size_t(width));
  fitted.resize(size_t(width), ' ');
  return fitted;
}

// Each field is fitted again here, so the result has 102 bytes even if a caller assigned a value
// of another length.
std::string RecordBytes(const AddressRecord& record) {
  std::string bytes;
  bytes.reserve(kAddressRecordLength);
  for (const auto& f : kAddressFields) bytes += FitField(record.*f.field, f.width);
  return bytes;
}

AddressRecord RecordFromBytes(const std::string& bytes) {
  // Filling to full length first keeps each offset inside the string; substr throws when it starts
  // beyond the end. Bytes past 102 are dropped.
  std::string whole = FitField(bytes, kAddressRecordLength);
  AddressRecord record;
  for (const auto& f : kAddressFields)
    record.*f.field = whole.substr(size_t(f.offset), size_t(f.width));
  return record;
}

namespace {

std::string TrimRight(std::string s) {
  // For a string of blanks alone the search gives npos, and npos + 1 wraps to 0, so everything is
  // erased.
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

}  // namespace

std::string NameLine(const AddressRecord& record) {
  return TrimRight(record.FirstName) + " " + record.LastName;
}

std::string CityLine(const AddressRecord& record) {
  return TrimRight(record.City) + ", " + record.State + " " + record.ZipCode;
}

long RecordCount(long fileLength) { return fileLength / kAddressRecordLength; }

namespace contactfile {

bool IsContactFileName(const std::string& name) {
  // Asking for more than four characters demands a name before the extension and keeps the
  // subtraction from wrapping. Blanks after the extension would make the comparison fail.
  return name.size() > 4 && pc::UpperAscii(name.substr(name.size() - 4)) == ".ADD";
}

void NotAContactFile() {
  ClearWorkArea();
  DrawBox(3, 5, 5, 75, 6, 14, 1, "");
  CenterText("This option needs a contact file (.ADD). Please SELECT one.", 4);
  pc::Pause(3);
}

std::string ShownPath(const FileList& CurrentFileList, int CurrentFileCount,
                      const std::string& path) {
  std::string shown = pc::UpperAscii(path);
  // An index outside the list adds no blanks. Inside it, an entry such as "FRIENDS.ADD " adds the
  // one blank that follows its last visible character.
  if (CurrentFileCount >= 0 && CurrentFileCount < int(CurrentFileList.size())) {
    const std::string& entry = CurrentFileList[size_t(CurrentFileCount)];
    shown.append(entry.size() - (entry.find_last_not_of(' ') + 1), ' ');
  }
  return shown;
}

}  // namespace contactfile

namespace {

// The pieces add up to 15 + 13 + 26 + 14 + 12 = 80 characters, a full screen row.
const std::string kStatusLine = "Contactfile III" + std::string(13, ' ') +
                                "Press any key to continue." + std::string(14, ' ') +
                                "Version 3.10";

// The message box of a new name that cannot be taken; the operation then ends with
// ReturnToStart.
void RefuseNewName(const char* message) {
  ClearWorkArea();
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  CenterText(message, 4);
  pc::Pause(2);
}

// The entry form on the rows below the cursor: each label is written only when its field is
// asked, and a refused input pushes the fields that follow it down.
AddressRecord EntryForm() {
  AddressRecord record;
  for (const auto& f : kAddressFields) {
    pc::Color(14, 1);
    pc::PrintLine(f.label);
    // The label's line end may have scrolled the screen: the label is on the row above.
    int row = pc::CsrLin() - 1;
    pc::Color(0, 7);
    pc::Locate(row, 13);
    pc::PrintLine(std::string(size_t(f.width), ' '));
    pc::Color(14, 1);
    // Printing the grey run moved the cursor to the next row. It goes back to column 13, the first
    // one after the 12-character label, so that the typing lies over the run.
    pc::Locate(row, 13);
    record.*f.field = FitField(pc::InputValue(), f.width);
  }
  return record;
}

void PrintRecordLines(const AddressRecord& record) {
  pc::PrintLine(NameLine(record));
  pc::PrintLine(record.Street);
  pc::PrintLine(CityLine(record));
  pc::PrintLine();
  pc::PrintLine(record.Phone);
}

AddressRecord ReadRecord(int channel, long number) {
  std::string bytes;
  pc::GetRecord(channel, number, bytes);
  return RecordFromBytes(bytes);
}

void StatusLineWait() {
  pc::Color(0, 7);
  CenterText(kStatusLine, 25);
  pc::Color(14, 1);
  // The key is taken: left in the buffer it would end every later wait at once.
  TakeKey();
}

}  // namespace

OrganizerOutcome AddAddresses(FileList& CurrentFileList, int& CurrentFileCount) {
  pc::Color(14, 1);
  pc::Cls();
  std::string name = CurrentFileName(CurrentFileList, CurrentFileCount);
  if (name.empty()) {
    DrawBox(3, 10, 7, 70, 6, 14, 1, "");
    CenterText("What is the name of the new file?", 4);
    CenterText("(An extension is not required - Contactfile will add it.)", 5);
    pc::Locate(6, 12);
    std::string typed = pc::InputValue();
    // Blanks and tabs alone count as no name. This is tested before the file name check so that it
    // gets its own message.
    if (typed.find_first_not_of(" \t") == std::string::npos) {
      RefuseNewName("A filename must be entered.");
      return OrganizerOutcome::ReturnToStart;
    }
    // The name becomes part of a path: only a plain file of the data directory will do.
    if (!PlainFileName(typed, ".add")) {
      RefuseNewName(kNotAFileName);
      return OrganizerOutcome::ReturnToStart;
    }
    // Having no selection can also mean a negative index or one past the end of the list. With -1
    // and an empty list, the index becomes 0 and the list grows to one entry. Nothing is stored
    // before both refusals above, so a refused name leaves the selection as it was.
    if (CurrentFileCount < 0) CurrentFileCount = 0;
    if (size_t(CurrentFileCount) >= CurrentFileList.size())
      CurrentFileList.resize(size_t(CurrentFileCount) + 1);
    CurrentFileList[size_t(CurrentFileCount)] = typed + ".add";
    pc::Cls();
  } else if (!contactfile::IsContactFileName(name)) {
    contactfile::NotAContactFile();
    return OrganizerOutcome::ReturnToStart;
  }
  // Taken only now, because a name just typed has to be in the selection first.
  std::string path = CurrentFilePath(CurrentFileList, CurrentFileCount);

  int channel = pc::FreeFile();
  pc::Open(path, pc::FileMode::Random, channel, kAddressRecordLength);
  pc::ChannelGuard open(channel);
  const long length = pc::Lof(channel);
  long count = RecordCount(length);
  // A last record cut short (a copy cut off, a file from elsewhere) keeps its bytes: it is
  // filled out with blanks to a whole record, and the new one goes after it.
  long piece = length % kAddressRecordLength;
  for (;;) {
    AddressRecord record = EntryForm();
    // Only the first pass can find a piece. With 122 bytes the count is 1 and the piece 20: record
    // 2 is read, its first 20 bytes are put back as a whole record, and the new entry becomes
    // record 3. This waits until the form is complete, so the file is not touched before then.
    if (piece != 0) {
      std::string cut;
      pc::GetRecord(channel, count + 1, cut);
      pc::PutRecord(channel, ++count, cut.substr(0, size_t(piece)));
      piece = 0;
    }
    ++count;
    pc::PutRecord(channel, count, RecordBytes(record));
    pc::PrintLine("Enter more addresses? (Y/N)");
    std::string key = TakeKey();
    pc::PrintLine();
    pc::Cls();
    if (key != "Y" && key != "y") break;
  }
  pc::Close(channel);
  return OrganizerOutcome::Done;
}

OrganizerOutcome ViewAddress(FileList& CurrentFileList, int& CurrentFileCount) {
  pc::Color(14, 1);
  int channel = pc::FreeFile();
  if (!OpenCurrentFile(CurrentFileList, CurrentFileCount, pc::FileMode::Random, channel,
                       kAddressRecordLength))
    return OrganizerOutcome::ReturnToStart;
  pc::ChannelGuard open(channel);
  long count = RecordCount(pc::Lof(channel));
  for (;;) {
    pc::Locate(pc::CsrLin(), 21);
    pc::Print("Enter the record number to view: ");
    int number = pc::InputNumber();
    // Zero is the only way out of the loop; an empty line counts as zero too. Negative numbers
    // fall through to the refusal.
    if (number == 0) {
      pc::PrintLine();
      break;
    }
    pc::PrintLine();
    if (number >= 1 && number <= count) {
      PrintRecordLines(ReadRecord(channel, number));
      pc::PrintLine();
      pc::PrintLine();
    } else {
      pc::Locate(pc::CsrLin(), 22);
      pc::PrintLine("That address number does not exist.");
      pc::PrintLine();
    }
  }
  pc::Close(channel);
  ClearWorkArea();
  return OrganizerOutcome::Done;
}

OrganizerOutcome ViewAllAddresses(FileList& CurrentFileList, int& CurrentFileCount) {
  pc::Color(14, 1);
  int channel = pc::FreeFile();
  if (!OpenCurrentFile(CurrentFileList, CurrentFileCount, pc::FileMode::Random, channel,
                       kAddressRecordLength))
    return OrganizerOutcome::ReturnToStart;
  pc::ChannelGuard open(channel);
  long count = RecordCount(pc::Lof(channel));
  for (long i = 1; i <= count; ++i) {
    PrintRecordLines(ReadRecord(channel, i));
    pc::PrintLine();
    pc::PrintLine();
    // A record takes seven lines, so three fill 21 rows and leave row 25 free for the status line.
    if (i % 3 == 0) {
      StatusLineWait();
      pc::Cls();
    }
  }
  // Runs for an empty file as well. When the count is a multiple of three it waits on a screen
  // just cleared, so three records need two keys.
  StatusLineWait();
  pc::Close(channel);
  ClearWorkArea();
  return OrganizerOutcome::Done;
}

OrganizerOutcome DeleteAddressFile(FileList& CurrentFileList, int& CurrentFileCount) {
  std::string path;
  if (!CurrentFileOrRefuse(CurrentFileList, CurrentFileCount, path))
    return OrganizerOutcome::ReturnToStart;
  std::string shown = contactfile::ShownPath(CurrentFileList, CurrentFileCount, path);
  WipeBox(1, 23, 0, 80, 1);
  DrawBox(5, 8, 7, 73, 6, 14, 1, "");
  CenterText(shown + " will be deleted.  Continue? (Y/N)", 6);
  std::string key = TakeKey();
  // Any key but Y or y declines. That ends with Done, while a confirmed deletion ends with
  // ReturnToStart whether it worked or not.
  if (key != "Y" && key != "y") {
    ClearWorkArea();
    return OrganizerOutcome::Done;
  }
  int deleted = 0;
  DeleteFile(path, deleted);
  WipeBox(1, 23, 0, 80, 1);
  if (deleted) {
    DrawBox(5, 10, 7, 70, 6, 14, 1, "");
    CenterText(shown + " was successfully deleted.", 6);
  } else {
    DrawBox(5, 7, 7, 74, 6, 14, 1, "");
    CenterText(shown + " was not successfully deleted. Please try again.", 6);
  }
  pc::Pause(2);
  return OrganizerOutcome::ReturnToStart;
}

}  // namespace kvy
