// The printer panels: one screen per printer family, whose items send fixed setup sequences to
// the printer. Every panel is data (its bar, title hot letters, menus and code table) run by one
// framework.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/toolframe.h"

namespace kvy {

// The control characters the sequences are written with.
inline constexpr uint8_t kLf = 0x0A, kFf = 0x0C, kSo = 0x0E, kSi = 0x0F, kDc2 = 0x12, kCan = 0x18,
                         kEsc = 0x1B, kFs = 0x1C, kGs = 0x1D, kRs = 0x1E, kUs = 0x1F;

// One printer sequence. Bytes, not text: NUL, LF and FF occur inside sequences.
using PrinterBytes = std::vector<uint8_t>;

// The sequence an item sends. The item is counted as the menu engine counts it, separators
// included.
struct PrinterCode {
  int menu = 0;
  int item = 0;
  PrinterBytes bytes;
};

// The items of a panel that do something other than print a sequence. The Exit menu is not
// listed: it is the same in every panel and always the last menu.
enum class PanelOperation { PrintFile, ViewFile, Port, Shell };

struct PanelCommand {
  int menu = 0;
  int item = 0;  // 0: a title without drop-down, whatever item the engine returns with it
  PanelOperation operation = PanelOperation::PrintFile;
};

// How the pointer comes back after the set-up and after Print File and View File.
enum class PanelPointer {
  Show,   // where it was
  Reset,  // the mouse driver is reset, which puts the pointer at the centre of the screen
};

struct PrinterPanel {
  std::string bar;                      // the menu bar text, character 255 inside two-word titles
  std::vector<int> title_hot_pos;       // menus 1 to n: the hot letter's position in each title
  std::vector<std::string> definition;  // the menu definition text, the Exit menu last
  std::vector<PrinterCode> codes;       // the code table
  std::vector<PanelCommand> commands;
  PanelPointer pointer = PanelPointer::Show;

  int menu_count() const { return static_cast<int>(title_hot_pos.size()); }
  int exit_menu() const { return menu_count(); }
};

// The bytes of a printable text, for the panels' test lines.
PrinterBytes TextBytes(std::string_view text);
// The Exit menu that ends every panel: the tools' Exit menu with "Exit To Printer Menu" before
// main_label.
std::vector<std::string> PanelExitMenuDefinition(std::string_view main_label = "Exit To Main Menu");

// The entry the panel's code table holds for (menu, item), or none.
const PrinterCode* FindPrinterCode(const PrinterPanel& panel, int menu, int item);
// Sends a sequence to the printer as one line, ending CR LF like all printer output.
void SendPrinterCode(const PrinterBytes& bytes);

// Runs a panel: its set-up, then its loop until "Exit To Printer Menu" returns here; the other
// Exit items end or replace the program.
void RunPrinterPanel(const PrinterPanel& panel);

// The Alps panel's way of showing the pointer: the mouse driver is reset, which hides the
// pointer and puts it at the centre of the screen, and the pointer is shown again.
void MouseResetShow();

// The seven panels, called from the printer main menu.
void Alps24PinPanel();
void Epson24PinPanel();
void Citizen120DPanel();
void Nec24PinPanel();
void CItoh8510Panel();
void IbmProprinterPanel();
void Okidata8283Panel();

// The seven panels' data.
const PrinterPanel& Alps24PinPanelData();
const PrinterPanel& Epson24PinPanelData();
const PrinterPanel& Citizen120DPanelData();
const PrinterPanel& Nec24PinPanelData();
const PrinterPanel& CItoh8510PanelData();
const PrinterPanel& IbmProprinterPanelData();
const PrinterPanel& Okidata8283PanelData();

}  // namespace kvy
