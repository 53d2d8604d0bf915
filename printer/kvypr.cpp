#include "printer/kvypr.h"

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/runtime.h"
#include "printer/miscops2.h"
#include "printer/panel.h"
#include "printer/spoolmnu.h"

namespace kvy {

const std::string& PrinterMainMenuBar() {
  static const std::string bar = MenuBarText(
      "  9_Pin   24_Pin   Print_File   View_File   Print_Spooler   DOS_Shell     Exit  ");
  return bar;
}

const std::vector<std::string>& PrinterMainMenuDefinition() {
  static const std::vector<std::string> definition = JoinDefinition({
      // 9 Pin
      {"4,16",
       R"("C_Itoh 8510",1,1,0)",
       R"("IBM Proprinter",1,1,0)",
       R"("NEC 1550",1,1,0)",
       R"("Okidata 82/83",1,1,0)"},
      // 24 Pin
      {"4,15",
       R"("Alps 24 Pin",1,1,0)",
       R"("Citizen 120-D",1,1,0)",
       R"("Epson 24 Pin",1,1,0)",
       R"("NEC 24 Pin",1,1,0)"},
      // Print File, View File
      {"0,0"},
      {"0,0"},
      // Print Spooler; S is taken by Spool Start, so Spool Suspend answers to u.
      {"8,15",
       R"("Spool Add",7,1,0)",
       R"("Spool Check",7,1,0)",
       R"("Spool Delete",7,1,0)",
       R"("Spool Flush",7,1,0)",
       R"("Spool List",7,1,0)",
       R"("~",0,0,0)",
       R"("Spool Start",7,1,0)",
       R"("Spool Suspend",8,1,0)"},
      // DOS Shell
      {"0,0"},
      // Exit
      ExitMenuDefinition(),
  });
  return definition;
}

namespace {

constexpr int kMenus = 7;

// Print File and View File: the operation draws on a clean work area, and the identification
// line comes back afterwards.
void RunFileOperation(void (*operation)()) {
  MouseHide();
  pc::Color(14, 1);
  operation();
  ClearWorkArea();
  MouseShow();
  ShowTitleBar();
}

// Row 25 stays blank after the shell until something draws the identification line again.
void DosShell() {
  MouseHide();
  pc::Color(14, 1);
  pc::Cls();
  CenterText("Type EXIT to reenter Kelvary III.", 2);
  pc::Color(7, 0);
  StartCommandInterpreter("");
  pc::Color(14, 1);
  pc::Cls();
  MouseShow();
}

// A panel returns only through "Exit To Printer Menu"; the main menu then builds its screen
// afresh and opens on 9 Pin again.
FrameStep Panel(void (*panel)()) {
  panel();
  return FrameStep::Restart;
}

FrameStep Dispatch(int menu, int item) {
  switch (menu) {
    case 1:
      if (item == 1 || item == 3) return Panel(CItoh8510Panel);
      if (item == 2) return Panel(IbmProprinterPanel);
      if (item == 4) return Panel(Okidata8283Panel);
      break;
    case 2:
      if (item == 1) return Panel(Alps24PinPanel);
      if (item == 2) return Panel(Citizen120DPanel);
      if (item == 3) return Panel(Epson24PinPanel);
      if (item == 4) return Panel(Nec24PinPanel);
      break;
    case 3:
      RunFileOperation(PrintTextFile);
      break;
    case 4:
      RunFileOperation(ViewFileCommand);
      break;
    case 5:
      // The spooler operations hide and show the pointer themselves.
      switch (item) {
        case 1: SpoolAdd(); break;
        case 2: SpoolCheck(); break;
        case 3: SpoolDelete(); break;
        case 4: SpoolFlush(); break;
        case 5: SpoolList(); break;
        case 7: SpoolStart(); break;
        case 8: SpoolSuspend(); break;
        default: break;
      }
      break;
    case 6:
      DosShell();
      break;
    case 7:
      if (item == 1) ExitToDos();
      if (item == 3) ExitToMainMenu();
      break;
  }
  return FrameStep::Stay;
}

}  // namespace

void PrinterMainMenu() {
  ToolFrame frame;
  frame.menuBarText = PrinterMainMenuBar();
  frame.menuDefinition = DefinitionText(PrinterMainMenuDefinition());
  frame.menuCount = kMenus;
  frame.titleHotPositions = {{5, 7}, {7, 2}};
  frame.clearing = ScreenClearing::WholeScreen;
  frame.titleBarOnce = true;
  frame.leadingSteps = [] { ShowTimeMonthFirst(); };
  frame.dispatch = Dispatch;
  RunToolFrame(frame);
  // The frame returns only when the dispatch asks to leave, which this menu never does.
  pc::End(0);
}

void PrinterUtilityMain() {
  pc::Color(14, 1);
  pc::Cls();
  DrawBox(3, 18, 6, 62, 6, 14, 1, "");
  CenterText("Please insure the printer is on and is", 4);
  CenterText("loaded with paper.", 5);
  CenterText("Press any key to continue.", 8);
  // Only a key ends the notice; the mouse does not.
  while (pc::Inkey().empty()) {
  }
  PrinterMainMenu();
}

}  // namespace kvy
