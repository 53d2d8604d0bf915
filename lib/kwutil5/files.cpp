#include "lib/kwutil5/files.h"

#include <cctype>
#include <cstdio>

#include "pc/access.h"
#include "pc/errors.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kDos = 0x21;

// Calls DOS and reports the carry flag, DOS's sign of failure.
bool DosFails(pc::InterruptRegistersEx& r) {
  // r is input and output at once, so after the call its fields hold DOS's answers; the attribute
  // reader takes CX from it.
  pc::CallInterruptX(kDos, r, r);
  return (r.flags & 1) != 0;
}

std::string Upper(const std::string& text) {
  std::string out = text;
  // The cast matters because toupper is undefined for negative values, which a signed char above
  // 127 would give.
  for (char& c : out) c = char(std::toupper(uint8_t(c)));
  return out;
}

// The DOS services that take nothing but a path at DS:DX.
void PathCall(uint8_t function, const std::string& path, int& ok) {
  if (path.empty()) {
    ok = 0;
    return;
  }
  pc::FarPtr p = pc::StoreBytes(Upper(path));
  pc::InterruptRegistersEx r;
  r.ax = function << 8;
  r.ds = p.seg;
  r.dx = p.off;
  ok = DosFails(r) ? 0 : 1;
}

// One find call with buffer as the transfer area. The program's own transfer area is put back
// afterwards, so that a search never disturbs a file read that is going on.
void Search(int function, const std::string* pattern, std::string& buffer, int attr, int& err) {
  pc::InterruptRegistersEx r;
  r.ax = 0x2F00;
  pc::CallInterruptX(kDos, r, r);
  const int saved_seg = r.es, saved_off = r.bx;

  pc::FarPtr dta = pc::AllocData(kFindBufferSize);
  pc::PokeBytes(dta.seg, dta.off, buffer);
  r = {};
  r.ax = 0x1A00;
  r.ds = dta.seg;
  r.dx = dta.off;
  pc::CallInterruptX(kDos, r, r);

  r = {};
  r.ax = function;
  r.cx = attr & 0xFFFF;
  if (pattern) {
    pc::FarPtr p = pc::StoreBytes(*pattern);
    r.ds = p.seg;
    r.dx = p.off;
  }
  err = DosFails(r) ? 1 : 0;

  r = {};
  r.ax = 0x1A00;
  r.ds = saved_seg;
  r.dx = saved_off;
  pc::CallInterruptX(kDos, r, r);
  buffer = pc::PeekBytes(dta.seg, dta.off, kFindBufferSize);
}

// A byte of a find result; a short buffer reads as zeros past its end.
unsigned Byte(const std::string& buffer, size_t offset) {
  return offset < buffer.size() ? uint8_t(buffer[offset]) : 0u;
}

unsigned Word(const std::string& buffer, size_t offset) {
  // Low byte first: the bytes A3h, 68h read as 0x68A3.
  return Byte(buffer, offset) | (Byte(buffer, offset + 1) << 8);
}

std::string AttributeText(int attr) {
  static const char kLetters[] = "RHSVDA";
  std::string text;
  // Bit 0 is the leftmost letter, so 0x21 gives "R____A". Bits 6 and 7 are dropped.
  for (int bit = 0; bit < 6; ++bit) text.push_back((attr >> bit) & 1 ? kLetters[bit] : '_');
  return text;
}

bool Has(const std::string& text, char c) { return text.find(c) != std::string::npos; }

}  // namespace

// A last row of 3 makes four rows, 0 to 3. A negative one makes no rows, and then every subscript
// is refused.
DirectoryTable::DirectoryTable(int last_row) : rows_(size_t(last_row < 0 ? 0 : last_row + 1)) {}

std::string& DirectoryTable::operator()(int row, int column) {
  if (row < 0 || row > LastRow() || column < 0 || column >= kColumns)
    pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  return rows_[size_t(row)][size_t(column)];
}

const std::string& DirectoryTable::operator()(int row, int column) const {
  if (row < 0 || row > LastRow() || column < 0 || column >= kColumns)
    pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  return rows_[size_t(row)][size_t(column)];
}

void FileExists(const std::string& file, int& exists) {
  exists = 0;
  if (file.empty()) return;
  std::string buffer;
  int err = 0;
  // 63 is the sum of the six attribute bits, so hidden and system files, directories and labels
  // match too.
  FindFirstFile(file, buffer, err, 63);
  exists = err == 0 ? 1 : 0;
}

void FindFirstFile(const std::string& pattern, std::string& buffer, int& err, const int& attr) {
  buffer.assign(kFindBufferSize, ' ');
  Search(0x4E00, &pattern, buffer, attr, err);
}

void FindNextFile(const std::string&, std::string& buffer, int& err, const int&) {
  if (buffer.size() != kFindBufferSize) {
    err = 2;
    return;
  }
  Search(0x4F00, nullptr, buffer, 0, err);
}

void ReadDirectory(std::string& pattern, DirectoryTable& table, const std::string& filter, int& count) {
  count = 0;
  if (pattern.empty()) {
    std::string dir;
    GetCurrentDir(dir);
    pattern = dir + (dir.size() == 3 ? "*.*" : "\\*.*");
  }
  std::string buffer;
  int err = 0;
  FindFirstFile(pattern, buffer, err, 63);
  while (err == 0) {
    const unsigned a = Byte(buffer, 21);
    const bool taken = (Has(filter, 'N') && a == 0) || (Has(filter, 'R') && (a & kAttrReadOnly)) ||
                       (Has(filter, 'H') && (a & kAttrHidden)) ||
                       (Has(filter, 'S') && (a & kAttrSystem)) ||
                       (Has(filter, 'V') && (a & kAttrVolume)) ||
                       (Has(filter, 'D') && (a & kAttrDirectory)) ||
                       (Has(filter, 'A') && (a & kAttrArchive));
    if (taken) {
      DirEntry entry;
      ParseDirEntry(buffer, entry);
      ++count;
      // The callers refuse an overfull directory by comparing count with their room, so the
      // entries that do not fit are still counted.
      if (count <= table.LastRow()) {
        table(count, kDirName) = entry.FileName;
        table(count, kDirDate) = entry.FileDate;
        table(count, kDirTime) = entry.FileTime;
        table(count, kDirSize) = pc::Str(long(entry.Size));
        table(count, kDirAttr) = AttributeText(entry.Attr);
      }
    }
    FindNextFile(pattern, buffer, err, 63);
  }
}

void ParseDirEntry(const std::string& buffer, DirEntry& entry) {
  char text[16];
  entry.Attr = int16_t(Byte(buffer, 21));

  // The time word holds hours in bits 15 to 11, minutes in 10 to 5 and half seconds in 4 to 0:
  // 0x68A3 is 13, 5 and 3, thus " 1:05:06pm".
  const unsigned t = Word(buffer, 22);
  const unsigned seconds = 2 * (t & 0x1F), minutes = (t >> 5) & 0x3F;
  unsigned hours = (t >> 11) & 0x1F;
  // Noon or later is decided before the hour is reduced. Hour 12 drops to 0 and returns as 12pm;
  // hour 0 becomes 12am.
  const bool pm = hours > 11;
  if (pm) hours -= 12;
  if (hours == 0) hours = 12;
  std::snprintf(text, sizeof text, "%2u:%02u:%02u%s", hours, minutes, seconds, pm ? "pm" : "am");
  entry.FileTime = text;

  // The date word holds years since 1980 in bits 15 to 9, the month in 8 to 5 and the day in 4 to
  // 0: 0x1865 is 12, 3 and 5, thus " 3-05-1992".
  const unsigned d = Word(buffer, 24);
  std::snprintf(text, sizeof text, "%2u-%02u-%04u", (d >> 5) & 0x0F, d & 0x1F, 1980 + ((d >> 9) & 0x7F));
  entry.FileDate = text;

  // The low word comes first. Sizes of 2 GB and more turn negative in the signed field.
  entry.Size = int32_t(uint32_t(Word(buffer, 26)) | (uint32_t(Word(buffer, 28)) << 16));

  std::string name;
  for (size_t i = 30; i < buffer.size() && buffer[i] != '\0'; ++i) name.push_back(buffer[i]);
  // Short names are padded to 12; longer ones are kept whole.
  if (name.size() < 12) name.resize(12, ' ');
  entry.FileName = name;
}

void GetCurrentDrive(std::string& drive) {
  pc::InterruptRegistersEx r;
  r.ax = 0x1900;
  pc::CallInterruptX(kDos, r, r);
  // DOS returns 0 for A, 1 for B and so on in AL; the mask removes AH.
  drive = std::string(1, char('A' + (r.ax & 0xFF))) + ":";
}

void GetCurrentDir(std::string& path) {
  char letter = 0;
  int number = 0;
  if (path.empty()) {
    std::string drive;
    GetCurrentDrive(drive);
    letter = drive[0];
  } else {
    letter = char(std::toupper(uint8_t(path[0])));
    number = (uint8_t(letter) - 'A' + 1) & 0xFF;
  }
  pc::FarPtr buffer = pc::AllocData(64);
  pc::PokeBytes(buffer.seg, buffer.off, std::string(64, '\0'));
  pc::InterruptRegistersEx r;
  r.ax = 0x4700;
  r.dx = number;
  r.ds = buffer.seg;
  r.si = buffer.off;
  if (DosFails(r)) {
    path.clear();
    return;
  }
  path = std::string(1, letter) + ":\\" + pc::PeekUntil(buffer.seg, buffer.off, '\0', 64);
}

void SelectDrive(const std::string& drive, int& ok) {
  ok = 0;
  if (drive.empty()) return;
  pc::InterruptRegistersEx r;
  r.ax = 0x0E00;
  r.dx = (uint8_t(std::toupper(uint8_t(drive[0]))) - 'A') & 0xFF;
  // This call does not report a bad drive through the carry flag, so success is judged by asking
  // which drive is current afterwards.
  pc::CallInterruptX(kDos, r, r);
  std::string current;
  GetCurrentDrive(current);
  // "D:" names the drive as well as "D" does.
  const std::string wanted = Upper(drive);
  // The whole text is compared, so "DX" gives 0 although only its D went to DOS.
  ok = (wanted == current.substr(0, 1) || wanted == current) ? 1 : 0;
}

void DriveExists(const std::string& drive, int& exists) {
  std::string before;
  GetCurrentDrive(before);
  SelectDrive(drive, exists);
  int ok = 0;
  // Goes back to the remembered drive whether or not the selection worked; the result of this step
  // is not reported.
  SelectDrive(before, ok);
}

void GetDiskFree(std::string& drive, int& totalClusters, int& sectorsPerCluster,
                 int& bytesPerSector, int& freeClusters) {
  if (drive.empty()) GetCurrentDrive(drive);
  pc::InterruptRegistersEx r;
  r.ax = 0x3600;
  // Here A is 1, unlike in SelectDrive, where A is 0. The line above guarantees a first character.
  r.dx = (uint8_t(std::toupper(uint8_t(drive[0]))) - 'A' + 1) & 0xFF;
  pc::CallInterruptX(kDos, r, r);
  totalClusters = r.dx;
  // FFFFh here is DOS's mark for a drive that does not exist.
  sectorsPerCluster = int16_t(uint16_t(r.ax));
  bytesPerSector = r.cx;
  freeClusters = r.bx;
}

void GetFileAttributes(const std::string& file, std::string& attr, int& ok) {
  pc::FarPtr p = pc::StoreBytes(file);
  pc::InterruptRegistersEx r;
  r.ax = 0x4300;
  r.ds = p.seg;
  r.dx = p.off;
  if (DosFails(r)) {
    ok = 0;
    attr.clear();
    return;
  }
  ok = 1;
  attr = AttributeText(r.cx);
}

void SetFileAttributes(const std::string& file, const std::string& attr, int& ok) {
  std::string current;
  GetFileAttributes(file, current, ok);
  if (ok == 0) return;
  if (Has(current, 'V') || Has(current, 'D')) {
    ok = 0;
    return;
  }
  int bits = 0;
  if (Has(attr, 'R')) bits += kAttrReadOnly;
  if (Has(attr, 'H')) bits += kAttrHidden;
  if (Has(attr, 'S')) bits += kAttrSystem;
  if (Has(attr, 'A')) bits += kAttrArchive;
  pc::FarPtr p = pc::StoreBytes(file);
  pc::InterruptRegistersEx r;
  r.ax = 0x4301;
  r.cx = bits;
  r.ds = p.seg;
  r.dx = p.off;
  ok = DosFails(r) ? 0 : 1;
}

void DeleteFile(const std::string& file, int& ok) { PathCall(0x41, file, ok); }
void MakeDirectory(const std::string& path, int& ok) { PathCall(0x39, path, ok); }
void RemoveDirectory(const std::string& path, int& ok) { PathCall(0x3A, path, ok); }
void ChangeDirectory(const std::string& path, int& ok) { PathCall(0x3B, path, ok); }

void TestBit(const int& value, const int& bit, int& isSet) {
  if (bit < 0 || bit > 15) return;
  // The 16-bit cast makes a negative value show its bit pattern: -1 is 0xFFFF.
  isSet = (uint16_t(value) >> bit) & 1;
}

void WordToBits(const int& value, std::string& bits) {
  bits.clear();
  for (int bit = 15; bit >= 0; --bit) bits.push_back((uint16_t(value) >> bit) & 1 ? '1' : '0');
}

void BitsToWord(const std::string& bits, int& value) {
  uint16_t word = 0;
  const size_t n = bits.size() < 16 ? bits.size() : 16;
  // k counts from the end of the text, so in "101" the last character sets bit 0 and the first bit
  // 2, giving 5.
  for (size_t k = 0; k < n; ++k)
    if (bits[bits.size() - 1 - k] == '1') word = uint16_t(word | (1u << k));
  value = int16_t(word);
}

void SplitWord(const int& value, int& high, int& low) {
  std::string bits;
  WordToBits(value, bits);
  // Each half has 8 characters and so stays within 0 to 255: 4660 is 0x1234 and splits into 18 and
  // 52.
  BitsToWord(bits.substr(0, 8), high);
  BitsToWord(bits.substr(8), low);
}

}  // namespace kvy
