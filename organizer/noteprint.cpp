/*
 * Prints the current note file on the printer and shows the lines that hold a typed text. Both
 * operations read the file line by line on the same channel, and a guard gives that channel back
 * on the early ways out too. They differ in order: printing checks the selection and the printer
 * and opens the file before its question, while searching asks for its text first and only then
 * looks at the selection. NoteSearch does the matching, with its key prepared once per search.
 */
#include "organizer/noteprint.h"

#include <cstdint>
#include <string>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/dates.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "lib/portchk1.h"
#include "organizer/selection.h"
#include "pc/access.h"
#include "pc/dosnames.h"
#include "pc/files.h"
#include "pc/lprint.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kNoteChannel = 1;
constexpr char kEsc = 0x1B;

void Box(int top, int left, int bottom, int right) { DrawBox(top, left, bottom, right, 6, 14, 1, ""); }

// 13:07:09 comes out as " 1:07:09 pm": a one-digit hour keeps a leading blank.
std::string Time12() {
  std::string out;
  FormatTime12(pc::TimeText(), out);
  return out;
}

void PrintDefaultHeader() {
  pc::LPrint("Jotterly   Version 3.10");
  pc::LPrint(kNotesHeaderNotice);
  pc::LPrint("");
  // Fills SharedDateStrings from the current date, so it has to run before the strings are read
  // below.
  SetDateStrings();
  const DateStrings& d = SharedDateStrings;
  pc::LPrint("DATE:  " + d.WeekdayStr + ", " + d.DayStr + " " + d.MonthStr + " " + d.YearStr);
  pc::LPrint("TIME: " + Time12());
  pc::LPrint("");
  pc::LPrint("");
}

void PrintCustomHeader(const std::string& header) {
  std::string date;
  FormatDate(pc::DateText(), date, 2);
  pc::LPrint(pc::UpperAscii(header));
  pc::LPrint("");
  pc::LPrint("DATE: " + date);
  pc::LPrint("TIME: " + Time12());
  pc::LPrint("");
  pc::LPrint("");
}

// A key wait ends at the next key press and leaves that key in the buffer. The key that ended
// the wait for the last match is still there and would end this wait at once, so that a match
// went by unseen; the buffer is emptied first (head := tail, as the main menu does).
void WaitForNextKey() {
  // Only the low byte of the head pointer is copied. That is enough as the BIOS buffer lies within
  // one 256-byte page and the high bytes agree.
  pc::Poke(0x40, 0x1A, pc::Peek(0x40, 0x1C));
  pc::WaitKey();
}

}  // namespace

OrganizerOutcome PrintNotes(FileList& CurrentFileList, int& CurrentFileCount) {
  // An empty custom header starts the operation over.
  for (;;) {
    ShowTitleBar();
    pc::Color(14, 1);
    // Tested before the path is built, since with no name the path would be the bare data
    // directory.
    if (CurrentFileName(CurrentFileList, CurrentFileCount).empty()) {
      NoFileSelected();
      return OrganizerOutcome::ReturnToStart;
    }
    const std::string path = CurrentFilePath(CurrentFileList, CurrentFileCount);
    // Comes before the file is opened, so a printer that is not ready leaves no channel in use.
    if (!PrinterPortCheck()) return OrganizerOutcome::RestartMainMenu;

    pc::Open(path, pc::FileMode::Input, kNoteChannel);
    pc::ChannelGuard guard(kNoteChannel);
    Box(5, 20, 7, 59);
    CenterText("Would you like a page header?  (Y/N)", 6);
    // An extended key has to arrive whole, so that it equals neither "N" nor "Y" and leaves no
    // second half for a later question.
    const std::string key = pc::UpperAscii(TakeKey());
    pc::Cls();
    if (key == "N") {
      PrintDefaultHeader();
    } else if (key == "Y") {
      Box(5, 18, 8, 61);
      CenterText("What is the header for the Jotterly file?", 6);
      pc::Locate(7, 20);
      const std::string header = pc::InputValue();
      // The continue also runs the guard's destructor, which frees the channel before the next
      // round opens the file again.
      if (header.empty()) continue;
      pc::Cls();
      PrintCustomHeader(header);
    } else {
      return OrganizerOutcome::ReturnToStart;
    }

    while (!pc::Eof(kNoteChannel)) {
      const std::string line = pc::LineInputFile(kNoteChannel);
      // Polled after the read and before the print, so on Esc the line just read is dropped and
      // the paper ends on a finished line. Another key pressed meanwhile is taken and ignored.
      if (pc::Inkey() == std::string(1, kEsc)) return OrganizerOutcome::ReturnToStart;
      pc::LPrint(line);
    }
    pc::LPrint("\f");
    pc::Close(kNoteChannel);
    ClearWorkArea();
    return OrganizerOutcome::Done;
  }
}

OrganizerOutcome SearchNotes(FileList& CurrentFileList, int& CurrentFileCount) {
  Box(3, 10, 6, 70);
  CenterText("What is the string to search for?", 4);
  pc::Locate(5, 12);
  const std::string needle = pc::InputValue();
  // Also clears the screen, so a search without a match ends on a blank one.
  if (!OpenCurrentFile(CurrentFileList, CurrentFileCount, pc::FileMode::Input, kNoteChannel))
    return OrganizerOutcome::ReturnToStart;
  pc::ChannelGuard guard(kNoteChannel);
  NoteSearch search(needle);
  while (!pc::Eof(kNoteChannel)) {
    const std::string line = pc::LineInputFile(kNoteChannel);
    // Empty lines answer 0 even for an empty needle and are passed over.
    if (search.Found(line) == 0) continue;
    pc::Cls();
    pc::Locate(1, 1);
    pc::PrintLine(line);
    CenterText("Press any key to continue.", 25);
    WaitForNextKey();
  }
  pc::Close(kNoteChannel);
  return OrganizerOutcome::Done;
}

void StringSearch(const std::string& needle, const std::string& line, int& found) {
  found = NoteSearch(needle).Found(line);
}

NoteSearch::NoteSearch(const std::string& needle) {
  // Only blanks are trimmed; a tab stays part of the key. For "  smith  " first is 2 and the last
  // non-blank is at 6, which gives 5 characters. A needle of blanks leaves key_ empty.
  const size_t first = needle.find_first_not_of(' ');
  if (first != std::string::npos)
    key_ = pc::UpperAscii(needle.substr(first, needle.find_last_not_of(' ') - first + 1));
}

int NoteSearch::Found(const std::string& line) {
  // Needed because find reports an empty key at position 0 even in an empty string, which would
  // count as a match.
  if (line.empty()) return 0;
  upper_.resize(line.size());
  // Through plain pointers, so that the loop is done many bytes at a time.
  const char* from = line.data();
  char* to = upper_.data();
  for (size_t i = 0, n = line.size(); i < n; ++i) {
    const char c = from[i];
    // One unsigned comparison covers both ends of a to z: 'm' gives 12 and is changed, '{' gives
    // 26 and 'A' wraps round to 224, so both stay as they are.
    to[i] = uint8_t(c - 'a') < 26 ? char(c - ('a' - 'A')) : c;
  }
  return upper_.find(key_) != std::string::npos ? -1 : 0;
}

}  // namespace kvy
