// KWUTIL5, file side: the thin layer over the DOS file and directory services, directory
// reading for the file picker, and a few routines on the bits of a 16-bit value.
// Outcome flags are 1 (success, found, set) or 0. Texts handed to DOS are copied and a NUL
// appended; the caller's text changes only where a routine says so.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kvy {

// One decoded directory entry.
struct DirEntry {
  std::string FileName;  // 12 characters, blank-padded
  std::string FileDate;  // " 3-05-1992": month blank-padded, day zero-padded, four-digit year
  std::string FileTime;  // " 1:05:06pm": hour 1 to 12 blank-padded
  int16_t Attr = 0;      // the DOS attribute byte
  int32_t Size = 0;      // bytes
};

// The columns of a directory table row.
enum DirColumn : int { kDirName = 0, kDirDate = 1, kDirTime = 2, kDirSize = 3, kDirAttr = 4 };

// Rows 0 to the last row the caller dimensions, five text columns each. A subscript outside
// the table ends the program with "Subscript out of range", as the runtime would.
class DirectoryTable {
 public:
  static constexpr int kColumns = 5;
  explicit DirectoryTable(int last_row = 255);

  int LastRow() const { return int(rows_.size()) - 1; }
  std::string& operator()(int row, int column);
  const std::string& operator()(int row, int column) const;

 private:
  std::vector<std::array<std::string, kColumns>> rows_;
};

// The 43-byte disk transfer area of one search: 0-20 DOS's search state, 21 attribute, 22-23
// time, 24-25 date, 26-29 size, 30-42 the name and its NUL.
constexpr size_t kFindBufferSize = 43;

// Attribute bits of a directory entry.
constexpr int kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04, kAttrVolume = 0x08,
              kAttrDirectory = 0x10, kAttrArchive = 0x20;

// exists = 1 when something matches file (wildcards allowed; directories and volume labels
// count); 0 otherwise and for an empty name.
void FileExists(const std::string& file, int& exists);

// Starts a search: buffer becomes 43 blanks, then the find result. err = 1 when nothing
// matches. The program's own transfer area is back in place when these return.
void FindFirstFile(const std::string& pattern, std::string& buffer, int& err, const int& attr);
// Continues the search kept in buffer. err = 2 (and DOS is not asked) when buffer is not 43
// characters; else 1 when there are no more entries. pattern and attr are not used.
void FindNextFile(const std::string& pattern, std::string& buffer, int& err, const int& attr);

// Reads the entries that match pattern and pass filter into table rows 1 to count. An empty
// pattern becomes the current directory's "*.*" (in the caller's variable). count is the number of
// entries taken, also when it exceeds the table's last row; rows past it are not stored.
// filter: "N" takes entries without attribute bits, R H S V D A those with that bit (upper
// case only).
void ReadDirectory(std::string& pattern, DirectoryTable& table, const std::string& filter, int& count);
inline void ReadDirectory(std::string&& pattern, DirectoryTable& table, const std::string& filter,
                          int& count) {
  ReadDirectory(pattern, table, filter, count);
}

// Decodes a find result.
void ParseDirEntry(const std::string& buffer, DirEntry& entry);

// path: "" for the current drive or a text starting with a drive letter; becomes "C:\" or
// "C:\LETTERS\OLD", or "" when DOS refuses.
void GetCurrentDir(std::string& path);
// drive = "C:" for drive C.
void GetCurrentDrive(std::string& drive);
// Makes drive ("D" or "D:") current; ok = 1 when it is current afterwards.
void SelectDrive(const std::string& drive, int& ok);
// exists = 1 when drive can be selected; the current drive stays current.
void DriveExists(const std::string& drive, int& exists);
// DOS's free-space figures for the drive named by drive's first letter; an empty drive becomes
// the current one (in the caller's variable). An invalid drive gives sectorsPerCluster = -1.
void GetDiskFree(std::string& drive, int& totalClusters, int& sectorsPerCluster,
                 int& bytesPerSector, int& freeClusters);
inline void GetDiskFree(std::string&& drive, int& totalClusters, int& sectorsPerCluster,
                        int& bytesPerSector, int& freeClusters) {
  GetDiskFree(drive, totalClusters, sectorsPerCluster, bytesPerSector, freeClusters);
}

// attr = the attribute letters of file; ok = 0 and attr = "" when DOS refuses.
void GetFileAttributes(const std::string& file, std::string& attr, int& ok);
// Gives file exactly the attributes R, H, S and A that attr names (upper case); directories
// and volume labels are refused.
void SetFileAttributes(const std::string& file, const std::string& attr, int& ok);

void DeleteFile(const std::string& file, int& ok);
void MakeDirectory(const std::string& path, int& ok);
void RemoveDirectory(const std::string& path, int& ok);
void ChangeDirectory(const std::string& path, int& ok);

// isSet = 1 when bit (0 to 15) of the 16-bit value is set, else 0; any other bit number
// leaves isSet alone.
void TestBit(const int& value, const int& bit, int& isSet);
// bits = sixteen "1"/"0", bit 15 first.
void WordToBits(const int& value, std::string& bits);
// value = the 16-bit pattern of the last 16 characters of bits (the last one is bit 0); each
// "1" sets its bit. Bit 15 set gives a negative value.
void BitsToWord(const std::string& bits, int& value);
// high = bits 15 to 8, low = bits 7 to 0.
void SplitWord(const int& value, int& high, int& low);

}  // namespace kvy
