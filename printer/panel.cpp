/*
 * Runs a printer panel from its data: the tool frame draws the bar and menus and hands each choice
 * to DispatchPanel, which sends a code sequence, runs a command or leaves. The answer tells the
 * frame whether to stay in its loop, set up the screen again or return. File operations and the
 * shell hide the pointer first, since they write over the screen.
 */
#include "printer/panel.h"


#include "lib/center.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/lprint.h"
#include "pc/runtime.h"
#include "printer/miscops2.h"

namespace kvy {

PrinterBytes TextBytes(std::string_view text) { return PrinterBytes(text.begin(), text.end()); }

std::vector<std::string> PanelExitMenuDefinition(std::string_view main_label) {
  return ExitMenuDefinition({"Exit To Printer Menu", main_label});
}

// The first match wins. The pointer leads into the panel's own table and lasts as long as that
// table is unchanged.
const PrinterCode* FindPrinterCode(const PrinterPanel& panel, int menu, int item) {
  for (const auto& code : panel.codes)
    if (code.menu == menu && code.item == item) return &code;
  return nullptr;
}

void SendPrinterCode(const PrinterBytes& bytes) {
  // The explicit length keeps a NUL inside a sequence from ending it.
  pc::LPrint(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void MouseResetShow() {
  MouseCall(kMouseReset, 0, 0, 0);
  MouseCall(kMouseShowPointer, 0, 0, 0);
  MouseCall(kMouseShowPointer, 0, kPointerScreenMask, kPointerCursorMask);
}

namespace {

void ShowPanelPointer(const PrinterPanel& panel) {
  if (panel.pointer == PanelPointer::Reset) {
    MouseResetShow();
  } else {
    MouseShow();
  }
}

const PanelCommand* FindCommand(const PrinterPanel& panel, int menu, int item) {
  // Item 0 matches whatever item comes with the title.
  for (const auto& command : panel.commands)
    if (command.menu == menu && (command.item == 0 || command.item == item)) return &command;
  return nullptr;
}

// Print File and View File leave the work area blue; unlike the printer main menu, a panel does
// not draw the identification line again.
void RunFileOperation(const PrinterPanel& panel, PanelOperation operation) {
  MouseHide();
  if (operation == PanelOperation::PrintFile) {
    PrintTextFile();
  } else {
    ViewFileCommand();
  }
  ClearWorkArea();
  ShowPanelPointer(panel);
}

// The pointer stays hidden here; the set-up that follows Restart shows it again.
void PanelShell() {
  MouseHide();
  pc::Color(7, 0);
  pc::Cls();
  CenterText("Type EXIT to return to Kelvary III.", 2);
  CenterText(" ", 3);
  StartCommandInterpreter("");
  pc::Color(14, 1);
}

// The code table is searched first, so an entry there would hide an Exit item or command with the
// same numbers.
FrameStep DispatchPanel(const PrinterPanel& panel, int menu, int item) {
  if (const PrinterCode* code = FindPrinterCode(panel, menu, item)) {
    SendPrinterCode(code->bytes);
    return FrameStep::Stay;
  }
  if (menu == panel.exit_menu()) {
    switch (item) {
      // Relies on ExitToDos not returning, otherwise control would run on into case 3.
      case 1:
        ExitToDos();
      case 3:
        MouseHide();
        pc::Color(14, 1);
        pc::Cls();
        return FrameStep::Leave;
      case 5:
        ExitToMainMenu();
      default:
        return FrameStep::Stay;
    }
  }
  const PanelCommand* command = FindCommand(panel, menu, item);
  if (!command) return FrameStep::Stay;
  switch (command->operation) {
    case PanelOperation::PrintFile:
    case PanelOperation::ViewFile:
      RunFileOperation(panel, command->operation);
      return FrameStep::Stay;
    case PanelOperation::Port:
      SwitchPrinterPort();  // hides and shows the pointer itself
      return FrameStep::Stay;
    case PanelOperation::Shell:
      PanelShell();
      return FrameStep::Restart;
  }
  return FrameStep::Stay;
}

}  // namespace

void RunPrinterPanel(const PrinterPanel& panel) {
  ToolFrame frame;
  frame.menuBarText = panel.bar;
  frame.menuDefinition = DefinitionText(panel.definition);
  frame.menuCount = panel.menu_count();
  // Hot letters at position 1 are left out; "L Margin", menu 3 with M as its third character,
  // gives the pair (3, 3).
  for (int m = 1; m <= panel.menu_count(); ++m)
    if (panel.title_hot_pos[size_t(m - 1)] != 1)
      frame.titleHotPositions.emplace_back(m, panel.title_hot_pos[size_t(m - 1)]);
  frame.clearing = ScreenClearing::WholeScreen;
  frame.titleBarOnce = true;
  // The captured reference is good because RunToolFrame finishes before this function does.
  frame.showPointer = [&panel] { ShowPanelPointer(panel); };
  frame.leadingSteps = [] { ShowTimeDayFirst(); };
  frame.dispatch = [&panel](int menu, int item) { return DispatchPanel(panel, menu, item); };
  RunToolFrame(frame);
}

}  // namespace kvy
