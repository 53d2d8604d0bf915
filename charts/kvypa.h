// KVYPA: the programmer's charts: the ASCII, colour and scan-code charts, the start of the
// source lister, and the exits.
#pragma once
#include <string>

#include "lib/toolframe.h"

namespace kvy {

// The program entry: yellow on blue, then the main menu.
void ChartsProgramMain();
// The main menu. Never returns: the program ends or gives way through its Exit menu.
[[noreturn]] void ChartsMainMenu();

// The installation's tables in the viewer; a missing table shows nothing.
void ShowAsciiChart();
void ShowScanCodeChart();
// All 128 pairs of the 16 foreground and 8 background colours; a key ends it.
void ShowColorChart();
// The notice for the source lister, then the lister itself through the command interpreter.
void StartSourceLister();

// The main menu as the tool frame runs it, and its dispatch: the command titles 1 to 4 run
// whatever the item, the Exit menu only on its items 1 and 3.
ToolFrame ChartsMenuFrame();
FrameStep ChartsDispatch(int menu, int item);
const std::string& ChartsMenuBar();

}  // namespace kvy
