/*
 * Runs the printer utility inside a test machine and checks what it leaves behind. A test queues
 * keys, mouse moves and waits on the machine's script before Run, which then plays them against
 * PrinterUtilityMain or, to skip the notice, PrinterMainMenu. The main menu never returns, so a
 * run normally stops as Exhausted, with the screen as it stood when the script ran out; the Exit
 * menu gives the other outcomes. After the run a test reads text, attributes, printed bytes or
 * started programs from the same machine. Cases build a new machine for each run, so no menu
 * position or output carries over.
 */
#include "printer/kvypr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "pc/keyboard.h"
#include "pc/runtime.h"
#include "printer/panel.h"
#include "lib/testing/tool_machine.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using testing::ToolMachine;
namespace scan = pc::scan;

// The line is 11 characters long, which is why row 25 is cut to its first 11 before it is
// compared.
const std::string kIdLine = "Kelvary III";

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

// Attribute 07h is the engine's highlight: a title is highlighted only while the menu is open.
bool MenuIsOpen(pc::testing::TestMachine& t) {
  // A highlighted title can stand anywhere on the bar, so the whole row is searched. The closed
  // bar is 70h throughout and matches neither value.
  for (int c = 1; c <= 80; ++c)
    if (t.Attr(1, c) == 0x07 || t.Attr(1, c) == 0x0C) return true;
  return false;
}

// Past the notice.
void Start(Script& s) { s.Type(" "); }

TEST(PrinterUtility, NoticeWaitsForAKeyAndNotForTheMouse) {
  ToolMachine pm;
  // Mouse steps take the column first and then the row, the reverse of Text and Attr: these are
  // clicks in mid-screen and on the row where the bar will be.
  pm.script().Click(40, 10).Click(40, 1);
  RunResult r = pm.t().Run(PrinterUtilityMain);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  auto& t = pm.t();
  EXPECT_EQ(t.Text(4, 22, 38), "Please insure the printer is on and is");
  EXPECT_EQ(t.Text(5, 32, 18), "loaded with paper.");
  EXPECT_EQ(t.Text(8, 28, 26), "Press any key to continue.");
  // The box of style 6: double lines across, single down, a shadow left and below.
  EXPECT_EQ(t.Text(3, 18, 1), "\xD5");
  EXPECT_EQ(t.Text(6, 62, 1), "\xBE");
  // Column 17 is one cell left of the box's edge at column 18, so black on black there is the
  // shadow.
  EXPECT_EQ(t.Attr(4, 17), 0x00);
  // 1Eh is yellow (14) on blue (1).
  EXPECT_EQ(t.Attr(4, 30), 0x1E);
}

TEST(PrinterUtility, AKeyOpensTheMainMenuScreen) {
  ToolMachine pm;
  Start(pm.script());
  RunResult r = pm.t().Run(PrinterUtilityMain);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  auto& t = pm.t();
  // Character 255 keeps the words of a title together and shows as a blank.
  EXPECT_EQ(t.Row(1), "  9\xFF" "Pin   24\xFF" "Pin   Print\xFF" "File   View\xFF" "File   Print\xFF"
                      "Spooler   DOS\xFF" "Shell     Exit  ");
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(t.Attr(1, c), 0x70) << c;
  // The date is a constant, so this holds only because the test machine keeps its own clock
  // instead of the host's.
  EXPECT_NE(t.Row(2).find("Thursday, March 14 1991"), std::string::npos) << t.Row(2);
  EXPECT_EQ(t.Row(25).substr(0, 11), kIdLine);
  EXPECT_EQ(t.Attr(25, 1), 0x70);
  // The notice's box stood on rows 3 to 6, so blank rows here also show that it was wiped.
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(t.Row(row), Blanks(80)) << row;
  EXPECT_EQ(t.Attr(12, 40), 0x1E);
}

// In the case with both buttons the right one goes down first. Pressed the other way round, the
// left button would be alone for a moment and could open the menu before the right one arrived.
TEST(PrinterMainMenu, OpensOnAltOrTheLeftButtonAloneOnTheBar) {
  struct Case {
    const char* name;
    std::function<void(Script&)> act;
    bool opens;
  } cases[] = {
      {"Alt", [](Script& s) { s.AltDown(); }, true},
      {"left button on row 1", [](Script& s) { s.Move(5, 1).Press(0); }, true},
      {"right button on row 1", [](Script& s) { s.Move(5, 1).Press(1); }, false},
      {"both buttons on row 1", [](Script& s) { s.Move(5, 1).Press(1).Press(0); }, false},
      {"left button on row 2", [](Script& s) { s.Move(5, 2).Press(0); }, false},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    c.act(pm.script());
    RunResult r = pm.t().Run(PrinterMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.name << ": " << r.message;
    EXPECT_EQ(MenuIsOpen(pm.t()), c.opens) << c.name;
  }
}

TEST(PrinterMainMenu, KeysTypedBeforeTheMenuOpensAreDiscarded) {
  ToolMachine pm;
  // Unread, "9" and "c" would open 9 Pin and choose the C.Itoh panel.
  pm.script().Type("9c").AltDown().AltUp();
  RunResult r = pm.t().Run(PrinterMainMenu);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  // Opening the menu changes attributes and not characters, so the row's text still equals the
  // bar.
  EXPECT_EQ(pm.t().Row(1), PrinterMainMenuBar());
  EXPECT_TRUE(MenuIsOpen(pm.t()));
  EXPECT_EQ(pm.t().Row(3), Blanks(80)) << "no drop-down open";
  EXPECT_EQ(pm.Printed(), "");
}

// A panel item's bytes reach the printer as a line of their own, hence the CR LF. Building the
// string from a byte range keeps a zero byte such as the one in 1B 52 00, where a C string would
// end.
std::string Line(const PrinterBytes& bytes) {
  return std::string(bytes.begin(), bytes.end()) + "\r\n";
}

// Each item of the 9 Pin and 24 Pin menus opens its panel, told apart by what one of its items
// sends.
TEST(PrinterMainMenu, EachPrinterItemOpensItsPanel) {
  struct Case {
    const char* item;
    const char* keys;  // menu title, item, then pairs of title and item in the panel
    std::string printed;
  } cases[] = {
      {"C_Itoh 8510", "9cp5", Line({0x0E, 0x1B, 0x4E})},
      {"NEC 1550", "9np5", Line({0x0E, 0x1B, 0x4E})},
      {"IBM Proprinter", "9ip5", Line({0x12, 0x1B, 0x57, 0x31})},
      {"Okidata 82/83", "9oo5", Line({0x1F})},
      {"Alps 24 Pin", "2all", Line({0x1B, 0x52, 0x40})},
      {"Citizen 120-D", "2cp8", Line({0x1B, 0x50, 0x0F, 0x1C, 0x57, 0x01})},
      {"Epson 24 Pin", "2eluph", Line({0x1B, 0x52, 0x00}) + Line({0x1B, 0x50, 0x1B, 0x0F})},
      {"NEC 24 Pin", "2np5", Line({0x1B, 0x21, 0x20})},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    std::string keys = c.keys;
    // Keys are taken in pairs, Alt with the title's letter and then the item's letter. "2eluph"
    // becomes Alt-2 e, which opens the Epson panel, then Alt-L u and Alt-P h, which send one line
    // each.
    for (size_t k = 0; k + 1 < keys.size(); k += 2)
      pm.script().AltKey(keys[k]).Type(std::string(1, keys[k + 1]));
    RunResult r = pm.t().Run(PrinterMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.item << ": " << r.message;
    EXPECT_EQ(pm.Printed(), c.printed) << c.item;
    // A different bar on row 1 shows that the panel is still open when the script ends.
    EXPECT_NE(pm.t().Row(1), PrinterMainMenuBar()) << c.item;
  }
}

TEST(PrinterMainMenu, ReopensOnTheMenuChosenLastAndOn9PinAfterAPanel) {
  {
    ToolMachine pm;
    pm.script().AltKey('v').AltDown();
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    // View File's cells are columns 32 to 42.
    EXPECT_EQ(pm.t().Attr(1, 32), 0x07);
    // Column 2 is the blank cell just left of "9 Pin" and belongs to that title's highlight, so
    // 70h here means the first title is not selected.
    EXPECT_EQ(pm.t().Attr(1, 2), 0x70);
    // The operation leaves the identification line drawn again.
    EXPECT_EQ(pm.t().Row(25).substr(0, 11), kIdLine);
  }
  {
    ToolMachine pm;
    // Alt-2 e opens the Epson panel and Alt-X p leaves it through its Exit menu. The last AltDown
    // reopens the main menu, which must highlight 9 Pin although 24 Pin was chosen last.
    pm.script().AltKey('2').Type("e").AltKey('x').Type("p").AltDown();
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    EXPECT_EQ(pm.t().Row(1), PrinterMainMenuBar());
    EXPECT_EQ(pm.t().Attr(1, 2), 0x07);
    EXPECT_NE(pm.t().Row(2).find("Thursday, March 14 1991"), std::string::npos);
  }
}

// A command title runs when it is chosen, not when the user cancels while it is highlighted.
TEST(PrinterMainMenu, DosShellRunsWhenChosenAndNotOnACancel) {
  struct Case {
    const char* name;
    std::function<void(Script&)> keys;
    // Programs started over the whole script, including the first Alt-D in the cases that use it
    // to leave the menu on DOS Shell. Enter on the reopened title therefore gives 2, while a
    // right-button cancel stays at 1.
    size_t starts;
  } cases[] = {
      {"hot letter", [](Script& s) { s.AltKey('d'); }, 1},
      {"Enter on the title", [](Script& s) { s.AltKey('d').AltDown().AltUp().Type("\r"); }, 2},
      {"Esc on the title",
       [](Script& s) {
         s.AltDown().AltUp();
         // Starting from 9 Pin, five steps right pass 24 Pin, Print File, View File and Print
         // Spooler and land on DOS Shell. Alt-D would get there too but would already run the
         // shell.
         for (int i = 0; i < 5; ++i) s.Key(scan::kRight);
         s.Type("\x1b");
       },
       0},
      {"right button on the title",
       [](Script& s) { s.AltKey('d').AltDown().AltUp().Move(60, 10).Press(1).Release(1); }, 1},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    c.keys(pm.script());
    RunResult r = pm.t().Run(PrinterMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.name << ": " << r.message;
    EXPECT_EQ(pm.starts().size(), c.starts) << c.name;
  }
}

TEST(PrinterMainMenu, AfterTheDosShellRow25StaysBlank) {
  ToolMachine pm;
  std::string shown;
  pm.t().machine().dos().set_start_hook(
      [&](const std::filesystem::path&, const std::vector<std::string>&) {
        // Row 2 has to be copied while the shell is running, because the main menu writes its date
        // line over the message afterwards.
        shown = pm.t().Row(2);
        return 0;
      });
  pm.script().AltKey('d');
  ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
  // The message is 33 characters long, and 23 + 33 + 24 fills the 80 columns.
  EXPECT_EQ(shown, Blanks(23) + "Type EXIT to reenter Kelvary III." + Blanks(24));
  auto& t = pm.t();
  EXPECT_EQ(t.Row(1), PrinterMainMenuBar());
  EXPECT_NE(t.Row(2).find("March 14 1991"), std::string::npos);
  for (int row = 3; row <= 25; ++row) EXPECT_EQ(t.Row(row), Blanks(80)) << row;
  // The blank row has the work area's colour, not the 70h of the identification line.
  EXPECT_EQ(t.Attr(25, 1), 0x1E);

  // Print File and View File draw it again once they are done.
  for (char title : {'p', 'v'}) {
    ToolMachine again;
    // Enter alone gives an empty file name, which both operations answer with a message held for
    // two seconds. The wait outlasts it, so the screen is read after the operation has finished.
    again.script().AltKey('d').AltKey(title).Type("\r").Wait(3);
    ASSERT_EQ(again.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted) << title;
    EXPECT_EQ(again.t().Row(25).substr(0, 11), kIdLine) << title;
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(again.t().Row(row), Blanks(80)) << title << row;
  }
}

// Each item of Print Spooler runs its own operation, and the pull-down then reopens on
// Print Spooler.
TEST(PrinterMainMenu, EachSpoolerItemRunsItsOperation) {
  struct Case {
    char key;
    int row;
    std::string text;
    std::function<void(Script&)> finish;  // what ends the operation
  };
  auto wait = [](Script& s) { s.Wait(3); };
  auto enter = [](Script& s) { s.Type("\r").Wait(3); };
  const Case cases[] = {
      {'a', 4, "What is the full path\\filename of the file to add?", enter},
      {'c', 4, "PRINT.COM is installed.", wait},
      {'d', 4, "Enter the filespec to delete.", enter},
      {'f', 4, "All files have been flushed from the print queue.", wait},
      {'l', 4, "PRINT SPOOLER SUSPENDED.", [](Script& s) { s.Type("x"); }},
      {'s', 4, "Printing has been restarted.", wait},
      {'u', 6, "Printing has been suspended.", wait},
  };
  for (const Case& c : cases) {
    // Column at which a centred text starts: the 23 characters of "PRINT.COM is installed." give
    // (80 - 23) / 2 + 1 = 29. The division drops the half, so an odd blank falls on the right.
    const int column = (80 - int(c.text.size())) / 2 + 1;
    {
      ToolMachine pm;
      // This run stops inside the operation, while its text is still on the screen. The second run
      // below is needed to see the menu after the operation has ended.
      pm.script().AltKey('s').Type(std::string(1, c.key));
      ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted) << c.key;
      EXPECT_EQ(pm.t().Text(c.row, column, int(c.text.size())), c.text) << c.key;
    }
    ToolMachine pm;
    pm.script().AltKey('s').Type(std::string(1, c.key));
    c.finish(pm.script());
    // Alt must come after the operation's own input, so that it reaches the main menu and not a
    // prompt or message that is still up.
    pm.script().AltDown();
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted) << c.key;
    // Print Spooler's cells are columns 44 to 58.
    EXPECT_EQ(pm.t().Attr(1, 50), 0x07) << c.key;
    EXPECT_EQ(pm.t().Attr(1, 2), 0x70) << c.key;
  }
}

TEST(PrinterMainMenu, SwitchesSetRowsAndTheEnginesMouse) {
  struct Case {
    const char* tail;
    // Rows expected on the screen. With both switches given, 50 wins in either order, and BW
    // leaves the usual 25.
    size_t rows;
  } cases[] = {{"", 25}, {"43", 43}, {"50", 50}, {"50 43", 50}, {"43 50", 50}, {"BW", 25}};
  for (const auto& c : cases) {
    ToolMachine pm;
    pm.t().machine().set_command_tail(c.tail);
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    EXPECT_EQ(pm.t().Screen().size(), c.rows) << c.tail;
    EXPECT_EQ(pm.t().Row(1), PrinterMainMenuBar()) << c.tail;
  }
  // The engine reads the press and release counts (functions 5 and 6); the loop only polls
  // (function 3) and shows and hides the pointer, with "IM" too.
  for (const char* tail : {"", "IM"}) {
    ToolMachine pm;
    pm.t().machine().set_command_tail(tail);
    // Alt opens the menu first, so that the engine is running when the button goes down.
    pm.script().AltDown().Move(5, 1).Press(0);
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    int counts = 0, polls = 0;
    for (const auto& call : pm.t().machine().mouse().log()) {
      counts += call.ax == 5 || call.ax == 6;
      polls += call.ax == 3;
    }
    // With an empty tail the counts must have been read; with "IM" they must not.
    EXPECT_EQ(counts > 0, std::string(tail).empty()) << tail;
    // Polling must show up in both runs; otherwise a mouse that was never used would also pass the
    // check for "IM".
    EXPECT_GT(polls, 0) << tail;
  }
}

TEST(PrinterMainMenu, ExitMenuEndsOrGivesWay) {
  {
    ToolMachine pm;
    pm.script().AltKey('x').Type("d");
    RunResult r = pm.t().Run(PrinterMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Ended) << r.message;
    EXPECT_EQ(r.status, 0);
    // Ending clears even the bar and leaves the plain 07h attribute instead of the program's
    // colours.
    EXPECT_EQ(pm.t().Row(1), Blanks(80));
    EXPECT_EQ(pm.t().Attr(1, 1), 0x07);
  }
  {
    ToolMachine pm;
    // Gives the DOS program a host file to stand for it. The path reported below spells the name
    // in lower case, so the lookup ignores case.
    pm.AddProgram("KVY10.EXE", "/bin/true");
    pm.script().AltKey('x').Type("m");
    RunResult r = pm.t().Run(PrinterMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Replaced) << r.message;
    EXPECT_EQ(r.dos_path, "C:\\kelv310\\kvy10.EXE");
    EXPECT_EQ(r.host_path, "/bin/true");
  }
  {
    // The same choice without a registered program: the run ends in an error instead of giving
    // way.
    ToolMachine pm;
    pm.script().AltKey('x').Type("m");
    RunResult r = pm.t().Run(PrinterMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Error);
    EXPECT_EQ(r.message, "File not found");
  }
}

// The file and spooler titles run their operations: a file printed with no header, the same
// file shown in the viewer, and the file handed to the spooler, which prints it in the
// background.
TEST(PrinterMainMenu, FileAndSpoolerTitlesRunTheirOperations) {
  auto with_note = [](ToolMachine& pm) {
    // Drive C: is the folder "c" under the root, which must already exist because a stream creates
    // no folders. The temporary stream closes at the end of the statement, so the file is complete
    // before the run.
    std::ofstream(pm.root() / "c" / "NOTE.TXT", std::ios::binary) << "hello\r\n";
  };
  {
    ToolMachine pm;
    with_note(pm);
    pm.script().AltKey('p').Type("C:\\NOTE.TXT\r").Type("n").Wait(1);
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    // A search rather than a comparison, because the one-line page also carries 60 - 1 = 59 empty
    // lines, the page number and a form feed.
    EXPECT_NE(pm.Printed().find("hello\r\n"), std::string::npos);
    EXPECT_EQ(pm.t().Row(25).substr(0, 11), kIdLine);
  }
  {
    ToolMachine pm;
    with_note(pm);
    // No key closes the viewer, so the text is still on the screen when the script runs out.
    pm.script().AltKey('v').Type("C:\\NOTE.TXT\r").Wait(0.5);
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    bool shown = false;
    for (const auto& row : pm.t().Screen()) shown |= row.find("hello") != std::string::npos;
    EXPECT_TRUE(shown);
  }
  {
    ToolMachine pm;
    with_note(pm);
    // The spooler prints in the background, so the script must leave it time after the file is
    // queued.
    pm.script().AltKey('s').Type("a").Type("C:\\NOTE.TXT\r").Wait(5);
    ASSERT_EQ(pm.t().Run(PrinterMainMenu).how, RunResult::How::Exhausted);
    EXPECT_NE(pm.Printed().find("hello"), std::string::npos);
  }
}

}  // namespace
}  // namespace kvy
