// KVYALPS1: the panel for Alps 24-pin printers, which take the Epson ESC/P command set: the
// Epson 24-pin panel in all but three things.
#include <algorithm>
#include <string>

#include "printer/panel.h"

namespace kvy {

const PrinterPanel& Alps24PinPanelData() {
  static const PrinterPanel panel = [] {
    PrinterPanel alps = Epson24PinPanelData();
    // The last of the Languages is the Legal character set (ESC R 64) where the Epson panel has
    // USA (ESC R 0).
    std::replace(alps.definition.begin(), alps.definition.end(), std::string(R"("USA",1,1,0)"),
                 std::string(R"("Legal",1,1,0)"));
    for (PrinterCode& code : alps.codes)
      if (code.menu == 2 && code.item == 10) code.bytes = {kEsc, 'R', 64};
    // The Exit menu's last item reads "Exit To Main".
    alps.definition.back() = PanelExitMenuDefinition("Exit To Main").back();
    // The mouse driver is reset after the set-up, which puts the pointer in the middle.
    alps.pointer = PanelPointer::Reset;
    return alps;
  }();
  return panel;
}

void Alps24PinPanel() { RunPrinterPanel(Alps24PinPanelData()); }

}  // namespace kvy
