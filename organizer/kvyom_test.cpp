#include "organizer/kvyom.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/lowlevel/screen.h"
#include "lib/testing/tool_machine.h"
#include "lib/portchk1.h"
#include "pc/keyboard.h"
#include "pc/runtime.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using testing::ToolMachine;
namespace scan = pc::scan;

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

// A column inside each title's cells that is not its hot letter.
constexpr int kTitleColumn[] = {0, 5, 20, 40, 52, 77};

// The title the engine highlights (attribute 07h), or 0 while the bar is closed.
int OpenTitle(pc::testing::TestMachine& t) {
  for (int m = 1; m <= 5; ++m)
    if (t.Attr(1, kTitleColumn[m]) == 0x07) return m;
  return 0;
}

// Every operation replaced by one that notes its call and what it found, leaves a mark in the
// work area for the next call to find, and ends as told.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<bool> workAreaClear;
  std::vector<bool> pointerHidden;
  std::vector<int> countSeen;
  OrganizerOutcome answer = OrganizerOutcome::Done;
};

OrganizerOperations Fakes(Recorder& r, ToolMachine& pm) {
  auto fake = [&r, &pm](const char* name) -> OrganizerOperation {
    return [&r, &pm, name](FileList&, int& count) {
      r.calls.push_back(name);
      r.workAreaClear.push_back(pm.t().Text(12, 1, 4) == "    ");
      r.pointerHidden.push_back(!pm.t().machine().mouse().pointer_visible());
      r.countSeen.push_back(count);
      FastPrint("JUNK", 12, 1, 0x1E);
      return r.answer;
    };
  };
  OrganizerOperations ops;
  ops.SelectAddressFile = fake("SelectAddressFile");
  ops.AddAddresses = fake("AddAddresses");
  ops.PrintAddresses = fake("PrintAddresses");
  ops.ViewAddress = fake("ViewAddress");
  ops.ViewAllAddresses = fake("ViewAllAddresses");
  ops.DeleteAddressFile = fake("DeleteAddressFile");
  ops.SortByLastName = fake("SortByLastName");
  ops.SortByCity = fake("SortByCity");
  ops.SelectNotesFile = fake("SelectNotesFile");
  ops.AddNotes = fake("AddNotes");
  ops.PrintNotes = fake("PrintNotes");
  ops.SearchNotes = fake("SearchNotes");
  ops.ViewNotes = fake("ViewNotes");
  ops.DeleteNotesFile = fake("DeleteNotesFile");
  return ops;
}

// Opens a menu by its title's hot letter (item 1 highlighted), moves down and chooses.
void Choose(Script& s, char title, int downs) {
  s.AltKey(title);
  for (int i = 0; i < downs; ++i) s.Key(scan::kDown);
  s.Type("\r");
}

struct Menu {
  ToolMachine pm;
  Recorder r;
  FileList list = FileList(1);
  int count = 0;
  RunResult Run() {
    OrganizerOperations ops = Fakes(r, pm);
    return pm.t().Run([&] { OrganizerMainMenu(list, count, ops); });
  }
};

TEST(OrganizerMainMenu, StartScreen) {
  ToolMachine pm;
  RunResult r = pm.t().Run(OrganizerMain);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  auto& t = pm.t();
  EXPECT_EQ(t.Row(1),
            "  Contactfile    Engagementdiary    Jotterly    Tagpressor                Exit  ");
  EXPECT_EQ(OrganizerMainMenuBar().size(), 80u);
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(t.Attr(1, c), 0x70) << c;
  EXPECT_NE(t.Row(2).find("Thursday, March 14 1991"), std::string::npos) << t.Row(2);
  EXPECT_EQ(t.Row(25).substr(0, 11), "Kelvary III");
  EXPECT_EQ(t.Row(25).substr(68), "Version 3.10");
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(t.Row(row), Blanks(80)) << row;
  EXPECT_EQ(t.Attr(12, 40), 0x1E);
}

TEST(OrganizerMainMenu, OpensOnAltOrTheLeftButtonAloneOnTheBar) {
  struct Case {
    const char* name;
    std::function<void(Script&)> act;
    bool opens;
  } cases[] = {
      {"Alt", [](Script& s) { s.AltDown(); }, true},
      {"left button on row 1", [](Script& s) { s.Move(5, 1).Press(0); }, true},
      {"both buttons on row 1", [](Script& s) { s.Move(5, 1).Press(1).Press(0); }, false},
      {"right button on row 1", [](Script& s) { s.Move(5, 1).Press(1); }, false},
      {"left button on row 2", [](Script& s) { s.Move(5, 2).Press(0); }, false},
  };
  for (const auto& c : cases) {
    Menu m;
    c.act(m.pm.script());
    RunResult r = m.Run();
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.name << ": " << r.message;
    bool open = false;
    for (int col = 1; col <= 80; ++col) open |= m.pm.t().Attr(1, col) == 0x07;
    EXPECT_EQ(open, c.opens) << c.name;
  }
  // With Alt the bar opens on Contactfile with the title hot letters marked: C, n, J, T, x.
  Menu m;
  m.pm.script().AltDown();
  ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  EXPECT_EQ(OpenTitle(m.pm.t()), 1);
  EXPECT_EQ(m.pm.t().Attr(1, 3), 0x0C);
  for (int col : {19, 37, 49, 76}) EXPECT_EQ(m.pm.t().Attr(1, col), 0x7C) << col;
}

TEST(OrganizerMainMenu, KeysTypedBeforeTheMenuOpensAreDiscarded) {
  Menu m;
  // Unread, "c" and "s" would open Contactfile and choose Select Address File.
  m.pm.script().Type("cs").AltDown().AltUp();
  ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  EXPECT_EQ(OpenTitle(m.pm.t()), 1);
  EXPECT_EQ(m.pm.t().Row(3), Blanks(80)) << "no drop-down open";
  EXPECT_TRUE(m.r.calls.empty());
}

TEST(OrganizerMainMenu, SwitchesSetRowsAndTheEnginesMouse) {
  struct Case {
    const char* tail;
    size_t rows;
  } cases[] = {{"", 25}, {"BW", 25}, {"43", 43}, {"50", 50}, {"43 50", 50}, {"50 43", 50}};
  for (const auto& c : cases) {
    Menu m;
    m.pm.t().machine().set_command_tail(c.tail);
    ASSERT_EQ(m.Run().how, RunResult::How::Exhausted) << c.tail;
    EXPECT_EQ(m.pm.t().Screen().size(), c.rows) << c.tail;
    EXPECT_EQ(m.pm.t().Row(1), OrganizerMainMenuBar()) << c.tail;
    EXPECT_EQ(m.pm.t().Attr(12, 40), 0x1E) << c.tail;
  }
  // The engine asks for press and release counts (functions 5 and 6) unless "IM" is given; the
  // loop polls (function 3) and shows the pointer either way.
  for (const char* tail : {"", "IM"}) {
    Menu m;
    m.pm.t().machine().set_command_tail(tail);
    m.pm.script().Move(5, 1).Press(0).Release(0).Type("\x1b");
    ASSERT_EQ(m.Run().how, RunResult::How::Exhausted) << tail;
    int counts = 0, polls = 0, shows = 0;
    for (const auto& call : m.pm.t().machine().mouse().log()) {
      counts += call.ax == 5 || call.ax == 6;
      polls += call.ax == 3;
      shows += call.ax == 1;
    }
    EXPECT_EQ(counts > 0, std::string(tail).empty()) << tail;
    EXPECT_GT(polls, 0) << tail;
    EXPECT_GT(shows, 0) << tail;
  }
}

// Every row of the dispatch calls its operation with the pointer hidden; the rows of the
// address operations and Search For Note clear the work area first, and Select Jotterly File
// clears the screen after its pick. Each row runs twice, so the second call shows whether the
// mark of the first was cleared.
TEST(OrganizerMainMenu, DispatchCallsEachRowsOperation) {
  struct Case {
    char title;
    int downs;
    const char* operation;
    bool clears;
  } cases[] = {
      {'c', 0, "SelectAddressFile", false}, {'c', 1, "AddAddresses", true},
      {'c', 2, "PrintAddresses", true},     {'c', 3, "ViewAddress", true},
      {'c', 4, "ViewAllAddresses", true},   {'c', 5, "DeleteAddressFile", true},
      {'j', 0, "SelectNotesFile", true},   {'j', 1, "AddNotes", false},
      {'j', 2, "PrintNotes", false},        {'j', 3, "SearchNotes", true},
      {'j', 4, "ViewNotes", false},         {'j', 5, "DeleteNotesFile", false},
  };
  for (const auto& c : cases) {
    Menu m;
    m.count = 0;
    Choose(m.pm.script(), c.title, c.downs);
    Choose(m.pm.script(), c.title, c.downs);
    m.pm.script().AltDown();
    ASSERT_EQ(m.Run().how, RunResult::How::Exhausted) << c.operation;
    ASSERT_EQ(m.r.calls, (std::vector<std::string>{c.operation, c.operation}));
    EXPECT_EQ(m.r.workAreaClear[1], c.clears) << c.operation;
    EXPECT_TRUE(m.r.pointerHidden[0] && m.r.pointerHidden[1]) << c.operation;
    // Done: the pointer is back, the bar drawn again, and the pull-down reopens where it was.
    EXPECT_TRUE(m.pm.t().machine().mouse().pointer_visible()) << c.operation;
    EXPECT_EQ(OpenTitle(m.pm.t()), c.title == 'c' ? 1 : 3) << c.operation;
  }
  // Item 0 of a title with items (a separator chosen with the mouse) runs nothing.
  for (int menu : {1, 2, 3, 5}) {
    Menu m;
    m.pm.script().Click(kTitleColumn[menu], 1).Click(kTitleColumn[menu] < 60 ? kTitleColumn[menu] : 70, 4);
    RunResult r = m.Run();
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << menu << ": " << r.message;
    EXPECT_TRUE(m.r.calls.empty()) << menu;
    EXPECT_TRUE(m.pm.starts().empty()) << menu;
  }
}

// The hot letters of the definition; of the two S of Contactfile the first item wins.
TEST(OrganizerMainMenu, HotLettersChooseTheirItems) {
  struct Case {
    char title, item;
    const char* operation;
  } cases[] = {
      {'c', 's', "SelectAddressFile"}, {'c', 'n', "AddAddresses"},    {'c', 'p', "PrintAddresses"},
      {'c', 'a', "ViewAllAddresses"},  {'c', 'd', "DeleteAddressFile"}, {'j', 's', "SelectNotesFile"},
      {'j', 'a', "AddNotes"},          {'j', 'p', "PrintNotes"},      {'j', 'n', "SearchNotes"},
      {'j', 'v', "ViewNotes"},         {'j', 'd', "DeleteNotesFile"},
  };
  for (const auto& c : cases) {
    Menu m;
    m.pm.script().AltKey(c.title).Type(std::string(1, c.item));
    ASSERT_EQ(m.Run().how, RunResult::How::Exhausted) << c.operation;
    EXPECT_EQ(m.r.calls, std::vector<std::string>{c.operation});
  }
  Menu m;
  m.pm.script().AltKey('c').Type("o");
  ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  EXPECT_EQ(m.pm.t().Text(4, 25, 31), "Sort by: (L)ast Name or (C)ity?");
}

TEST(OrganizerMainMenu, OutcomesGoOnRestartOrEmptyTheSelection) {
  struct Case {
    OrganizerOutcome outcome;
    int reopens;
    int count;
    const char* entry;
  } cases[] = {
      {OrganizerOutcome::Done, 3, 1, "A.NTS       "},
      {OrganizerOutcome::ReturnToStart, 1, 1, "A.NTS       "},
      {OrganizerOutcome::RestartMainMenu, 1, 0, ""},
  };
  for (const auto& c : cases) {
    Menu m;
    m.list = {"", "A.NTS       ", "B.NTS       "};
    m.count = 1;
    m.r.answer = c.outcome;
    // Search For Note, three times over: no outcome nests in another.
    for (int i = 0; i < 3; ++i) Choose(m.pm.script(), 'j', 3);
    m.pm.script().AltDown();
    ASSERT_EQ(m.Run().how, RunResult::How::Exhausted) << int(c.outcome);
    EXPECT_EQ(m.r.calls.size(), 3u);
    EXPECT_EQ(OpenTitle(m.pm.t()), c.reopens) << int(c.outcome);
    EXPECT_EQ(m.count, c.count) << int(c.outcome);
    EXPECT_EQ(m.list[size_t(m.count)], c.entry) << int(c.outcome);
    if (c.outcome == OrganizerOutcome::RestartMainMenu) {
      for (const auto& e : m.list) EXPECT_EQ(e, "");
    }
    // The start steps ran again: a clear work area, the bar, the pointer shown.
    EXPECT_EQ(m.pm.t().Text(12, 1, 4), c.outcome == OrganizerOutcome::Done ? "JUNK" : "    ");
    EXPECT_EQ(m.pm.t().Row(1).substr(0, 13), OrganizerMainMenuBar().substr(0, 13));
  }
}

TEST(OrganizerMainMenu, SortQuestionTakesLOrCInEitherCase) {
  struct Case {
    std::function<void(Script&)> key;
    const char* name;
    const char* operation;  // nullptr: refused
  } cases[] = {
      {[](Script& s) { s.Type("L"); }, "L", "SortByLastName"},
      {[](Script& s) { s.Type("l"); }, "l", "SortByLastName"},
      {[](Script& s) { s.Type("C"); }, "C", "SortByCity"},
      {[](Script& s) { s.Type("c"); }, "c", "SortByCity"},
      {[](Script& s) { s.Type("\x1b"); }, "Esc", nullptr},
      {[](Script& s) { s.Type("\r"); }, "Enter", nullptr},
      {[](Script& s) { s.Type("x"); }, "x", nullptr},
      {[](Script& s) { s.Key(scan::kF1); }, "F1", nullptr},
  };
  for (const auto& c : cases) {
    Menu m;
    Choose(m.pm.script(), 'c', 6);
    c.key(m.pm.script());
    RunResult r = m.Run();
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.name << ": " << r.message;
    if (c.operation) {
      EXPECT_EQ(m.r.calls, std::vector<std::string>{c.operation}) << c.name;
      EXPECT_EQ(m.pm.t().Text(4, 25, 31), "Sort by: (L)ast Name or (C)ity?") << c.name;
      EXPECT_TRUE(m.r.workAreaClear.at(0)) << c.name;
    } else {
      EXPECT_TRUE(m.r.calls.empty()) << c.name;
      EXPECT_EQ(m.pm.t().Row(4), "         \xB3" + Blanks(15) + "An incorrect choice was made." + Blanks(15) +
                                     "\xB3" + Blanks(10))
          << c.name;
    }
  }
  // A refusal returns to the start steps: the message goes and the next pull-down opens on
  // Contactfile, whatever the pass had chosen before.
  Menu m;
  Choose(m.pm.script(), 'c', 6);
  m.pm.script().Type("x").Wait(3).AltDown();
  ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  EXPECT_EQ(m.pm.t().Row(4), Blanks(80));
  EXPECT_EQ(OpenTitle(m.pm.t()), 1);
}

// The date goes to the Engagementdiary program as typed, as its command tail and nothing else.
TEST(OrganizerMainMenu, DateDialogStartsTheEngagementdiaryWithTheTypedValue) {
  struct Case {
    const char* typed;
    std::vector<std::string> args;  // empty: nothing started
    int reopens;
  } cases[] = {
      {"\r", {}, 1},
      {"03-15-1991\r", {"03-15-1991"}, 2},
      {"3/15/91\r", {"3/15/91"}, 2},
      {"  03-15-1991   \r", {"03-15-1991"}, 2},
      {"03-15-1991;del *.*|more>x&y\r", {"03-15-1991;del", "*.*|more>x&y"}, 2},
      {"1;2|3>4&5\r", {"1;2|3>4&5"}, 2},
  };
  for (const auto& c : cases) {
    Menu m;
    m.pm.AddProgram("KVYAP.EXE", "/bin/true");
    std::vector<std::vector<std::string>> started;
    std::vector<std::string> programs;
    m.pm.t().machine().dos().set_start_hook(
        [&](const std::filesystem::path& program, const std::vector<std::string>& args) {
          programs.push_back(program.string());
          started.push_back(args);
          return 0;
        });
    Choose(m.pm.script(), 'n', 1);
    m.pm.script().Type(c.typed).AltDown();
    RunResult r = m.Run();
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.typed << ": " << r.message;
    if (c.args.empty()) {
      EXPECT_TRUE(started.empty()) << c.typed;
    } else {
      ASSERT_EQ(started.size(), 1u) << c.typed;
      EXPECT_EQ(programs[0], "/bin/true");
      EXPECT_EQ(started[0], c.args) << c.typed;
    }
    EXPECT_EQ(OpenTitle(m.pm.t()), c.reopens) << c.typed;
    EXPECT_TRUE(m.r.calls.empty());
    // Nothing reached a host shell that could have made the file the ">" names.
    EXPECT_FALSE(std::filesystem::exists(m.pm.root() / "c" / "x"));
  }
  // The prompt, and a comma answered with "Redo from start" on the next row.
  Menu m;
  m.pm.AddProgram("KVYAP.EXE", "/bin/true");
  Choose(m.pm.script(), 'n', 1);
  m.pm.script().Type("03,15,1991\r");
  ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  auto& t = m.pm.t();
  EXPECT_EQ(t.Text(6, 19, 43), "Enter the date in the format of: MM-DD-YYYY");
  EXPECT_EQ(t.Text(7, 34, 10), "03,15,1991");
  EXPECT_EQ(t.Text(8, 1, 15), "Redo from start");
  EXPECT_TRUE(m.pm.starts().empty());
}

TEST(OrganizerMainMenu, MissingEngagementdiaryLeavesTheMenuGoingOn) {
  Menu m;
  Choose(m.pm.script(), 'n', 1);
  m.pm.script().Type("03-15-1991\r").AltDown();
  ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  EXPECT_TRUE(m.pm.starts().empty());
  EXPECT_EQ(OpenTitle(m.pm.t()), 2);
}

TEST(OrganizerMainMenu, ProgramStartsAndExits) {
  struct Case {
    const char* name;
    std::function<void(Script&)> keys;
    const char* program;  // DOS name of the program started in place
  } cases[] = {
      {"Calendar Interface", [](Script& s) { Choose(s, 'n', 0); }, "KVYAI.EXE"},
      {"Tagpressor by its hot letter", [](Script& s) { s.AltKey('t'); }, "KVYLM.EXE"},
      {"Tagpressor by Enter",
       [](Script& s) {
         s.AltDown().AltUp();
         for (int i = 0; i < 3; ++i) s.Key(scan::kRight);
         s.Type("\r");
       },
       "KVYLM.EXE"},
      {"Exit To Main Menu", [](Script& s) { Choose(s, 'x', 1); }, "KVY10.EXE"},
  };
  for (const auto& c : cases) {
    for (bool present : {true, false}) {
      Menu m;
      if (present)
        m.pm.AddProgram(c.program, "/bin/true");
      else  // the installation's own entry would find the program built beside the tests
        std::filesystem::remove(m.pm.root() / "c" / "KELV310" / c.program);
      c.keys(m.pm.script());
      RunResult r = m.Run();
      if (present) {
        ASSERT_EQ(r.how, RunResult::How::Replaced) << c.name << ": " << r.message;
        std::string name = c.program;
        name = name.substr(0, name.size() - 4);
        for (auto& ch : name) ch = char(std::tolower(uint8_t(ch)));
        EXPECT_EQ(r.dos_path, "C:\\kelv310\\" + name + ".EXE") << c.name;
        EXPECT_EQ(r.host_path, "/bin/true");
      } else {
        ASSERT_EQ(r.how, RunResult::How::Error) << c.name;
        EXPECT_EQ(r.message, "File not found") << c.name;
      }
    }
  }
  // A cancel while the command title is highlighted starts nothing.
  {
    Menu m;
    m.pm.script().AltDown().AltUp();
    for (int i = 0; i < 3; ++i) m.pm.script().Key(scan::kRight);
    m.pm.script().Type("\x1b");
    ASSERT_EQ(m.Run().how, RunResult::How::Exhausted);
  }
  // Exit To DOS: grey on black, the screen cleared, a normal end.
  Menu m;
  Choose(m.pm.script(), 'x', 0);
  RunResult r = m.Run();
  ASSERT_EQ(r.how, RunResult::How::Ended) << r.message;
  EXPECT_EQ(r.status, 0);
  for (int row : {1, 12, 25}) EXPECT_EQ(m.pm.t().Row(row), Blanks(80)) << row;
  EXPECT_EQ(m.pm.t().Attr(12, 40), 0x07);
}

// A printing operation that finds the printer not ready ends with RestartMainMenu: the message
// shows, and no file is selected afterwards.
TEST(OrganizerMainMenu, PrinterNotReadyEmptiesTheSelection) {
  pc::MachineConfig config;
  config.printers[0x378].status = pc::PrinterStatusKind::Offline;
  ToolMachine pm(config);
  FileList list = {"", "A.ADD       "};
  int count = 1;
  OrganizerOperations ops;
  ops.PrintAddresses = [&](FileList&, int&) {
    if (PrinterPortCheck()) return OrganizerOutcome::Done;
    return OrganizerOutcome::RestartMainMenu;
  };
  Choose(pm.script(), 'c', 2);
  pm.script().Wait(3).AltDown();
  ASSERT_EQ(pm.t().Run([&] { OrganizerMainMenu(list, count, ops); }).how, RunResult::How::Exhausted);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list[0], "");
  EXPECT_EQ(list[1], "");
  EXPECT_EQ(OpenTitle(pm.t()), 1);
}

TEST(PrinterPortCheck, ReadyPassesSilentlyNotReadyShowsTheMessage) {
  {
    ToolMachine pm;
    bool ready = false;
    ASSERT_EQ(pm.t().Run([&] { ready = PrinterPortCheck(); }).how, RunResult::How::Returned);
    EXPECT_TRUE(ready);
    EXPECT_EQ(pm.t().Row(4), Blanks(80));
  }
  pc::MachineConfig config;
  config.printers[0x378].status = pc::PrinterStatusKind::PaperOut;
  for (bool wait : {false, true}) {
    ToolMachine pm(config);
    bool ready = true;
    if (wait) pm.script().Wait(3);
    RunResult r = pm.t().Run([&] { ready = PrinterPortCheck(); });
    if (!wait) {
      ASSERT_EQ(r.how, RunResult::How::Exhausted);
      EXPECT_EQ(pm.t().Text(4, 19, 43), "The printer is not ready.  Please check it.");
      EXPECT_EQ(pm.t().Text(3, 10, 1), "\xD5");
      continue;
    }
    ASSERT_EQ(r.how, RunResult::How::Returned);
    EXPECT_FALSE(ready);
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(pm.t().Row(row), Blanks(80)) << row;
  }
}

}  // namespace
}  // namespace kvy
