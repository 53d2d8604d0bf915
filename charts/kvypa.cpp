#include "charts/kvypa.h"

#include <string>
#include <vector>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/kwutil5/viewer.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr int kMenus = 5;

const std::vector<std::string>& ChartsMenuDefinition() {
  static const std::vector<std::string> definition = JoinDefinition({
      // ASCII Chart, Color Chart, Scan Code Chart, Code Lister: command titles
      {"0,0"},
      {"0,0"},
      {"0,0"},
      {"0,0"},
      // Exit
      ExitMenuDefinition(),
  });
  return definition;
}

// The keyboard is read without waiting until a key comes; the key is dropped, and the mouse
// is left alone, so a click does not end the wait.
void WaitForKey() {
  while (pc::Inkey().empty()) {
  }
}

void ShowTable(const char* name, int maxLines) {
  MouseHide();
  ClearWorkArea();
  int count = 0;
  ViewTextFile(SuiteDrive() + ":\\kelv310\\" + name, maxLines, 2, 1, 15, 14, 1, 2, count, 21, 76,
               "", 0);
  ClearWorkArea();
  MouseShow();
}

// A text followed by a line end, which here only moves the cursor down: nothing is printed
// below row 23, so the screen never scrolls.
void PrintLineAt(int row, int column, const std::string& text) {
  pc::Locate(row, column);
  pc::PrintLine(text);
}

}  // namespace

const std::string& ChartsMenuBar() {
  static const std::string bar = MenuBarText(
      "  ASCII_Chart   Color_Chart   Scan_Code_Chart   Code_Lister                Exit ");
  return bar;
}

void ShowAsciiChart() { ShowTable("ascii.tbl", 120); }

void ShowScanCodeChart() { ShowTable("keyscan.tbl", 56); }

void ShowColorChart() {
  MouseHide();
  pc::Color(14, 1);
  ClearWorkArea();
  ShowTitleBar();
  // The frame covers the date and clock line; the next pass of the menu brings it back.
  DrawBox(2, 1, 24, 80, 2, 14, 1, "");
  CenterText("Programmer's Color Chart", 3);

  pc::Color(15, 1);
  PrintLineAt(5, 12, "NORMAL FOREGROUND");
  PrintLineAt(5, 36, "HIGH INTENSITY FOREGROUND");
  PrintLineAt(5, 68, "(BACKGROUND)");
  PrintLineAt(6, 4, " 0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15");
  PrintLineAt(7, 4, "BLK BLU GRN CYN RED MAG BRN WHT GRY BLU GRN CYN RED MAG YEL WHT");
  static const char* const kBackgrounds[8] = {"0 (BLACK)", "1 (BLUE)",    "2 (GREEN)", "3 (CYAN)",
                                              "4 (RED)",   "5 (MAGENTA)", "6 (BROWN)", "7 (WHITE)"};
  for (int b = 0; b < 8; ++b) PrintLineAt(9 + 2 * b, 69, kBackgrounds[b]);

  // Each sample stands under its colour's number and name; where foreground and background
  // are equal it cannot be seen.
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f) {
      pc::Color(f, b);
      PrintLineAt(9 + 2 * b, 4 + 4 * f, "Vux");
    }

  pc::Color(14, 1);
  WaitForKey();
  ClearWorkArea();
}

void StartSourceLister() {
  MouseHide();
  ClearWorkArea();
  DrawBox(3, 10, 8, 70, 2, 14, 1, "");
  CenterText("Enter the path & full source code name of the file to be", 4);
  CenterText("printed when the source lister prompts you for a file name.", 5);
  CenterText("Press any key to continue.", 7);
  WaitForKey();
  pc::Cls();
  // The bare name: the command interpreter finds the lister by its own search, not in the
  // installation directory, and says so itself when there is none.
  StartCommandInterpreter("kvyls");
  pc::Pause(2);
  pc::Cls();
  ShowTitleBar();
  MouseShow();
}

FrameStep ChartsDispatch(int menu, int item) {
  switch (menu) {
    case 1:
      ShowAsciiChart();
      break;
    case 2:
      ShowColorChart();
      ShowTitleBar();
      MouseShow();
      break;
    case 3:
      ShowScanCodeChart();
      break;
    case 4:
      StartSourceLister();
      break;
    case 5:
      if (item == 1) ExitToDos();
      if (item == 3) ExitToMainMenu();
      break;
  }
  return FrameStep::Stay;
}

ToolFrame ChartsMenuFrame() {
  ToolFrame frame;
  frame.menuBarText = ChartsMenuBar();
  frame.menuDefinition = DefinitionText(ChartsMenuDefinition());
  frame.menuCount = kMenus;
  frame.titleHotPositions = {{4, 6}, {5, 2}};
  frame.clearing = ScreenClearing::WholeScreen;
  frame.titleBarOnce = true;
  frame.itemPreset = 1;
  frame.disabledAttribute = 7;
  frame.leadingSteps = [] {
    pc::Color(14, 1);
    ShowTimeMonthFirst();
  };
  // Whatever an operation left on row 25 is put right each time the menu opens.
  frame.beforeMenu = [] { ShowTitleBar(); };
  frame.dispatch = ChartsDispatch;
  return frame;
}

void ChartsMainMenu() {
  RunToolFrame(ChartsMenuFrame());
  // The frame returns only when the dispatch asks to leave, which this menu never does.
  pc::End(0);
}

void ChartsProgramMain() {
  pc::Color(14, 1);
  ChartsMainMenu();
}

}  // namespace kvy
