// The frame every interactive tool's main menu and every printer panel runs: switches, the
// standard screen, the menu tables from the tool's menu definition, the poll loop and the
// dispatch; the mouse routines around it; the installation drive and the two ways of handing
// over to another program.
#pragma once
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lib/pulldown.h"

namespace kvy {

// ---- The mouse ----
// The mouse driver functions the tools call (enumerators, so that they pass as values).
enum MouseFunction : int { kMouseReset = 0, kMouseShowPointer = 1, kMouseHidePointer = 2 };
// The text pointer's masks: the cell keeps its background and shows a bright white diamond.
enum PointerMask : int { kPointerScreenMask = 0x7000, kPointerCursorMask = 0x0F04 };
// The mouse driver call: the four registers in and out; the fifth argument plays no part.
void MouseCall(int& ax, int& bx, int& cx, int& dx, int& spare);
inline void MouseCall(int&& ax, int&& bx, int&& cx, int&& dx, int&& spare = 0) {
  MouseCall(ax, bx, cx, dx, spare);
}
void MouseHide();
// Three show requests: the pointer is visible again after up to three unmatched hides.
void MouseShow();

// ---- Switches ----
// From the upper-cased command tail: "IM" turns the menu engine's mouse calls off; "50" gives
// 50 rows and wins over "43"; "BW" is recognised and changes nothing.
void ReadSwitches(const std::string& commandTail, int& mouseFlag, int& rows);

// ---- Menu definitions ----
// Fills items and widths of menus 1 to menuCount from the definition text, one entry a line
// (blank lines are skipped): "count,width", then per item "label",hot,enabled,flag. A definition
// with more menus or items than the tables hold, or with a line that is not of that form, ends
// the program with a message naming the line.
void LoadMenuDefinition(const std::string& definition, int menuCount, MenuTables& tables);
// A definition kept as one entry a line, as the loading reads it.
std::string DefinitionText(const std::vector<std::string>& lines);
// A definition made of parts: a tool's or a panel's own menus and its Exit menu.
std::vector<std::string> JoinDefinition(std::initializer_list<std::vector<std::string>> parts);
// The Exit menu that ends every main menu and printer panel: "Exit To DOS", then each further
// way out after a separator (a tool's: "Exit To Main Menu"), the menu two columns wider than its
// longest label.
std::vector<std::string> ExitMenuDefinition(
    std::initializer_list<std::string_view> further = {"Exit To Main Menu"});

// Bar text written with '_' for character 255, which shows as a blank but keeps a title of
// several words together.
std::string MenuBarText(std::string_view text);

// ---- The frame ----
enum class ScreenClearing { WholeScreen, WorkArea };

// What the dispatch asks of the frame once an operation has finished.
enum class FrameStep {
  Stay,     // redraw the bar and poll on
  Restart,  // run the start again: fresh tables, menu 1
  Leave,    // return from RunToolFrame (a printer panel's way back to its caller)
};

struct ToolFrame {
  std::string menuBarText;
  std::string menuDefinition;
  int menuCount = 0;
  // Titles whose hot letter is not their first: (menu, position in the title).
  std::vector<std::pair<int, int>> titleHotPositions;
  ScreenClearing clearing = ScreenClearing::WholeScreen;
  // The identification line drawn once before the loop.
  bool titleBarOnce = true;
  int itemPreset = 0;
  int disabledAttribute = 7;
  // How the start shows the pointer after drawing the bar; MouseShow when empty.
  std::function<void()> showPointer;
  // Each pass: leadingSteps, the poll, on activation beforeMenu, the engine and the dispatch,
  // then trailingSteps. The dispatch is not called when the user cancelled.
  std::function<void()> leadingSteps;
  std::function<void()> trailingSteps;
  std::function<void()> beforeMenu;
  std::function<FrameStep(int menu, int item)> dispatch;
};

// Runs the tool's start and its loop; returns only when the dispatch says Leave.
void RunToolFrame(const ToolFrame& tool);

// ---- Leaving ----
// White on black, a clear screen, and the program ends.
[[noreturn]] void ExitToDos();
// Yellow on blue, a clear screen, and the suite's main menu program in place of this one.
[[noreturn]] void ExitToMainMenu();

// ---- The installation and other programs ----
// The drive letter on the first line of "c:\kvy.cfg", read afresh at every use. Anything but one
// letter ends the program with a message naming the file.
std::string SuiteDrive();
// Where the tools keep their data files, read afresh like SuiteDrive: the drive letter followed
// by ":\kelv310\data\", so that a file name can follow it directly.
std::string SuiteDataDirectory();
// The letter a first line of "c:\kvy.cfg" names, upper-cased; empty when it names none.
std::string DriveLetterOfLine(const std::string& line);
// The suite's program `name` (".EXE" added when it has no extension) in place of this one.
[[noreturn]] void StartInPlace(const std::string& name);
// The command line through the command interpreter; an empty line gives the user a shell.
void StartCommandInterpreter(const std::string& commandLine);

}  // namespace kvy
