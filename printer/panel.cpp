#include "printer/panel.h"

#include <algorithm>

#include "pc/lprint.h"

namespace kvy {

std::string MenuBarText(std::string_view text) {
  std::string bar(text);
  std::replace(bar.begin(), bar.end(), '_', '\xFF');
  return bar;
}

PrinterBytes TextBytes(std::string_view text) { return PrinterBytes(text.begin(), text.end()); }

std::vector<std::string> ExitMenuDefinition(std::string_view main_label) {
  return {"5,22",
          R"("Exit To DOS",9,1,0)",
          R"("~",0,0,0)",
          R"("Exit To Printer Menu",9,1,0)",
          R"("~",0,0,0)",
          "\"" + std::string(main_label) + "\",9,1,0"};
}

std::vector<std::string> JoinDefinition(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

const PrinterCode* FindPrinterCode(const PrinterPanel& panel, int menu, int item) {
  for (const auto& code : panel.codes)
    if (code.menu == menu && code.item == item) return &code;
  return nullptr;
}

void SendPrinterCode(const PrinterBytes& bytes) {
  pc::LPrint(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace kvy
