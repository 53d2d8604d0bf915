// The picker the tools start their file operations with: the files of one kind in the suite's
// data directory, listed with FilePicker, and the ones the user marks.
#pragma once
#include <string>
#include <vector>

namespace kvy {

// The most files a pick lists; a directory with more is refused.
constexpr int kMostDataFiles = 255;

// What sets one tool's picker apart from another's.
struct DataFilePicker {
  // The files listed: "*." + extension in the data directory.
  std::string extension;
  // The work area blanked before the directory is read reaches row 24; without it, row 24 keeps
  // what it shows and only rows 2 to 23 are blanked.
  bool clearRow24 = true;
  // Rows 3 to 7 are blanked once more before the count line, and the line ends with a line end;
  // without it the cursor stays after the count line's last word while the list is shown.
  bool countLineEnd = true;
};

// Lists the data directory's files of picker.extension, plain files and whatever carries the R,
// H, S or A bit, with their size, date, time and attribute letters, and lets the user mark any
// of them. list becomes kMostDataFiles + 1 empty entries, and the marked names, blank-filled to
// 12 as the directory table holds them, fill it from entry 1 on in listing order; marked is
// their number. search receives the pattern the directory was read with. A directory with no
// such file or with more than kMostDataFiles of them is refused with a message: the answer is
// false, the list stays empty and marked is left alone.
bool PickDataFiles(const DataFilePicker& picker, std::vector<std::string>& list, int& marked,
                   std::string& search);

}  // namespace kvy
