// Contact files: address entry, viewing and deleting.
#pragma once
#include <array>
#include <string>

#include "organizer/kvyom.h"

namespace kvy {

OrganizerOutcome AddAddresses(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome ViewAddress(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome ViewAllAddresses(FileList& CurrentFileList, int& CurrentFileCount);
OrganizerOutcome DeleteAddressFile(FileList& CurrentFileList, int& CurrentFileCount);

// One record of a contact file: seven text fields, each blank-filled to its full width, with no
// terminator, length or number anywhere. The file is nothing but these records, one after the
// other.
struct AddressRecord {
  std::string FirstName = std::string(15, ' ');
  std::string LastName = std::string(15, ' ');
  std::string Street = std::string(30, ' ');
  std::string City = std::string(16, ' ');
  std::string State = std::string(2, ' ');
  std::string ZipCode = std::string(10, ' ');
  std::string Phone = std::string(14, ' ');
};

inline constexpr int kAddressRecordLength = 102;

// The fields in the order of the record and of the entry form.
struct AddressField {
  std::string AddressRecord::*field;
  int offset;
  int width;
  const char* label;  // on the entry form, 12 characters
};
extern const std::array<AddressField, 7> kAddressFields;

// The 102 bytes of a record, and a record from them.
std::string RecordBytes(const AddressRecord& record);
AddressRecord RecordFromBytes(const std::string& bytes);
// A typed entry cut or blank-filled to a field's width.
std::string FitField(const std::string& value, int width);

// How a record is shown and printed: the first name without its filling blanks, a blank and the
// last name in full; the city without its filling blanks, ", ", the state, a blank and the zip
// code in full.
std::string NameLine(const AddressRecord& record);
std::string CityLine(const AddressRecord& record);

// Whole records in a file of this many bytes: a trailing piece of a record is none.
long RecordCount(long fileLength);

namespace contactfile {

// A current file that is a contact file by its extension.
bool IsContactFileName(const std::string& name);
// The refusal of an operation that would write 102-byte records into a file of another kind;
// the operation then ends with ReturnToStart.
void NotAContactFile();
// The path as the messages show it: upper-cased, with the blanks that filled the current entry
// of the selection after it.
std::string ShownPath(const FileList& CurrentFileList, int CurrentFileCount,
                      const std::string& path);

}  // namespace contactfile

}  // namespace kvy
