/*
 * Runs the main menu for choosing a printer and for creating, printing, viewing and deleting
 * labels. The tool frame reports the chosen menu and item, the dispatch runs the operation, and
 * its outcome decides whether the frame carries on or restarts. The label width is passed by
 * reference from the program's main down to the operations: it starts at 0, which stands for no
 * printer chosen, the printer panels receive it, and creating a label is refused while it is 0.
 */
#include "labels/kvylm.h"

#include "labels/labelfiles.h"
#include "labels/printdrv.h"
#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/editor.h"
#include "lib/kwutil5/viewer.h"
#include "lib/newname.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/files.h"
#include "pc/runtime.h"

namespace kvy {

const std::string& LabelMainMenuBar() {
  static const std::string bar = MenuBarText(
      "  Printer_Selection     Tagpressor     Labels     Box_Characters          Exit  ");
  return bar;
}

// Each menu opens with a line whose first number is its item count, 0 for a title without items.
// The "~" entry counts as an item too, which makes Delete Label(s) item 4 in the dispatch.
const std::vector<std::string>& LabelMainMenuDefinition() {
  static const std::vector<std::string> definition = {
      // Printer Selection
      "7,22",
      R"("Epson LQ Series",7,1,0)",
      R"("Epson FX Series",7,1,0)",
      R"("IBM Proprinter",1,1,0)",
      R"("C_Itoh 8510",1,1,0)",
      R"("NEC 1550",1,1,0)",
      R"("NEC Pinwriter Series",5,1,0)",
      R"("Okidata 82/83",1,1,0)",
      // Tagpressor
      "0,0",
      // Labels
      "4,17",
      R"x("Print Label(s)",1,1,0)x",
      R"x("View Label(s)",1,1,0)x",
      R"("~",0,0,0)",
      R"x("Delete Label(s)",1,1,0)x",
      // Box Characters, Exit
      "0,0",
      "0,0",
  };
  return definition;
}

namespace {

constexpr int kMenus = 5;

[[noreturn]] void ExitToOrganizer() {
  MouseHide();
  pc::Color(14, 1);
  pc::Cls();
  StartInPlace("kvyom");
}

}  // namespace

// The typed lines "A", "B" and "" become A, B, an empty line, the mark and two blanks, six in all.
// An empty first line gives no label, and an empty sixth leaves no room for the mark. A shorter
// list without an empty line comes back unfilled.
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

// Returns Restart when it had to refuse, and Done otherwise, even when an empty first line means
// that nothing is written.
MenuOutcome CreateLabel(int& LabelWidth) {
  MouseHide();
  pc::Color(14, 1);
  ClearWorkArea();
  ShowTitleBar();
  if (LabelWidth == 0) {
    ClearWorkArea();
    DrawBox(3, 10, 5, 70, 6, 14, 1, "");
    pc::Color(14, 1);
    CenterText("A printer must be chosen before creating labels.", 4);
    pc::Pause(2);
    return MenuOutcome::Restart;
  }
  ClearWorkArea();
  DrawBox(3, 10, 7, 70, 6, 14, 1, "");
  pc::Color(14, 1);
  CenterText("What is the label file name?", 4);
  CenterText("(Enter only the filename - an extension will be added.)", 5);
  pc::Color(14, 1);
  pc::Locate(6, 12, 1);
  const std::string name = pc::InputValue();
  const std::string directory = SuiteDataDirectory();
  if (name.empty() || !PlainFileName(name, ".lab")) {
    // The name becomes part of a path: only a plain file of the data directory will do.
    WipeBox(3, 7, 10, 70, 1);
    CenterText(name.empty() ? "A filename must be entered." : kNotAFileName, 5);
    pc::Pause(3);
    return MenuOutcome::Restart;
  }
  const std::string file = directory + name + ".lab";

  ClearWorkArea();
  std::vector<std::string> typed;
  // Box n covers rows 3n + 2 to 3n + 4 with its field between: rows 5 to 7 for the first line, 20
  // to 22 for the sixth.
  for (int n = 1; n <= 6; ++n) {
    DrawBox(3 * n + 2, 3, 3 * n + 4, 74, 6, 14, 1, "");
    std::string text;
    EditField(3 * n + 3, 4, LabelWidth, 14, 1, "Line " + std::to_string(n) + " Of Label", text);
    typed.push_back(text);
    // The empty text is stored before the loop ends, because LabelFileLines takes it as the
    // label's end.
    if (text.empty()) break;
  }
  const std::vector<std::string> lines = LabelFileLines(typed);
  if (!lines.empty()) {
    // The whole label goes out in one write, so that a stop part-way never leaves a file whose
    // later labels slip off their six-line places.
    std::string bytes;
    for (const auto& line : lines) bytes += line + "\r\n";
    const int channel = pc::FreeFile();
    // Append puts the new label after those already in the file.
    pc::Open(file, pc::FileMode::Append, channel);
    pc::ChannelGuard guard(channel);
    pc::PrintFile(channel, bytes, false);
  }
  // Six typed lines stay in their boxes until the next operation clears the work area.
  if (typed.size() < 6 || typed.back().empty()) ClearWorkArea();
  MouseShow();
  return MenuOutcome::Done;
}

MenuOutcome ShowBoxCharacters() {
  MouseHide();
  ClearWorkArea();
  const std::string name = SuiteDrive() + ":\\kelv310\\box.tbl";
  int count = 0;
  ViewTextFile(name, 32, 2, 1, 15, 14, 1, 2, count, 21, 76, "", 0);
  ClearWorkArea();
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
      // Items count from 1, and the check must come first because the item becomes an index into
      // panels.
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
  // With the width back at 0, CreateLabel refuses again until a printer panel has set a new one.
  if (outcome == MenuOutcome::RestartNoPrinter) LabelWidth = 0;
  return outcome;
}

void LabelMainMenu(int& LabelWidth) {
  ToolFrame frame;
  frame.menuBarText = LabelMainMenuBar();
  frame.menuDefinition = DefinitionText(LabelMainMenuDefinition());
  frame.menuCount = kMenus;
  // Pairs of title and letter position: the S of Printer_Selection is its ninth character, the b
  // of Labels its third, the x of Exit its second.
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
