// KVYPR: the printer utility's entry and its main menu.
#pragma once
#include <string>
#include <vector>

namespace kvy {

// The program entry: the notice that asks for a ready printer, then the printer main menu.
void PrinterUtilityMain();
// The printer main menu. Never returns: the program ends or gives way through its Exit menu.
[[noreturn]] void PrinterMainMenu();

// The main menu's bar and menu definition.
const std::string& PrinterMainMenuBar();
const std::vector<std::string>& PrinterMainMenuDefinition();

}  // namespace kvy
