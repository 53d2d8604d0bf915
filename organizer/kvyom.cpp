/*
 * Defines the main menu and turns each choice in it into a call of the matching operation.
 * OrganizerMain makes an empty selection, OrganizerMainMenu describes the menu to a ToolFrame and
 * runs it, and the frame hands every choice to Dispatch. Dispatch looks the choice up in
 * kDispatch, calls the operation and translates its outcome into staying in the frame or
 * restarting it. The file list and its count are passed by reference all the way, so what one
 * operation selects is there for the next.
 */
#include "organizer/kvyom.h"

#include <cctype>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/showtims.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "organizer/addrfile.h"
#include "organizer/addrprint.h"
#include "organizer/notefile.h"
#include "organizer/noteprint.h"
#include "organizer/selection.h"
#include "pc/runtime.h"

namespace kvy {

const std::string& OrganizerMainMenuBar() {
  static const std::string bar =
      "  Contactfile    Engagementdiary    Jotterly    Tagpressor                Exit  ";
  return bar;
}

// A group's first number counts its items, separators included: 10 for Contactfile. The second is
// the longest item text plus two, as in 21 + 2 = 23. An item's first number is the position of its
// hot letter, so 12 in "Search For Note" means the N. Adding or moving an item shifts the item
// numbers used in kDispatch.
const std::vector<std::string>& OrganizerMainMenuDefinition() {
  // "Add Note(s)" needs the x delimiter, because its text holds a closing parenthesis followed by
  // a quote, which would end a plain raw string.
  static const std::vector<std::string> definition = JoinDefinition({
      // Contactfile: S twice; the engine's rule decides which one a typed S chooses.
      {"10,23",
       R"("Select Address File",1,1,0)",
       R"("~",0,0,0)",
       R"("Add New Address",5,1,0)",
       R"("Print Addresses",1,1,0)",
       R"("~",0,0,0)",
       R"("View Specific Address",6,1,0)",
       R"("View All Addresses",6,1,0)",
       R"("~",0,0,0)",
       R"("Delete Data File",1,1,0)",
       R"("Sort Data File",2,1,0)"},
      // Engagementdiary
      {"3,20",
       R"("Calendar Interface",1,1,0)",
       R"("~",1,1,0)",
       R"("Engagementdiary",1,1,0)"},
      // Jotterly
      {"8,22",
       R"("Select Jotterly File",1,1,0)",
       R"("~",0,0,0)",
       R"x("Add Note(s)",1,1,0)x",
       R"("Print Jotterly",1,1,0)",
       R"("Search For Note",12,1,0)",
       R"("View Jotterly",1,1,0)",
       R"("~",0,0,0)",
       R"("Delete Jotterly File",1,1,0)"},
      // Tagpressor: a command title
      {"0,0"},
      // Exit
      ExitMenuDefinition(),
  });
  return definition;
}

// Each member has to be set here: calling an empty std::function throws std::bad_function_call
// when its item is chosen.
OrganizerOperations StandardOrganizerOperations() {
  OrganizerOperations ops;
  ops.SelectAddressFile = SelectAddressFile;
  ops.AddAddresses = AddAddresses;
  ops.PrintAddresses = PrintAddresses;
  ops.ViewAddress = ViewAddress;
  ops.ViewAllAddresses = ViewAllAddresses;
  ops.DeleteAddressFile = DeleteAddressFile;
  ops.SortByLastName = SortByLastName;
  ops.SortByCity = SortByCity;
  ops.SelectNotesFile = SelectNotesFile;
  ops.AddNotes = AddNotes;
  ops.PrintNotes = PrintNotes;
  ops.SearchNotes = SearchNotes;
  ops.ViewNotes = ViewNotes;
  ops.DeleteNotesFile = DeleteNotesFile;
  return ops;
}

void NoFileSelected() {
  ClearWorkArea();
  DrawBox(3, 5, 5, 75, 6, 14, 1, "");
  CenterText("You must SELECT a file before using this option.", 4);
  pc::Pause(3);
}

std::string TakeKey() {
  std::string key = pc::OneKey();
  // An ordinary key gives one character, an extended key NUL and its scan code, such as NUL and 59
  // for F1. Callers can tell them apart by the length.
  if (key == std::string(1, '\0')) key += pc::OneKey();
  return key;
}

namespace {

constexpr int kMenus = 5;
constexpr int kAnyItem = -100;

OrganizerOutcome SortQuestion(const OrganizerOperations& ops, FileList& list, int& count) {
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  CenterText("Sort by: (L)ast Name or (C)ity?", 4);
  const std::string key = TakeKey();
  // An extended key becomes NUL and matches neither letter, so F9, whose scan code 67 is also the
  // code of C, does not start a sort. The cast keeps bytes above 127 in the range toupper accepts.
  const char c = key.size() == 1 ? char(std::toupper(uint8_t(key[0]))) : '\0';
  if (c == 'L') return ops.SortByLastName(list, count);
  if (c == 'C') return ops.SortByCity(list, count);
  // WipeBox takes both rows and then both columns, DrawBox one corner after the other, so this
  // names the same box as above.
  WipeBox(3, 5, 10, 70, 1);
  CenterText("An incorrect choice was made.", 4);
  pc::Pause(2);
  return OrganizerOutcome::ReturnToStart;
}

// The typed date reaches the Engagementdiary as its command tail and as nothing else: the
// command interpreter takes the line apart itself, so no character in it starts or redirects
// anything.
OrganizerOutcome EngagementDiary() {
  pc::Color(14, 1);
  DrawBox(5, 12, 8, 68, 6, 14, 1, "");
  CenterText("Enter the date in the format of: MM-DD-YYYY", 6);
  pc::Locate(7, 34);
  const std::string date = pc::InputValue();
  if (date.empty()) return OrganizerOutcome::ReturnToStart;
  pc::Cls();
  StartCommandInterpreter("kvyap " + date);
  return OrganizerOutcome::Done;
}

[[noreturn]] void CalendarInterface() {
  WipeBox(0, 26, 0, 81, 1);
  StartInPlace("kvyai");
}

[[noreturn]] void Tagpressor() {
  pc::Color(14, 1);
  pc::Cls();
  StartInPlace("kvylm");
}

enum class Before { Nothing, ClearWorkArea };
enum class After { MouseShow, ClearScreenThenMouseShow };

struct DispatchRow {
  int menu, item;
  Before before;
  OrganizerOutcome (*action)(const OrganizerOperations&, FileList&, int&);
  After after;
};

// Gives every operation a plain function that fits DispatchRow::action. The member is read from
// ops at the time of the call, so a set put in place by a test is the one that runs.
template <OrganizerOperation OrganizerOperations::*op>
OrganizerOutcome Call(const OrganizerOperations& ops, FileList& list, int& count) {
  return (ops.*op)(list, count);
}

// Items are counted with the separators. Every row hides the pointer first; its closing steps
// run only when the operation ends with Done.
const DispatchRow kDispatch[] = {
    {1, 1, Before::Nothing, Call<&OrganizerOperations::SelectAddressFile>, After::MouseShow},
    {1, 3, Before::ClearWorkArea, Call<&OrganizerOperations::AddAddresses>, After::MouseShow},
    {1, 4, Before::ClearWorkArea, Call<&OrganizerOperations::PrintAddresses>, After::MouseShow},
    {1, 6, Before::ClearWorkArea, Call<&OrganizerOperations::ViewAddress>, After::MouseShow},
    {1, 7, Before::ClearWorkArea, Call<&OrganizerOperations::ViewAllAddresses>, After::MouseShow},
    {1, 9, Before::ClearWorkArea, Call<&OrganizerOperations::DeleteAddressFile>, After::MouseShow},
    {1, 10, Before::ClearWorkArea, SortQuestion, After::MouseShow},
    {2, 1, Before::Nothing,
     [](const OrganizerOperations&, FileList&, int&) -> OrganizerOutcome { CalendarInterface(); },
     After::MouseShow},
    {2, 3, Before::Nothing,
     [](const OrganizerOperations&, FileList&, int&) { return EngagementDiary(); }, After::MouseShow},
    {3, 1, Before::Nothing, Call<&OrganizerOperations::SelectNotesFile>,
     After::ClearScreenThenMouseShow},
    {3, 3, Before::Nothing, Call<&OrganizerOperations::AddNotes>, After::MouseShow},
    {3, 4, Before::Nothing, Call<&OrganizerOperations::PrintNotes>, After::MouseShow},
    {3, 5, Before::ClearWorkArea, Call<&OrganizerOperations::SearchNotes>, After::MouseShow},
    {3, 6, Before::Nothing, Call<&OrganizerOperations::ViewNotes>, After::MouseShow},
    {3, 8, Before::Nothing, Call<&OrganizerOperations::DeleteNotesFile>, After::MouseShow},
    // A command title: its menu alone chooses it.
    {4, kAnyItem, Before::Nothing,
     [](const OrganizerOperations&, FileList&, int&) -> OrganizerOutcome { Tagpressor(); },
     After::MouseShow},
    {5, 1, Before::Nothing,
     [](const OrganizerOperations&, FileList&, int&) -> OrganizerOutcome { ExitToDos(); },
     After::MouseShow},
    {5, 3, Before::Nothing,
     [](const OrganizerOperations&, FileList&, int&) -> OrganizerOutcome { ExitToMainMenu(); },
     After::MouseShow},
};

// Leaves the list at least one entry long and blanks the entries instead of removing them, so a
// longer list keeps its size.
void EmptySelection(FileList& list, int& count) {
  if (list.empty()) list.resize(1);
  for (auto& entry : list) entry.clear();
  count = 0;
}

FrameStep Dispatch(const OrganizerOperations& ops, FileList& list, int& count, int menu, int item) {
  for (const DispatchRow& row : kDispatch) {
    // The first matching row decides. A choice without a row, such as separator 2 of menu 1, falls
    // through to Stay and leaves the pointer and screen alone.
    if (row.menu != menu || (row.item != kAnyItem && row.item != item)) continue;
    MouseHide();
    if (row.before == Before::ClearWorkArea) {
      pc::Color(14, 1);
      ClearWorkArea();
    }
    switch (row.action(ops, list, count)) {
      case OrganizerOutcome::Done:
        if (row.after == After::ClearScreenThenMouseShow) {
          pc::Color(14, 1);
          pc::Cls();
        }
        MouseShow();
        return FrameStep::Stay;
      // Both restarts skip the row's closing steps; this one also drops the selection, which
      // ReturnToStart keeps.
      case OrganizerOutcome::RestartMainMenu:
        EmptySelection(list, count);
        return FrameStep::Restart;
      case OrganizerOutcome::ReturnToStart:
        return FrameStep::Restart;
    }
  }
  return FrameStep::Stay;
}

}  // namespace

void OrganizerMainMenu(FileList& CurrentFileList, int& CurrentFileCount,
                       const OrganizerOperations& operations) {
  ToolFrame frame;
  frame.menuBarText = OrganizerMainMenuBar();
  frame.menuDefinition = DefinitionText(OrganizerMainMenuDefinition());
  frame.menuCount = kMenus;
  // Engagementdiary and Exit both begin with E, so each takes its second letter, n and x, as its
  // hot letter.
  frame.titleHotPositions = {{2, 2}, {5, 2}};
  frame.clearing = ScreenClearing::WorkArea;
  frame.titleBarOnce = false;
  frame.itemPreset = 0;
  frame.disabledAttribute = 79;
  frame.leadingSteps = [] { ShowTitleBar(); };
  frame.trailingSteps = [] { ShowTimeMonthFirst(); };
  frame.dispatch = [&](int menu, int item) {
    return Dispatch(operations, CurrentFileList, CurrentFileCount, menu, item);
  };
  RunToolFrame(frame);
  // The frame returns only when the dispatch asks to leave, which this menu never does.
  pc::End(0);
}

void OrganizerMainMenu(FileList& CurrentFileList, int& CurrentFileCount) {
  OrganizerMainMenu(CurrentFileList, CurrentFileCount, StandardOrganizerOperations());
}

// The selection lives in this frame for the whole run: OrganizerMainMenu never returns, so the
// references its dispatch holds stay valid.
void OrganizerMain() {
  FileList CurrentFileList(1);
  int CurrentFileCount = 0;
  OrganizerMainMenu(CurrentFileList, CurrentFileCount);
}

}  // namespace kvy
