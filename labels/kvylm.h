// KVYLM: the label manager's entry, its main menu and label entry; the operations on label
// files are labelfiles.h.
#pragma once
#include <string>
#include <vector>

namespace kvy {

// What an operation called from the main menu reports back.
enum class MenuOutcome {
  Done,              // the pass goes on
  Restart,           // the main menu starts over; the label width stays
  RestartNoPrinter,  // no pitch is chosen any more, then the main menu starts over
};

// The program entry: no pitch chosen, then the main menu.
void LabelProgramMain();
// Never returns: the Exit title starts kvyom in place of the program.
[[noreturn]] void LabelMainMenu(int& LabelWidth);

// The main menu's bar and menu definition.
const std::string& LabelMainMenuBar();
const std::vector<std::string>& LabelMainMenuDefinition();
// The main menu's dispatch of (menu, item); exposed for tests.
MenuOutcome DispatchLabelMenu(int menu, int item, int& LabelWidth);

MenuOutcome ShowBoxCharacters();

// Tagpressor: one label of six lines appended to a label file.
MenuOutcome CreateLabel(int& LabelWidth);
// The lines a label is stored as: the typed lines up to the first empty one, then an empty
// line, a line of character 255 and blank lines to make six. Nothing for an empty first line.
std::vector<std::string> LabelFileLines(const std::vector<std::string>& typed);

}  // namespace kvy
