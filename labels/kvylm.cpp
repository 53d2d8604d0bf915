#include "labels/kvylm.h"

#include <cmath>

#include "labels/parsefsp.h"
#include "labels/portchk2.h"
#include "labels/printdrv.h"
#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/editor.h"
#include "lib/kwutil5/files.h"
#include "lib/kwutil5/picklist.h"
#include "lib/kwutil5/viewer.h"
#include "lib/newname.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/access.h"
#include "pc/dosfs.h"
#include "pc/files.h"
#include "pc/lprint.h"
#include "pc/runtime.h"

namespace kvy {

const std::string& LabelMainMenuBar() {
  static const std::string bar = MenuBarText(
      "  Printer_Selection     Tagpressor     Labels     Box_Characters          Exit  ");
  return bar;
}

const std::string& LabelMainMenuDefinition() {
  static const std::string definition =
      // Printer Selection
      "7,22\n"
      R"d("Epson LQ Series",7,1,0)d" "\n"
      R"d("Epson FX Series",7,1,0)d" "\n"
      R"d("IBM Proprinter",1,1,0)d" "\n"
      R"d("C_Itoh 8510",1,1,0)d" "\n"
      R"d("NEC 1550",1,1,0)d" "\n"
      R"d("NEC Pinwriter Series",5,1,0)d" "\n"
      R"d("Okidata 82/83",1,1,0)d" "\n"
      // Tagpressor
      "0,0\n"
      // Labels
      "4,17\n"
      R"d("Print Label(s)",1,1,0)d" "\n"
      R"d("View Label(s)",1,1,0)d" "\n"
      R"d("~",0,0,0)d" "\n"
      R"d("Delete Label(s)",1,1,0)d" "\n"
      // Box Characters, Exit
      "0,0\n"
      "0,0\n";
  return definition;
}

namespace {

constexpr int kMenus = 5;
const char* const kDataDirectory = ":\\kelv310\\data\\";

// The file of a marked name, its blank fill and all: DOS takes the blanks that end a name as
// absent.
std::string FullName(const FileSpecParts& parts, const std::string& entry) {
  return parts.drive + ":" + parts.path + (parts.path == "\\" ? "" : "\\") + entry;
}

void WorkAreaBlank() { WipeBox(1, 25, 0, 81, 1); }

[[noreturn]] void ExitToOrganizer() {
  MouseHide();
  pc::Color(14, 1);
  pc::Cls();
  StartInPlace("kvyom");
}

// The line end of the text window, which leaves out the last screen row: on the window's last
// row the window scrolls up instead of the screen.
void WindowLineEnd() {
  const int last = pc::ScreenRows() - 1;
  const int row = pc::CsrLin();
  if (row < last) {
    pc::Locate(row + 1, 1);
    return;
  }
  pc::InterruptRegisters r;
  r.ax = 0x0601;
  r.bx = (pc::CurrentAttribute() & 0xFF) << 8;
  r.cx = 0;
  r.dx = ((last - 1) << 8) | 79;
  pc::CallInterrupt(0x10, r, r);
  pc::Locate(last, 1);
}

// A text line from the cursor's column on; what goes past column 80 goes on from column 1 of
// the next window row.
void WindowPrintLine(const std::string& text) {
  size_t at = 0;
  for (;;) {
    const size_t room = size_t(81 - pc::Pos());
    pc::Print(text.substr(at, room));
    at += room;
    WindowLineEnd();
    if (at >= text.size()) break;
  }
}

}  // namespace

int LabelCopies(const std::string& answer) {
  const double r = std::nearbyint(pc::Val(answer));
  // The count is a 16-bit number: an answer it cannot hold prints nothing, like a negative one.
  if (!(r >= -32768 && r <= 32767)) return 0;
  return int(r);
}

std::vector<std::string> LabelFileLines(const std::vector<std::string>& typed) {
  std::vector<std::string> lines;
  for (size_t n = 0; n < typed.size() && n < 6; ++n) {
    lines.push_back(typed[n]);
    if (!typed[n].empty()) continue;
    if (n == 0) return {};
    // Character 255 marks where a short label ends; blanks fill it to six lines.
    if (n < 5) {
      lines.push_back("\xFF");
      while (lines.size() < 6) lines.push_back(" ");
    }
    return lines;
  }
  return lines;
}

MenuOutcome CreateLabel(int& LabelWidth) {
  MouseHide();
  pc::Color(14, 1);
  WorkAreaBlank();
  ShowTitleBar();
  if (LabelWidth == 0) {
    WorkAreaBlank();
    DrawBox(3, 10, 5, 70, 6, 14, 1, "");
    pc::Color(14, 1);
    CenterText("A printer must be chosen before creating labels.", 4);
    pc::Pause(2);
    return MenuOutcome::Restart;
  }
  WorkAreaBlank();
  DrawBox(3, 10, 7, 70, 6, 14, 1, "");
  pc::Color(14, 1);
  CenterText("What is the label file name?", 4);
  CenterText("(Enter only the filename - an extension will be added.)", 5);
  pc::Color(14, 1);
  pc::Locate(6, 12, 1);
  const std::string name = pc::InputValue();
  const std::string drive = SuiteDrive();
  if (name.empty() || !PlainFileName(name, ".lab")) {
    // The name becomes part of a path: only a plain file of the data directory will do.
    WipeBox(3, 7, 10, 70, 1);
    CenterText(name.empty() ? "A filename must be entered." : kNotAFileName, 5);
    pc::Pause(3);
    return MenuOutcome::Restart;
  }
  const std::string file = drive + kDataDirectory + name + ".lab";

  WorkAreaBlank();
  std::vector<std::string> typed;
  for (int n = 1; n <= 6; ++n) {
    DrawBox(3 * n + 2, 3, 3 * n + 4, 74, 6, 14, 1, "");
    std::string text;
    EditField(3 * n + 3, 4, LabelWidth, 14, 1, "Line " + std::to_string(n) + " Of Label", text);
    typed.push_back(text);
    if (text.empty()) break;
  }
  const std::vector<std::string> lines = LabelFileLines(typed);
  if (!lines.empty()) {
    // The whole label goes out in one write, so that a stop part-way never leaves a file whose
    // later labels slip off their six-line places.
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    const int channel = pc::FreeFile();
    pc::Open(file, pc::FileMode::Append, channel);
    pc::ChannelGuard guard(channel);
    pc::PrintFile(channel, bytes, false);
  }
  // Six typed lines stay in their boxes until the next operation clears the work area.
  if (typed.size() < 6 || typed.back().empty()) WorkAreaBlank();
  MouseShow();
  return MenuOutcome::Done;
}

void ChooseLabelFiles(std::string& spec, LabelFileList& list) {
  list.assign(size_t(kMostLabelFiles) + 1, std::string());
  DirectoryTable table(kMostLabelFiles);
  std::string marks = "Y";
  MouseHide();
  pc::Color(14, 1);
  WipeBox(1, 24, 0, 81, 1);
  spec = SuiteDrive() + kDataDirectory + "*.lab";
  std::string search = spec;
  int count = 0;
  ReadDirectory(search, table, "RHSAN", count);
  if (count > kMostLabelFiles || count == 0) {
    WipeBox(1, 24, 0, 81, 1);
    if (count > kMostLabelFiles) {
      DrawBox(4, 19, 7, 61, 6, 14, 1, "");
      pc::Color(14, 1);
      CenterText("This directory has over 255 entries", 5);
      CenterText("and cannot be shown.", 6);
    } else {
      DrawBox(4, 20, 6, 61, 6, 14, 1, "");
      pc::Color(14, 1);
      CenterText("This directory has no entries in it.", 5);
    }
    pc::Pause(2);
    WorkAreaBlank();
    MouseShow();
    return;
  }
  if (count == 1) {
    pc::Locate(6, 36);
    pc::Print(pc::NumberText(long(count)) + "entry");
  } else {
    pc::Locate(count + 5 > 20 ? 23 : count + 5, 35);
    pc::Print(pc::NumberText(long(count)) + "entries");
  }
  int choice = 0;
  FilePicker(2, 10, 14, 14, 1, 2, 3, 19, table, choice, marks);
  size_t next = 1;
  for (size_t i = 0; i < marks.size() && next <= size_t(kMostLabelFiles); ++i)
    if (marks[i] == '1') list[next++] = table(int(i) + 1, kDirName);
  pc::Color(14, 1);
  WorkAreaBlank();
  MouseShow();
}

MenuOutcome PrintLabelFiles() {
  MouseHide();
  std::string spec;
  LabelFileList list;
  ChooseLabelFiles(spec, list);
  if (!CheckPrinterReady()) return MenuOutcome::RestartNoPrinter;
  pc::Color(14, 1);
  WorkAreaBlank();
  DrawBox(3, 10, 6, 70, 6, 14, 1, "");
  pc::Color(14, 1);
  CenterText("How many labels do you want?", 4);
  pc::Locate(5, 39, 1);
  const std::string answer = pc::InputValue();
  if (answer.empty() || answer == "0") {
    WorkAreaBlank();
    MouseShow();
    return MenuOutcome::Done;
  }
  const int copies = LabelCopies(answer);
  const FileSpecParts parts = SplitFileSpec(spec);
  for (size_t k = 1; k < list.size() && !list[k].empty(); ++k) {
    WorkAreaBlank();
    DrawBox(3, 10, 5, 70, 6, 14, 1, "");
    pc::Color(14, 1);
    CenterText("PRINTING " + list[k], 4);
    pc::Pause(1);
    const std::string file = FullName(parts, list[k]);
    for (int copy = 0; copy < copies; ++copy) {
      const int channel = pc::FreeFile();
      pc::Open(file, pc::FileMode::Input, channel);
      pc::ChannelGuard guard(channel);
      while (!pc::Eof(channel)) {
        const std::string line = pc::LineInputFile(channel);
        if (pc::Inkey() == "\x1b") {
          WorkAreaBlank();
          MouseShow();
          return MenuOutcome::Done;
        }
        pc::LPrint(line);
      }
    }
  }
  WorkAreaBlank();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome ViewLabelFiles() {
  MouseHide();
  std::string spec;
  LabelFileList list;
  ChooseLabelFiles(spec, list);
  pc::Color(14, 1);
  const FileSpecParts parts = SplitFileSpec(spec);
  WipeBox(0, 26, 0, 81, 1);
  pc::Locate(1, 1);
  for (size_t k = 1; k < list.size() && !list[k].empty(); ++k) {
    {
      const int channel = pc::FreeFile();
      pc::Open(FullName(parts, list[k]), pc::FileMode::Input, channel);
      pc::ChannelGuard guard(channel);
      pc::Color(14, 1);
      while (!pc::Eof(channel)) {
        const std::string line = pc::LineInputFile(channel);
        pc::Locate(-1, 25);
        WindowPrintLine(line);
      }
    }
    pc::Color(0, 7);
    const std::string gap(15, ' ');
    CenterText("Jotterly III" + gap + "Press any key to continue." + gap + "Version 3.10", 25);
    pc::Color(14, 1);
    while (pc::Inkey().empty()) {
    }
    pc::Cls();
  }
  WorkAreaBlank();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome DeleteLabelFiles() {
  MouseHide();
  pc::Color(14, 1);
  std::string spec;
  LabelFileList list;
  ChooseLabelFiles(spec, list);
  const FileSpecParts parts = SplitFileSpec(spec);
  const std::string directory =
      pc::UpperAscii(parts.drive) + ":" + pc::UpperAscii(parts.path) + (parts.path == "\\" ? "" : "\\");
  for (size_t k = 1; k < list.size() && !list[k].empty(); ++k) {
    DrawBox(5, 10, 7, 70, 6, 14, 1, "");
    pc::Color(0, 7);
    CenterText("Deleting " + directory + list[k], 6);
    pc::Pause(1);
    pc::Color(14, 1);
    WipeBox(5, 7, 10, 70, 1);
    int ok = 0;
    DeleteFile(directory + list[k], ok);
    WipeBox(5, 7, 10, 70, 1);
    if (ok == 1) {
      CenterText("Label successfully deleted", 6);
      pc::Pause(1);
    } else {
      CenterText("Label not successfully deleted", 6);
      pc::Pause(1);
      WorkAreaBlank();
    }
  }
  WorkAreaBlank();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome ShowBoxCharacters() {
  MouseHide();
  WorkAreaBlank();
  const std::string name = SuiteDrive() + ":\\kelv310\\box.tbl";
  int count = 0;
  ViewTextFile(name, 32, 2, 1, 15, 14, 1, 2, count, 21, 76, "", 0);
  WorkAreaBlank();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome DispatchLabelMenu(int menu, int item, int& LabelWidth) {
  MenuOutcome outcome = MenuOutcome::Done;
  switch (menu) {
    case 1: {
      MenuOutcome (*const panels[])(int&) = {SelectEpsonLqPitch, SelectEpsonFxPitch,
                                             SelectIbmProprinterPitch, SelectCItohPitch,
                                             SelectCItohPitch, SelectNecPinwriterPitch,
                                             SelectOkidataPitch};
      if (item < 1 || item > 7) break;
      outcome = panels[item - 1](LabelWidth);
      MouseShow();
      break;
    }
    case 2:
      outcome = CreateLabel(LabelWidth);
      MouseShow();
      break;
    case 3:
      if (item == 1) outcome = PrintLabelFiles();
      if (item == 2) {
        outcome = ViewLabelFiles();
        MouseShow();
      }
      if (item == 4) outcome = DeleteLabelFiles();
      break;
    case 4:
      outcome = ShowBoxCharacters();
      MouseShow();
      break;
    case 5:
      ExitToOrganizer();
    default:
      break;
  }
  if (outcome == MenuOutcome::RestartNoPrinter) LabelWidth = 0;
  return outcome;
}

void LabelMainMenu(int& LabelWidth) {
  ToolFrame frame;
  frame.menuBarText = LabelMainMenuBar();
  frame.menuDefinition = LabelMainMenuDefinition();
  frame.menuCount = kMenus;
  frame.titleHotPositions = {{1, 9}, {3, 3}, {5, 2}};
  frame.clearing = ScreenClearing::WorkArea;
  frame.titleBarOnce = false;
  frame.disabledAttribute = 79;
  frame.leadingSteps = [] { ShowTitleBar(); };
  frame.trailingSteps = [] { ShowTimeMonthFirst(); };
  frame.dispatch = [&LabelWidth](int menu, int item) {
    return DispatchLabelMenu(menu, item, LabelWidth) == MenuOutcome::Done ? FrameStep::Stay
                                                                          : FrameStep::Restart;
  };
  RunToolFrame(frame);
  // The frame returns only when the dispatch asks to leave, which this menu never does.
  pc::End(0);
}

void LabelProgramMain() {
  int LabelWidth = 0;
  LabelMainMenu(LabelWidth);
}

}  // namespace kvy
