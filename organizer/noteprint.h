// Note files: printing and searching.
#pragma once

#include <string>

#include "organizer/kvyom.h"

namespace kvy {

// Prints the current note file on LPT1 with the default, a custom or no page header, ending
// with one form feed; Esc stops it.
OrganizerOutcome PrintNotes(FileList& CurrentFileList, int& CurrentFileCount);
// Shows every line of the current file that holds the typed text, one a screen.
OrganizerOutcome SearchNotes(FileList& CurrentFileList, int& CurrentFileCount);

// SSRCH: found := -1 when needle, without its leading and trailing blanks, occurs in line,
// both upper-cased (a to z only); else 0. An empty line holds nothing, an empty needle is in
// every other line.
void StringSearch(const std::string& needle, const std::string& line, int& found);

// The same test with the needle made ready once for a whole file of lines: trimmed and
// upper-cased when it is made, each line then only upper-cased into a buffer kept for the next.
class NoteSearch {
 public:
  explicit NoteSearch(const std::string& needle);
  // -1 when the key occurs in line, else 0, as StringSearch answers.
  int Found(const std::string& line);

 private:
  std::string key_;
  std::string upper_;
};

// The second line of the default page header.
inline constexpr const char* kNotesHeaderNotice = "Notes printed from the Kelvary III Jotterly";

}  // namespace kvy
