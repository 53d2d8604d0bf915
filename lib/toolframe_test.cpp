#include "lib/toolframe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "lib/installation.h"
#include "lib/lowlevel/screen.h"
#include "pc/bda.h"
#include "pc/errors.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/program.h"
#include "pc/root.h"
#include "pc/terminal/decoder.h"
#include "pc/terminal/input_feed.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TestMachine;
namespace scan = pc::scan;

std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

// Alpha cells 1-7, Beta 8-13, Exit (a command title) 14-19.
const std::string kBar = Pad(" Alpha  Beta  Exit");
// Exit has no items, so choosing it gives item 0. Bold has its hot letter at position 2, because
// Big already uses the "B".
const char* const kDefinition =
    "2,10\n"
    "\"One\",1,1,0\n"
    "\"Two\",1,1,0\n"
    "2,10\n"
    "\"Big\",1,1,0\n"
    "\"Bold\",2,1,0\n"
    "0,0\n";

// Records what the frame did and supplies what the dispatch answers. The test owns it.
struct Probe {
  std::vector<std::pair<int, int>> dispatched;
  std::vector<std::string> steps;
  std::vector<FrameStep> answers;  // one per dispatch; Leave when they run out
};

// The callbacks hold the probe by reference, so it must outlive the tool built here.
ToolFrame TestTool(Probe& p) {
  ToolFrame tool;
  tool.menuBarText = kBar;
  tool.menuDefinition = kDefinition;
  tool.menuCount = 3;
  tool.titleHotPositions = {{2, 3}};  // Beta on its "t"
  tool.leadingSteps = [&p] { p.steps.push_back("lead"); };
  tool.trailingSteps = [&p] { p.steps.push_back("trail"); };
  tool.beforeMenu = [&p] { p.steps.push_back("menu"); };
  tool.dispatch = [&p](int menu, int item) {
    p.dispatched.emplace_back(menu, item);
    p.steps.push_back("dispatch");
    // An operation draws over the bar; the frame puts it back.
    FastPrint("XXXX", 1, 1, 0x1E);
    // Counted after the current choice was added, so the first dispatch takes answers[0]. With no
    // answers given, the first dispatch already leaves the frame.
    const size_t n = p.dispatched.size();
    return n <= p.answers.size() ? p.answers[n - 1] : FrameStep::Leave;
  };
  return tool;
}

// The tests count a tone of 700 as the menu refusing a key.
int ErrorSounds(TestMachine& t) {
  int n = 0;
  for (const auto& tone : t.machine().speaker().log()) n += tone.frequency == 700;
  return n;
}

TEST(ToolFrame, Switches) {
  struct Case {
    const char* tail;
    int mouse, rows;
  } cases[] = {
      {"", 1, 25},     {"IM", 0, 25},     {"43", 1, 43},       {"50", 1, 50},   {"50 43", 1, 50},
      {"43 50", 1, 50}, {"/BW", 1, 25},   {"/IM /43 /BW", 0, 43}, {"TRIM", 0, 25}, {"1500", 1, 50},
  };
  for (const Case& c : cases) {
    // Starting from -1 shows that the routine sets both results even for an empty tail.
    int mouse = -1, rows = -1;
    ReadSwitches(c.tail, mouse, rows);
    EXPECT_EQ(mouse, c.mouse) << c.tail;
    EXPECT_EQ(rows, c.rows) << c.tail;
  }
}

TEST(MenuDefinition, LoadsMenusItemsAndSeparators) {
  MenuTables t;
  // Mixes both line endings, blank lines, blanks around fields, a comma inside a quoted label and
  // a separator without numbers. Menu 2 is empty, and the last line would be refused if the
  // loading went past menu 3.
  LoadMenuDefinition(
      "\r\n3,18\r\n"
      "  \"Save, then Exit\" , 7 , 1 , -1\r\n"
      "~\r\n"
      "\"Exit To DOS\",9,0,2\r\n"
      "\n"
      "0,0\r\n"
      "1,5\n"
      "\"~\",3,3,3\n"
      "this line lies beyond the menus asked for\n",
      3, t);
  EXPECT_EQ(t.ItemCount[1], 3);
  EXPECT_EQ(t.MenuWidth[1], 18);
  EXPECT_EQ(t.ItemText[1][1], "Save, then Exit");
  EXPECT_EQ(t.ItemHotPos[1][1], 7);
  EXPECT_EQ(t.ItemEnabled[1][1], 1);
  EXPECT_EQ(t.ItemFlag[1][1], -1);
  EXPECT_EQ(t.ItemText[1][2], "~");
  EXPECT_EQ(t.ItemText[1][3], "Exit To DOS");
  EXPECT_EQ(t.ItemEnabled[1][3], 0);
  EXPECT_EQ(t.ItemFlag[1][3], 2);
  EXPECT_EQ(t.ItemCount[2], 0);
  EXPECT_EQ(t.MenuWidth[2], 0);
  EXPECT_EQ(t.ItemText[3][1], "~");
  EXPECT_EQ(t.ItemHotPos[3][1], 3);
}

// The tools' Exit menu, and a panel's with a way out more: each label hot on the letter after
// "Exit To ", the menu two columns wider than its longest label.
TEST(MenuDefinition, TheExitMenuFitsItsWaysOut) {
  EXPECT_EQ(JoinDefinition({{"0,0"}, ExitMenuDefinition()}),
            (std::vector<std::string>{"0,0", "3,19", R"("Exit To DOS",9,1,0)", R"("~",0,0,0)",
                                      R"("Exit To Main Menu",9,1,0)"}));
  EXPECT_EQ(ExitMenuDefinition({"Exit To Printer Menu", "Exit To Main"}),
            (std::vector<std::string>{"5,22", R"("Exit To DOS",9,1,0)", R"("~",0,0,0)",
                                      R"("Exit To Printer Menu",9,1,0)", R"("~",0,0,0)",
                                      R"("Exit To Main",9,1,0)"}));
}

TEST(MenuDefinition, RefusesWhatTheTablesCannotHold) {
  struct Case {
    const char* definition;
    int menus;
    const char* message;
  } cases[] = {
      {"0,0\n", MenuTables::kMenus + 1, "Menu definition: 21 menus, more than the 20 a menu bar can hold"},
      {"16,10\n", 1, "Menu definition, line 1: menu 1 has 16 items; at most 15 fit"},
      {"-1,10\n", 1, "Menu definition, line 1: menu 1 has -1 items; at most 15 fit"},
      {"1,10\n\"A\",1,1,0\n", 2, "Menu definition ends before menu 2 is complete"},
      {"\n\n1,10\n\n\"A\",,1,0\n", 1, "Menu definition, line 5: expected \"label\",hot,enabled,flag for item 1 of menu 1, found \"A\",,1,0"},
      {"2,10\n\"A\",1,1,0\n", 1, "Menu definition ends before menu 1 is complete"},
      {"4;16\n", 1, "Menu definition, line 1: expected the item count and width of menu 1, found \"4;16\""},
      {"1,10\n\"A\"\n", 1, "Menu definition, line 2: expected \"label\",hot,enabled,flag for item 1 of menu 1, found \"A\""},
      {"1,10\n\"A\",x,1,0\n", 1, "Menu definition, line 2: expected \"label\",hot,enabled,flag for item 1 of menu 1, found \"A\",x,1,0"},
      {"1,10\n\"A\"x,1,1,0\n", 1, "Menu definition, line 2: expected \"label\",hot,enabled,flag for item 1 of menu 1, found \"A\"x,1,1,0"},
      {"1,10\n\"A\",1,1,0,5\n", 1, "Menu definition, line 2: expected \"label\",hot,enabled,flag for item 1 of menu 1, found \"A\",1,1,0,5"},
      {"1,10\n\"A\",99999,1,0\n", 1, "Menu definition, line 2: expected \"label\",hot,enabled,flag for item 1 of menu 1, found \"A\",99999,1,0"},
  };
  for (const Case& c : cases) {
    TestMachine m;
    MenuTables t;
    // Run catches the error the loading throws and keeps its message, so one case failing does not
    // stop the others.
    RunResult r = m.Run([&] { LoadMenuDefinition(c.definition, c.menus, t); });
    EXPECT_EQ(r.how, RunResult::How::Error) << c.definition;
    EXPECT_EQ(r.message, c.message);
  }
}

TEST(ToolFrame, StartScreen) {
  for (ScreenClearing clearing : {ScreenClearing::WholeScreen, ScreenClearing::WorkArea}) {
    TestMachine t;
    // Fills every cell with a letter in foreign colours, so that a cell missed by either kind of
    // clearing shows up.
    for (int r = 0; r < 25; ++r)
      for (int c = 0; c < 80; ++c) t.machine().video().PutCell(r, c, 'z', 0x4E);
    Probe p;
    ToolFrame tool = TestTool(p);
    tool.clearing = clearing;
    // Emptied so that entry 0 of the log is the first call the frame itself makes.
    t.machine().mouse().ClearLog();
    RunResult r = t.Run([&] { RunToolFrame(tool); });
    // With nothing scripted the bar is never opened, and the run ends from inside the polling
    // loop.
    EXPECT_EQ(r.how, RunResult::How::Exhausted);
    EXPECT_EQ(t.Row(1), kBar);
    for (int c = 1; c <= 80; ++c) EXPECT_EQ(t.Attr(1, c), 0x70);
    EXPECT_EQ(t.Text(25, 1, 11), "Kelvary III");
    EXPECT_EQ(t.Text(25, 69, 12), "Version 3.10");
    EXPECT_EQ(t.Attr(25, 40), 0x70);
    for (int row = 2; row <= 24; ++row) {
      EXPECT_EQ(t.Row(row), std::string(80, ' '));
      // Only the background half of the attribute is compared: 0x1E & 0xF0 is 0x10, blue.
      EXPECT_EQ(t.Attr(row, 1) & 0xF0, 0x10);
    }
    EXPECT_EQ(t.machine().video().rows(), 25);
    // The pointer is shown with three requests, whatever the driver counted before.
    const auto& log = t.machine().mouse().log();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0].ax, 1);
    EXPECT_EQ(log[0].bx, 1);
    EXPECT_EQ(log[2].cx, 0x7000);
    EXPECT_EQ(log[2].dx, 0x0F04);
    EXPECT_TRUE(t.machine().mouse().pointer_visible());
    // Every pass asks the driver for the buttons.
    EXPECT_EQ(log[3].ax, 3);
    EXPECT_TRUE(p.dispatched.empty());
    EXPECT_EQ(p.steps.front(), "lead");
  }
}

TEST(ToolFrame, RowsFromTheCommandTail) {
  TestMachine t;
  t.machine().set_command_tail("/50 /43");
  Probe p;
  ToolFrame tool = TestTool(p);
  EXPECT_EQ(t.Run([&] { RunToolFrame(tool); }).how, RunResult::How::Exhausted);
  EXPECT_EQ(t.machine().video().rows(), 50);

  // A CGA adapter cannot show 43 rows, so the request ends the program instead of falling back to
  // 25.
  pc::MachineConfig cga;
  cga.adapter = pc::Adapter::Cga;
  TestMachine u(cga);
  u.machine().set_command_tail("43");
  RunResult r = u.Run([&] { RunToolFrame(tool); });
  EXPECT_EQ(r.how, RunResult::How::Error);
  EXPECT_EQ(r.message, "Illegal function call");
}

TEST(ToolFrame, AltOpensTheBarWithEarlierKeysDiscardedAndTheLetterPlain) {
  TestMachine t;
  Probe p;
  ToolFrame tool = TestTool(p);
  // Had they reached the engine, "x" would be refused and "e" would choose Exit: they are gone
  // before it looks. "t" typed with Alt still held is Beta's hot letter, not Alt+T.
  t.script().Type("xe").AltDown().Type("t").AltUp().Type("\r");
  RunResult r = t.Run([&] { RunToolFrame(tool); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  ASSERT_EQ(p.dispatched.size(), 1u);
  EXPECT_EQ(p.dispatched[0], std::make_pair(2, 1));
  EXPECT_EQ(ErrorSounds(t), 0);
  // The leading steps ran in the passes before; the engine's call came between them.
  ASSERT_GE(p.steps.size(), 3u);
  // The last two entries are the proof of order: after Leave the frame returns at once, so no
  // trailing step follows the dispatch.
  EXPECT_EQ(p.steps[p.steps.size() - 2], "menu");
  EXPECT_EQ(p.steps.back(), "dispatch");
}

// "IM" is handed only to the menu engine. The frame's own poll still asks the driver, so the click
// opens the bar in both cases, but the engine then does not use the position to pick a menu.
TEST(ToolFrame, ClickOnTheBarOpensItEvenWithIM) {
  struct Case {
    const char* tail;
    std::pair<int, int> dispatched;
  } cases[] = {
      {"", {2, 1}},    // the press on Beta opened it, Enter chose its first item
      {"IM", {1, 1}},  // the engine ignored the mouse and opened on menu 1
  };
  for (const Case& c : cases) {
    TestMachine t;
    t.machine().set_command_tail(c.tail);
    Probe p;
    ToolFrame tool = TestTool(p);
    // Column 10 lies in Beta, which covers 8 to 13. Both cases get two Enters; the first dispatch
    // leaves the frame, so a key beyond those needed goes unread.
    t.script().Move(10, 1).Press().Wait(0.1).Release().Type("\r\r");
    RunResult r = t.Run([&] { RunToolFrame(tool); });
    EXPECT_EQ(r.how, RunResult::How::Returned) << c.tail;
    ASSERT_EQ(p.dispatched.size(), 1u) << c.tail;
    EXPECT_EQ(p.dispatched[0], c.dispatched) << c.tail;
  }
}

// The terminal's own input path: the bytes of a mouse report go through its decoder and its
// feed, which hands the machine a press and a release that came in one read at once.
class TerminalInput : public pc::FrontEnd {
 public:
  TerminalInput(TestMachine& t, std::string first_read) : t_(t), first_read_(std::move(first_read)) {
    t.machine().set_frontend(this);
  }
  ~TerminalInput() override { t_.machine().set_frontend(&t_.frontend()); }

  void Pump(pc::Machine& m) override {
    feed_.Deliver(m, 0);
    t_.frontend().Pump(m);
  }
  // The read comes at the program's first wait; after it the script goes on.
  void Wait(pc::Machine& m) override {
    if (first_read_.empty()) return t_.frontend().Wait(m);
    pc::Decoder d;
    d.Feed(std::exchange(first_read_, ""), 0);
    for (const pc::InputEvent& e : d.Take()) feed_.Push(e);
    feed_.Deliver(m, 0);
  }

 private:
  TestMachine& t_;
  std::string first_read_;
  pc::InputFeed feed_;
};

TEST(ToolFrame, AClickOfNoLengthOnATitleOpensIt) {
  TestMachine t;
  // A press and a release on Beta with nothing between them.
  TerminalInput input(t, "\x1b[<0;10;1M\x1b[<0;10;1m");
  Probe p;
  ToolFrame tool = TestTool(p);
  // A moment later Enter chooses the first item of the drop-down the click opened.
  t.script().Wait(0.5).Type("\r");
  RunResult r = t.Run([&] { RunToolFrame(tool); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  EXPECT_EQ(p.dispatched, (std::vector<std::pair<int, int>>{{2, 1}}));
  EXPECT_EQ(ErrorSounds(t), 0);
}

TEST(ToolFrame, CancelRunsNothingAndTheMenuCarriesOver) {
  TestMachine t;
  Probe p;
  ToolFrame tool = TestTool(p);
  // Left from Alpha wraps to the command title Exit; Esc there is a cancel, not Exit.
  t.script().AltDown().Key(scan::kLeft).Type("\x1b").AltUp();
  // Once more: the bar opens on Exit, and Enter chooses it.
  t.script().AltDown().Type("\r").AltUp();
  RunResult r = t.Run([&] { RunToolFrame(tool); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  ASSERT_EQ(p.dispatched.size(), 1u);
  // Menu 3 shows that the cancelled call still handed back the title it stood on, and item 0 that
  // a command title was chosen.
  EXPECT_EQ(p.dispatched[0], std::make_pair(3, 0));
}

TEST(ToolFrame, AfterTheDispatchTheBarIsRedrawnOrTheStartRunsAgain) {
  struct Case {
    FrameStep first;
    std::pair<int, int> second;
  } cases[] = {
      {FrameStep::Stay, {2, 2}},     // the next call opens on Beta, chosen last
      {FrameStep::Restart, {1, 2}},  // fresh tables and menu 1
  };
  for (const Case& c : cases) {
    TestMachine t;
    Probe p;
    // Only the first dispatch gets the answer under test; the second finds the list used up and
    // leaves.
    p.answers = {c.first};
    ToolFrame tool = TestTool(p);
    // Replaces the recording callback of TestTool. One recorded dispatch means the bar is opening
    // for the second time, which is the moment to see whether the frame repaired it.
    tool.beforeMenu = [&] {
      if (p.dispatched.size() == 1) {
        EXPECT_EQ(t.Row(1), kBar);  // put back after the operation drew over it
        EXPECT_TRUE(t.machine().mouse().pointer_visible());
      }
    };
    // The first round picks Beta's first item. The second opens whichever menu is current and goes
    // one item down, so item 2 comes out either way and only the menu number tells Stay from
    // Restart.
    t.script().AltDown().Type("t").AltUp().Type("\r");
    t.script().AltDown().Type("\r").AltUp();
    t.script().Key(scan::kDown).Type("\r");
    RunResult r = t.Run([&] { RunToolFrame(tool); });
    EXPECT_EQ(r.how, RunResult::How::Returned);
    ASSERT_EQ(p.dispatched.size(), 2u);
    EXPECT_EQ(p.dispatched[0], std::make_pair(2, 1));
    EXPECT_EQ(p.dispatched[1], c.second);
  }
}

TEST(ToolFrame, LeaveReturnsToTheCaller) {
  TestMachine t;
  Probe p;
  ToolFrame tool = TestTool(p);
  t.script().AltDown().Type("e").AltUp();
  bool returned = false;
  RunResult r = t.Run([&] {
    RunToolFrame(tool);
    // Reached only if the frame returns normally, not if the run is ended from within it.
    returned = true;
  });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  EXPECT_TRUE(returned);
  EXPECT_EQ(p.dispatched, (std::vector<std::pair<int, int>>{{3, 0}}));
}

TEST(MouseRoutines, CallHideAndShow) {
  TestMachine t;
  t.machine().mouse().MoveTo(11, 4);
  // The button variable starts at 9 so that the 0 expected below must come from the driver. Column
  // 11 and row 4 give (11 - 1) * 8 = 80 and (4 - 1) * 8 = 24.
  int ax = 3, bx = 9, cx = 0, dx = 0, spare = 77;
  MouseCall(ax, bx, cx, dx, spare);
  EXPECT_EQ(bx, 0);
  EXPECT_EQ(cx, 80);
  EXPECT_EQ(dx, 24);
  EXPECT_EQ(spare, 77);
  MouseShow();
  EXPECT_TRUE(t.machine().mouse().pointer_visible());
  // Three hides are the most that a single MouseShow makes up for.
  MouseHide();
  MouseHide();
  MouseHide();
  EXPECT_FALSE(t.machine().mouse().pointer_visible());
  MouseShow();
  EXPECT_TRUE(t.machine().mouse().pointer_visible());
  MouseHide();
  const auto& rec = t.machine().mouse().log().back();
  EXPECT_EQ(rec.ax, 2);
  // Without a driver the calls do no harm and report no button.
  pc::MachineConfig none;
  none.mouse = false;
  TestMachine u(none);
  ax = 3, bx = 0;
  MouseCall(ax, bx, cx, dx, spare);
  EXPECT_EQ(bx, 0);
  MouseShow();
  MouseHide();
}

TEST(Leaving, ToDosClearsTheScreenWhiteOnBlack) {
  TestMachine t;
  FastPrint("left over", 5, 5, 0x1E);
  // Shows the pointer first, so that finding it hidden at the end is the work of ExitToDos.
  pc::InterruptRegisters r;
  r.ax = 1;
  pc::CallInterrupt(0x33, r, r);
  RunResult result = t.Run([] { ExitToDos(); });
  EXPECT_EQ(result.how, RunResult::How::Ended);
  EXPECT_EQ(result.status, 0);
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(t.Row(row), std::string(80, ' '));
  EXPECT_EQ(t.Attr(5, 5), 0x07);
  EXPECT_FALSE(t.machine().mouse().pointer_visible());
}

// The letter is put into the path of a started program, so a colon, a path or a second character
// makes the whole line name no drive. "\xE9" covers a byte that is negative where char is signed.
TEST(SuiteDrive, OnlyOneLetterNamesTheDrive) {
  struct Case {
    const char* line;
    const char* letter;
  } cases[] = {
      {"D", "D"}, {"  d \t", "D"}, {"c", "C"}, {"", ""}, {"   ", ""}, {"DE", ""},
      {"D:", ""}, {"1", ""},       {"D:\\..\\X", ""}, {"D;rm", ""}, {"\xE9", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveLetterOfLine(c.line), c.letter) << c.line;
}

TEST(SuiteDrive, MissingConfigurationStopsWithFileNotFound) {
  pc::testing::TempDir root;
  std::filesystem::create_directories(root.path() / "c");
  TestMachine t(pc::MachineConfig{}, root.path());
  // The unary plus turns both lambdas into plain function pointers, giving the list a single type.
  // ExitToMainMenu meets the same error because StartInPlace asks for the drive.
  for (auto program : {+[] { (void)SuiteDrive(); }, +[] { ExitToMainMenu(); }}) {
    RunResult r = t.Run(program);
    EXPECT_EQ(r.how, RunResult::How::Error);
    EXPECT_EQ(r.message, "File not found");
  }
}

// An installation on drive D: kvy.cfg on C names D, and the main menu program is started from
// D:\kelv310 with ".EXE" added.
TEST(SuiteDrive, TheFirstLineOfTheConfigurationNamesTheDrive) {
  pc::testing::TempDir root;
  namespace fs = std::filesystem;
  fs::create_directories(root.path() / "c");
  fs::create_directories(root.path() / "d" / "KELV310");
  // The second line shows that only the first is used, and the carriage return that it does not
  // count as part of the letter.
  std::ofstream(root.path() / "c" / "KVY.CFG", std::ios::binary) << "D\r\nignored\r\n";
  std::ofstream(root.path() / "d" / "KELV310" / "KVY10.EXE", std::ios::binary)
      << pc::ProgramEntryText("/bin/true");
  pc::MachineConfig cfg;
  // Drive D is the directory "d" under the root, apart from C, so the program can be found only if
  // the letter in the file is followed.
  cfg.drives['D'] = "d";
  TestMachine t(cfg, root.path());
  std::string drive;
  t.Run([&] { drive = SuiteDrive(); });
  EXPECT_EQ(drive, "D");
  RunResult r = t.Run([] { ExitToMainMenu(); });
  ASSERT_EQ(r.how, RunResult::How::Replaced);
  // The path is compared as StartInPlace composed it, in mixed case, though the file on disk is
  // written in capitals.
  EXPECT_EQ(r.dos_path, "D:\\kelv310\\kvy10.EXE");
  EXPECT_EQ(r.host_path, "/bin/true");
}

TEST(CommandInterpreterStart, RunsTheNamedProgramWithItsArgumentsAndComesBack) {
  pc::testing::TempDir tmp;
  namespace fs = std::filesystem;
  fs::path root = tmp.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  TestMachine t(pc::MachineConfig{}, root);
  t.machine().dos().search_path = kvy::SuiteInstallation().search_path;
  std::ofstream(root / "c" / "KELV310" / "KVYAP.EXE", std::ios::binary)
      << pc::ProgramEntryText("/bin/true");
  std::vector<std::vector<std::string>> starts;
  t.machine().dos().set_start_hook([&](const fs::path&, const std::vector<std::string>& a) {
    starts.push_back(a);
    return 0;
  });
  RunResult r = t.Run([] {
    StartCommandInterpreter("kvyap 03-14-1991");
    StartCommandInterpreter("kvyls");
  });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0], std::vector<std::string>{"03-14-1991"});
  bool told = false;
  for (const auto& row : t.Screen()) told |= row.find("Bad command or file name") != std::string::npos;
  EXPECT_TRUE(told);
}

}  // namespace
}  // namespace kvy
