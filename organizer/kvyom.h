// KVYOM: the contact and note manager's entry, its main menu and the ways an operation ends.
#pragma once
#include <functional>
#include <string>
#include <vector>

namespace kvy {

// How an operation called from the main menu's dispatch ends.
enum class OrganizerOutcome {
  Done,             // the pass goes on
  ReturnToStart,    // the start steps run again; the selection stays
  RestartMainMenu,  // the selection is emptied, then the start steps run again
};

// The selection: file names as the directory table holds them (blank-filled to 12).
using FileList = std::vector<std::string>;

// An operation the main menu's dispatch calls: it works on the selection and says how it ended.
// It is called with the mouse pointer hidden.
using OrganizerOperation = std::function<OrganizerOutcome(FileList&, int&)>;

// The operations behind the menu items. The program uses the standard set; tests put their own
// in place to see what the dispatch does around each one.
struct OrganizerOperations {
  OrganizerOperation SelectAddressFile, AddAddresses, PrintAddresses, ViewAddress,
      ViewAllAddresses, DeleteAddressFile, SortByLastName, SortByCity;
  OrganizerOperation SelectNotesFile, AddNotes, PrintNotes, SearchNotes, ViewNotes,
      DeleteNotesFile;
};
OrganizerOperations StandardOrganizerOperations();

// The program entry: an empty selection, then the main menu.
void OrganizerMain();
// Never returns: the program ends or gives way through the dispatch.
[[noreturn]] void OrganizerMainMenu(FileList& CurrentFileList, int& CurrentFileCount);
[[noreturn]] void OrganizerMainMenu(FileList& CurrentFileList, int& CurrentFileCount,
                                    const OrganizerOperations& operations);

// The main menu's bar and menu definition.
const std::string& OrganizerMainMenuBar();
const std::vector<std::string>& OrganizerMainMenuDefinition();

// The refusal of an operation that needs a current file and has none; the operation then ends
// with ReturnToStart.
void NoFileSelected();

// One key without echo for a one-key question: an extended key whole, with its scan code, so
// that no half of it is left to answer the next question.
std::string TakeKey();

}  // namespace kvy
