#include "printer/miscops2.h"

#include <cctype>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/files.h"
#include "lib/kwutil5/viewer.h"
#include "lib/lowlevel/printer.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "printer/buttons.h"
#include "pc/files.h"
#include "pc/lprint.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kFileChannel = 1;
constexpr double kMessageSeconds = 2;

// Text lines counted on a page before it is closed: 55 plain, 52 under the three-line header
// block, so that every page fills the same 60 lines above the form feed.
constexpr int kPageLinesPlain = 55;
constexpr int kPageLinesHeader = 52;
// The footer closes the page on line 60 of a last page; a full page reaches it after four
// empty lines.
constexpr int kFooterLine = 60;
constexpr int kGapBeforeFooter = 4;

const char* const kNoName = "A filename must be entered.";
const char* const kNoFile = "That file doesn't exist. Please try again.";

void YellowOnBlue() { pc::Color(14, 1); }

// A whole key: an extended key is taken with its scan code, so that nothing is left behind for
// the next question.
std::string TakeKey() {
  std::string key = pc::OneKey();
  if (key == std::string(1, '\0')) key += pc::OneKey();
  return key;
}

// Only one plain file can be printed or shown: a pattern would match several, and a directory
// or volume label cannot be read as text, so both are refused like a missing file instead of
// ending the program when the open fails.
bool IsOneFile(const std::string& name) {
  int exists = 0;
  FileExists(name, exists);
  if (exists == 0) return false;
  if (name.find_first_of("*?") != std::string::npos) return false;
  std::string buffer;
  int err = 0;
  FindFirstFile(name, buffer, err, 63);
  if (err != 0 || buffer.size() < 22) return false;
  return (uint8_t(buffer[21]) & (kAttrDirectory | kAttrVolume)) == 0;
}

void SendFooter(int& page) {
  ++page;
  pc::LPrint(std::string(37, ' ') + "*" + pc::NumberText(long(page)) + "*");
}

void SendFormFeed() { pc::LPrint("\x0c"); }

void SendEmptyLines(int count) {
  for (int i = 0; i < count; ++i) pc::LPrint("");
}

void SendHeaderBlock(const std::string& header) {
  pc::LPrint("");
  pc::LPrint(header);
  pc::LPrint("");
}

void ShowPrinting() {
  pc::Color(0, 7);
  pc::Locate(12, 33);
  pc::Print("Printing file.");
  YellowOnBlue();
}

// Prints the open file page by page. With a header every page opens with the header block and
// the progress line is shown again for each line read.
void PrintPages(const std::string* header) {
  const int page_lines = header ? kPageLinesHeader : kPageLinesPlain;
  int n = 0;
  int page = 0;
  if (header) SendHeaderBlock(*header);
  while (!pc::Eof(kFileChannel)) {
    ++n;
    std::string line = pc::LineInputFile(kFileChannel);
    if (header) ShowPrinting();
    std::string key = pc::Inkey();
    if (key == "\x1b") {
      pc::Close(kFileChannel);
      return;
    }
    if (n == page_lines) {
      SendEmptyLines(kGapBeforeFooter);
      SendFooter(page);
      SendFormFeed();
      n = 0;
      if (header) SendHeaderBlock(*header);
      pc::LPrint(line);
    } else if (pc::Eof(kFileChannel)) {
      pc::LPrint(line);
      SendEmptyLines(kFooterLine - n);
      SendFooter(page);
      SendFormFeed();
      pc::Close(kFileChannel);
      return;
    } else {
      pc::LPrint(line);
    }
  }
  SendFormFeed();
  pc::Close(kFileChannel);
}

}  // namespace

void PrintTextFile() {
  YellowOnBlue();
  ClearWorkArea();
  DrawBox(4, 17, 7, 64, 6, 14, 1, "");
  CenterText("What file do you wish to print?", 5);
  pc::Locate(6, 20);
  std::string name = pc::InputValue();
  if (name.empty() || !IsOneFile(name)) {
    WipeBox(4, 7, 17, 64, 1);
    CenterText(name.empty() ? kNoName : kNoFile, 5);
    pc::Pause(kMessageSeconds);
    return;
  }
  ClearWorkArea();
  pc::Open(name, pc::FileMode::Input, kFileChannel);
  for (;;) {
    DrawBox(4, 20, 6, 59, 6, 14, 1, "");
    CenterText("Would you like a page header? (Y/N)", 5);
    std::string key = TakeKey();
    for (char& c : key) c = char(std::toupper(uint8_t(c)));
    ClearWorkArea();
    ShowPrinting();
    if (key == "N") {
      PrintPages(nullptr);
      return;
    }
    if (key != "Y") {
      pc::Close(kFileChannel);
      return;
    }
    DrawBox(4, 22, 7, 58, 6, 14, 1, "");
    CenterText("What is the header for this file?", 5);
    pc::Locate(6, 24);
    std::string header = pc::InputValue();
    ClearWorkArea();
    if (!header.empty()) {
      PrintPages(&header);
      return;
    }
  }
}

void ViewFileCommand() {
  YellowOnBlue();
  ClearWorkArea();
  DrawBox(4, 16, 7, 63, 6, 14, 1, "");
  pc::Locate(5, 25);
  pc::Print("What file do you wish to view?");
  pc::Locate(6, 20);
  std::string name = pc::InputValue();
  if (name.empty()) {
    WipeBox(4, 7, 16, 63, 1);
    CenterText(kNoName, 5);
    pc::Pause(kMessageSeconds);
    return;
  }
  if (!IsOneFile(name)) {
    WipeBox(4, 7, 16, 63, 1);
    pc::Locate(5, 19);
    pc::Print(kNoFile);
    pc::Pause(kMessageSeconds);
    return;
  }
  int max_lines = 500, top = 2, left = 1, fg = 14, frame_fg = 14, bg = 1, style = 5;
  int count = 0, rows = 20, width = 76, mode = 0;
  std::string title;
  ViewTextFile(name, max_lines, top, left, fg, frame_fg, bg, style, count, rows, width, title, mode);
  ClearWorkArea();
}

void PrinterReadyNotice(int& row, int& col) {
  if (PrinterPortReady(1) != 0) return;
  ClearWorkArea();
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  row = 4;
  col = 19;
  pc::Locate(row, col);
  pc::Print("The printer is not ready. Please check it.");
  pc::Pause(kMessageSeconds);
}

namespace {

// Only "1" means LPT1; every other key, 3 and 4 as well, means LPT2, so an exchange never pulls
// an empty table entry into LPT1.
int PortOfKey(const std::string& key) { return key == "1" ? 1 : 2; }

int AskPort(const char* question) {
  ClearWorkArea();
  ShowPortChoices();
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  CenterText(question, 4);
  return PortOfKey(TakeKey());
}

}  // namespace

void SwitchPrinterPort() {
  MouseHide();
  YellowOnBlue();
  int current = AskPort("What printer port are you currently using? ");
  int wanted = AskPort("What printer port do you wish to switch to? ");
  SwapPrinterPorts(current, wanted);
  WipeBox(3, 5, 10, 70, 1);
  pc::Locate(4, 21);
  pc::Print("The current active printer port is LPT" + pc::NumberText(long(wanted)));
  pc::Pause(kMessageSeconds);
  ClearWorkArea();
  MouseShow();
}

}  // namespace kvy
