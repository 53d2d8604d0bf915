/*
 * Drives the charts' menu on a simulated machine and checks what it leaves on the screen. A test
 * queues keys, clicks and waits in the machine's script, runs the menu or one operation, then
 * reads characters and attributes back by row and column, both counted from 1. The menu does not
 * return by itself, so a run that ends as Exhausted stopped when the script had no more to give,
 * with the screen of that moment still in place. Two tests wrap a callback of the tool frame to
 * look at or change the screen between passes.
 */
#include "charts/kvypa.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "lib/lowlevel/screen.h"
#include "lib/tables.h"
#include "lib/testing/tool_machine.h"
#include "pc/keyboard.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using testing::ToolMachine;
namespace fs = std::filesystem;
namespace scan = pc::scan;

const std::string kIdLine = "Kelvary III";
// Compared with the start of row 2 only, so the clock that shares the line cannot upset a test.
const std::string kDateLine = "Thursday, March 14 1991";

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

std::string FirstLine(const std::string& table) { return table.substr(0, table.find('\r')); }

// The program asks for names such as kelv310\ascii.tbl in lower case while the directory and files
// are upper case here, so the tests also need the machine to match names whatever their case.
fs::path Installed(ToolMachine& pm, const char* name) { return pm.root() / "c" / "KELV310" / name; }

// Replaces the installed table. Binary mode keeps the line ends as written, whatever the host, and
// a count of 0 leaves an empty file.
void WriteLines(const fs::path& file, int count) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  for (int i = 1; i <= count; ++i) out << "line " << i << "\r\n";
}

// Rows 3 to 24 lie between the date line and the identification line. Characters alone are
// compared, so colours need checks of their own.
bool WorkAreaBlank(pc::testing::TestMachine& t, int from = 3) {
  for (int row = from; row <= 24; ++row)
    if (t.Row(row) != Blanks(80)) return false;
  return true;
}

TEST(ChartsMainMenu, BarAndStartScreenWhateverTheSwitches) {
  std::string bar = ChartsMenuBar();
  ASSERT_EQ(bar.size(), 80u);
  // Columns count from 1, so 8 is bar[7], the underscore of ASCII_Chart, which MenuBarText must
  // have turned into character 255.
  for (size_t column : {8, 22, 35, 40, 53}) EXPECT_EQ(bar[column - 1], '\xFF') << column;
  for (auto& c : bar)
    if (c == '\xFF') c = ' ';
  EXPECT_EQ(bar, "  ASCII Chart   Color Chart   Scan Code Chart   Code Lister" + Blanks(16) + "Exit ");

  struct Case {
    const char* tail;
    size_t rows;
  } cases[] = {{"", 25}, {"BW", 25}, {"43", 43}, {"50 43", 50}, {"IM BW 50", 50}};
  for (const auto& c : cases) {
    ToolMachine pm;
    pm.t().machine().set_command_tail(c.tail);
    RunResult r = pm.t().Run(ChartsProgramMain);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.tail << ": " << r.message;
    auto& t = pm.t();
    EXPECT_EQ(t.Screen().size(), c.rows) << c.tail;
    EXPECT_EQ(t.Row(1), ChartsMenuBar()) << c.tail;
    // An attribute is 16 times the background plus the foreground: 0x70 is black on white, and
    // 0x1E below is yellow on blue.
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(t.Attr(1, col), 0x70) << c.tail << col;
    EXPECT_EQ(t.Row(2).substr(0, kDateLine.size()), kDateLine) << c.tail;
    // The screen grows with the switches but the menu does not: row 25 holds the identification
    // line even among 43 or 50 rows.
    EXPECT_EQ(t.Row(25).substr(0, 11), kIdLine) << c.tail;
    EXPECT_EQ(t.Attr(25, 1), 0x70) << c.tail;
    EXPECT_TRUE(WorkAreaBlank(t)) << c.tail;
    // Yellow on blue, BW or not.
    EXPECT_EQ(t.Attr(12, 40), 0x1E) << c.tail;
    EXPECT_EQ(t.Attr(2, 1), 0x1E) << c.tail;
  }
}

TEST(ChartsMainMenu, TitleHotLetters) {
  ToolMachine pm;
  // Alt alone opens the bar on its first title and runs nothing, which leaves the hot letters to
  // be read.
  pm.script().AltDown();
  ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted);
  auto& t = pm.t();
  // A, C, S, the L of Lister and the x of Exit; the current title's letter on the highlight.
  EXPECT_EQ(t.Attr(1, 3), 0x0C);
  // Code_Lister starts in column 49 and its hot position is 6, so the L is at 49 + 6 - 1 = 54;
  // Exit starts in column 76 with position 2, which gives 77. The other titles use their first
  // letter.
  for (int column : {17, 31, 54, 77}) EXPECT_EQ(t.Attr(1, column), 0x7C) << column;
  EXPECT_EQ(t.Attr(1, 49), 0x70);
}

// Each title is a command of its own: its hot letter runs it at once.
TEST(ChartsMainMenu, EachTitleRunsItsOperation) {
  // Centred texts start at (80 - length) / 2 + 1: the chart's title of 24 characters in column 29,
  // the notice's first line of 56 in column 13. A table's text starts in column 2, just inside the
  // viewer's frame.
  struct Case {
    char key;
    int row, column;
    std::string text;
  } cases[] = {
      {'a', 3, 2, FirstLine(AsciiTable())},
      {'c', 3, 29, "Programmer's Color Chart"},
      {'s', 3, 2, FirstLine(KeyscanTable())},
      {'l', 4, 13, "Enter the path & full source code name of the file to be"},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    pm.script().AltKey(c.key);
    RunResult r = pm.t().Run(ChartsMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.key << ": " << r.message;
    EXPECT_EQ(pm.t().Text(c.row, c.column, int(c.text.size())), c.text) << c.key;
  }
}

// Menus 1 to 4 run whatever item comes with them; the Exit menu acts on items 1 and 3 only.
TEST(ChartsMainMenu, DispatchTable) {
  // Shown is an operation that puts up its screen and waits until the script runs out. Nothing is
  // a return at once, Ended the end of the program, and Replaced the start of another program in
  // its place.
  enum Outcome { Shown, Nothing, Ended, Replaced };
  struct Case {
    int menu, item;
    Outcome outcome;
    int row, column;
    std::string text;
  } cases[] = {
      {1, 0, Shown, 3, 2, FirstLine(AsciiTable())},
      {1, 7, Shown, 3, 2, FirstLine(AsciiTable())},
      {2, 0, Shown, 3, 29, "Programmer's Color Chart"},
      {2, 2, Shown, 3, 29, "Programmer's Color Chart"},
      {3, 0, Shown, 3, 2, FirstLine(KeyscanTable())},
      {3, 15, Shown, 3, 2, FirstLine(KeyscanTable())},
      {4, 0, Shown, 7, 28, "Press any key to continue."},
      {4, 1, Shown, 7, 28, "Press any key to continue."},
      {5, 0, Nothing, 0, 0, ""},
      {5, 2, Nothing, 0, 0, ""},
      {5, 4, Nothing, 0, 0, ""},
      {5, 1, Ended, 0, 0, ""},
      {5, 3, Replaced, 0, 0, ""},
      {6, 1, Nothing, 0, 0, ""},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    // Exit To Main Menu needs a program to start; without one the run could not end as Replaced.
    pm.AddProgram("KVY10.EXE", "/bin/true");
    const std::string before = pm.t().Row(3);
    // Starts as the value the dispatch must not give, so that Stay afterwards proves it returned.
    FrameStep step = FrameStep::Leave;
    RunResult r = pm.t().Run([&] { step = ChartsDispatch(c.menu, c.item); });
    const std::string name = std::to_string(c.menu) + "," + std::to_string(c.item);
    switch (c.outcome) {
      case Shown:
        ASSERT_EQ(r.how, RunResult::How::Exhausted) << name << ": " << r.message;
        EXPECT_EQ(pm.t().Text(c.row, c.column, int(c.text.size())), c.text) << name;
        break;
      case Nothing:
        ASSERT_EQ(r.how, RunResult::How::Returned) << name << ": " << r.message;
        EXPECT_EQ(step, FrameStep::Stay) << name;
        EXPECT_EQ(pm.t().Row(3), before) << name;
        break;
      case Ended:
        ASSERT_EQ(r.how, RunResult::How::Ended) << name;
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(pm.t().Row(1), Blanks(80));
        EXPECT_EQ(pm.t().Attr(1, 1), 0x07);
        break;
      case Replaced:
        ASSERT_EQ(r.how, RunResult::How::Replaced) << name << ": " << r.message;
        EXPECT_EQ(r.dos_path, "C:\\kelv310\\kvy10.EXE");
        EXPECT_EQ(pm.t().Attr(1, 1), 0x1E);
        break;
    }
  }
}

TEST(ColorChart, SamplesInEveryColourPairUnderTheirHeadings) {
  ToolMachine pm;
  pm.script().AltKey('c');
  ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted);
  auto& t = pm.t();
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f) {
      // Background 4 with foreground 14 belongs at row 17, column 60, with attribute 16 * 4 + 14 =
      // 78.
      const int row = 9 + 2 * b, column = 4 + 4 * f;
      ASSERT_EQ(t.Text(row, column, 3), "Vux") << b << "," << f;
      for (int k = 0; k < 3; ++k) ASSERT_EQ(t.Attr(row, column + k), 16 * b + f) << b << "," << f;
      // This cell must still be yellow on blue: a sample colours its three letters and nothing
      // beside them.
      ASSERT_EQ(t.Attr(row, column + 3), 0x1E) << "the gap after " << b << "," << f;
    }
  // Samples stand on the odd rows 9 to 23, so the even rows between them must be empty inside the
  // frame, columns 2 to 79.
  for (int row = 10; row <= 22; row += 2) EXPECT_EQ(t.Text(row, 2, 78), Blanks(78)) << row;

  EXPECT_EQ(t.Text(5, 12, 17), "NORMAL FOREGROUND");
  EXPECT_EQ(t.Text(5, 36, 25), "HIGH INTENSITY FOREGROUND");
  EXPECT_EQ(t.Text(5, 68, 12), "(BACKGROUND)");
  EXPECT_EQ(t.Text(6, 4, 62), " 0   1   2   3   4   5   6   7   8   9  10  11  12  13  14  15");
  EXPECT_EQ(t.Text(7, 4, 63), "BLK BLU GRN CYN RED MAG BRN WHT GRY BLU GRN CYN RED MAG YEL WHT");
  EXPECT_EQ(t.Attr(5, 12), 0x1F);
  EXPECT_EQ(t.Attr(7, 4), 0x1F);
  const char* names[8] = {"0 (BLACK)", "1 (BLUE)",    "2 (GREEN)", "3 (CYAN)",
                          "4 (RED)",   "5 (MAGENTA)", "6 (BROWN)", "7 (WHITE)"};
  for (int b = 0; b < 8; ++b) {
    const std::string name = names[b];
    EXPECT_EQ(t.Text(9 + 2 * b, 69, int(name.size())), name);
    EXPECT_EQ(t.Attr(9 + 2 * b, 69), 0x1F);
  }

  EXPECT_EQ(t.Text(3, 29, 24), "Programmer's Color Chart");
  EXPECT_EQ(t.Attr(3, 29), 0x1E);
  // The frame of style 2 over the date line, without a shadow; the identification line below.
  EXPECT_EQ(t.Text(2, 1, 3), "\xD5\xCD\xCD");
  EXPECT_EQ(t.Text(2, 80, 1), "\xB8");
  EXPECT_EQ(t.Text(24, 1, 1), "\xD4");
  EXPECT_EQ(t.Text(24, 80, 1), "\xBE");
  EXPECT_EQ(t.Text(12, 1, 1), "\xB3");
  EXPECT_EQ(t.Row(1), ChartsMenuBar());
  EXPECT_EQ(t.Row(25).substr(0, 11), kIdLine);
}

// The colour chart and the lister's notice go on only for a key; a click is not read.
TEST(ChartsMainMenu, ChartAndNoticeWaitForAKeyNotAClick) {
  struct Case {
    char title;
    int row, column;
    std::string text;
  } cases[] = {
      {'c', 3, 29, "Programmer's Color Chart"},
      {'l', 5, 11, "printed when the source lister prompts you for a file name."},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    // Column 10 of row 1 is on the ASCII Chart title, so a click that reached the menu there would
    // show; the wait reads the keyboard alone and both clicks go unanswered.
    pm.script().AltKey(c.title).Click(40, 12).Click(10, 1);
    ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted) << c.title;
    EXPECT_EQ(pm.t().Text(c.row, c.column, int(c.text.size())), c.text) << c.title;
    EXPECT_TRUE(pm.starts().empty()) << c.title;

    ToolMachine keyed;
    keyed.script().AltKey(c.title).Type("q");
    ASSERT_EQ(keyed.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted) << c.title;
    EXPECT_EQ(keyed.t().Text(c.row, c.column, int(c.text.size())), Blanks(int(c.text.size())))
        << c.title;
  }
}

// The colour chart puts the identification line and the pointer back before anything else
// runs; the date line follows on the next pass.
TEST(ColorChart, IdentificationLineAtOnceDateLineNextPass) {
  ToolMachine pm;
  auto& t = pm.t();
  ToolFrame frame = ChartsMenuFrame();
  bool checked = false;
  // Wraps the real dispatch to look at the screen after the chart has ended and before the frame
  // begins its next pass; by the end of the run that pass would have redrawn row 2.
  frame.dispatch = [&](int menu, int item) {
    FrameStep step = ChartsDispatch(menu, item);
    EXPECT_EQ(menu, 2);
    EXPECT_EQ(t.Row(25).substr(0, 11), kIdLine);
    EXPECT_EQ(t.Attr(25, 1), 0x70);
    EXPECT_TRUE(t.machine().mouse().pointer_visible());
    EXPECT_EQ(t.Row(2), Blanks(80));
    EXPECT_TRUE(WorkAreaBlank(t));
    checked = true;
    return step;
  };
  pm.script().AltKey('c').Type(" ");
  ASSERT_EQ(t.Run([&] { RunToolFrame(frame); }).how, RunResult::How::Exhausted);
  EXPECT_TRUE(checked);
  EXPECT_EQ(t.Row(1), ChartsMenuBar());
  EXPECT_EQ(t.Row(2).substr(0, kDateLine.size()), kDateLine);
  EXPECT_EQ(t.Row(25).substr(0, 11), kIdLine);
  EXPECT_TRUE(WorkAreaBlank(t));
}

// Row 25 is drawn again each time the menu opens, not on every pass.
TEST(ChartsMainMenu, IdentificationLineRedrawnWhenTheMenuOpens) {
  struct Case {
    const char* name;
    std::function<void(Script&)> act;
    bool redrawn;
  } cases[] = {
      {"passes without the menu", [](Script& s) { s.Wait(2).Move(30, 12); }, false},
      {"Alt", [](Script& s) { s.Wait(2).AltDown(); }, true},
      {"a click on the bar", [](Script& s) { s.Wait(2).Move(30, 1).Press(0); }, true},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    ToolFrame frame = ChartsMenuFrame();
    int passes = 0;
    auto lead = frame.leadingSteps;
    // Row 25 is blanked after the title bar was first drawn, so text found there at the end was
    // put back by the frame's beforeMenu step.
    frame.leadingSteps = [&] {
      lead();
      if (++passes == 1) FastPrint(Blanks(80), 25, 1, 0x1E);
    };
    c.act(pm.script());
    ASSERT_EQ(pm.t().Run([&] { RunToolFrame(frame); }).how, RunResult::How::Exhausted) << c.name;
    // A second pass is needed to tell that going round the loop does not redraw the row.
    EXPECT_GT(passes, 1) << c.name;
    EXPECT_EQ(pm.t().Row(25).substr(0, 11) == kIdLine, c.redrawn) << c.name;
  }
}

TEST(TableCharts, ShowTheTableInTheViewer) {
  struct Case {
    char title;
    const char* file;
    int maxLines;
  } cases[] = {{'a', "ASCII.TBL", 120}, {'s', "KEYSCAN.TBL", 56}};
  for (const auto& c : cases) {
    ToolMachine pm;
    WriteLines(Installed(pm, c.file), c.maxLines + 10);
    pm.script().AltKey(c.title);
    ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted) << c.file;
    auto& t = pm.t();
    // Rows 2 to 24, columns 1 to 80: a frame of style 2 around 21 lines of 76 characters.
    EXPECT_EQ(t.Text(2, 1, 1), "\xD5") << c.file;
    EXPECT_EQ(t.Text(24, 80, 1), "\xBE") << c.file;
    EXPECT_EQ(t.Attr(2, 1), 0x1E) << c.file;
    EXPECT_EQ(t.Text(3, 2, 76), "line 1" + Blanks(70)) << c.file;
    EXPECT_EQ(t.Text(23, 2, 7), "line 21") << c.file;
    EXPECT_EQ(t.Attr(3, 2), 0x1F) << c.file;

    // Past its maximum a table ends in a line of stars.
    ToolMachine ended;
    WriteLines(Installed(ended, c.file), c.maxLines + 10);
    ended.script().AltKey(c.title).Key(scan::kEnd);
    ASSERT_EQ(ended.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted) << c.file;
    EXPECT_EQ(ended.t().Text(23, 2, 76), std::string(76, '*')) << c.file;
    const std::string last = "line " + std::to_string(c.maxLines - 1);
    EXPECT_EQ(ended.t().Text(22, 2, 76), last + Blanks(76 - int(last.size()))) << c.file;
  }
}

TEST(TableCharts, EscMissingTableAndMissingConfiguration) {
  struct Case {
    const char* name;
    std::function<void(ToolMachine&)> prepare;
    std::function<void(Script&)> act;
  } cases[] = {
      {"Esc", [](ToolMachine&) {}, [](Script& s) { s.AltKey('a').Type("\x1b"); }},
      {"missing ascii.tbl", [](ToolMachine& pm) { fs::remove(Installed(pm, "ASCII.TBL")); },
       [](Script& s) { s.AltKey('a'); }},
      {"missing keyscan.tbl", [](ToolMachine& pm) { fs::remove(Installed(pm, "KEYSCAN.TBL")); },
       [](Script& s) { s.AltKey('s'); }},
      {"empty keyscan.tbl", [](ToolMachine& pm) { WriteLines(Installed(pm, "KEYSCAN.TBL"), 0); },
       [](Script& s) { s.AltKey('s'); }},
  };
  // Closing with Esc, a missing table and an empty one must all end alike: menu, date line and
  // pointer in place over an empty work area.
  for (const auto& c : cases) {
    ToolMachine pm;
    c.prepare(pm);
    c.act(pm.script());
    RunResult r = pm.t().Run(ChartsMainMenu);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.name << ": " << r.message;
    EXPECT_EQ(pm.t().Row(1), ChartsMenuBar()) << c.name;
    EXPECT_EQ(pm.t().Row(2).substr(0, kDateLine.size()), kDateLine) << c.name;
    EXPECT_TRUE(WorkAreaBlank(pm.t())) << c.name;
    EXPECT_TRUE(pm.t().machine().mouse().pointer_visible()) << c.name;
  }

  ToolMachine pm;
  fs::remove(pm.root() / "c" / "KVY.CFG");
  pm.script().AltKey('s');
  RunResult r = pm.t().Run(ChartsMainMenu);
  ASSERT_EQ(r.how, RunResult::How::Error);
  EXPECT_EQ(r.message, "File not found");
}

TEST(SourceLister, RunsThroughTheCommandInterpreterAndRedrawsTheScreen) {
  {
    // No lister anywhere: the command interpreter says so, and the screen stays for the pause.
    ToolMachine pm;
    pm.script().AltKey('l').Type(" ");
    // The script runs out during the two-second pause, before the screen is built again.
    ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted);
    EXPECT_EQ(pm.t().Row(1), "Bad command or file name" + Blanks(56));
    for (int row = 2; row <= 25; ++row) EXPECT_EQ(pm.t().Row(row), Blanks(80)) << row;
    EXPECT_EQ(pm.t().Attr(25, 1), 0x1E);
  }
  {
    // After two seconds the screen is built again.
    ToolMachine pm;
    pm.script().AltKey('l').Type(" ").Wait(2.2);
    ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted);
    auto& t = pm.t();
    EXPECT_EQ(t.Row(1), ChartsMenuBar());
    EXPECT_EQ(t.Row(2).substr(0, kDateLine.size()), kDateLine);
    EXPECT_EQ(t.Row(25).substr(0, 11), kIdLine);
    EXPECT_TRUE(WorkAreaBlank(t));
    EXPECT_TRUE(t.machine().mouse().pointer_visible());
  }
  {
    // The bare name, as the command interpreter's own search finds it.
    ToolMachine pm;
    pm.AddProgram("KVYLS.EXE", "/bin/true");
    std::string shown;
    // Filled beforehand, so that an empty list at the end proves the hook ran and got no
    // arguments.
    std::vector<std::string> given = {"unset"};
    pm.t().machine().dos().set_start_hook(
        [&](const fs::path& program, const std::vector<std::string>& args) {
          shown = program.string();
          given = args;
          return 0;
        });
    pm.script().AltKey('l').Type(" ");
    ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted);
    EXPECT_EQ(shown, "/bin/true");
    EXPECT_TRUE(given.empty());
    // The lister printed nothing, and the script ends inside the pause, so the cleared screen is
    // still there without the menu bar.
    EXPECT_EQ(pm.t().Row(1), Blanks(80));
  }
}

TEST(SourceLister, NoticeBox) {
  ToolMachine pm;
  pm.script().AltKey('l');
  ASSERT_EQ(pm.t().Run(ChartsMainMenu).how, RunResult::How::Exhausted);
  auto& t = pm.t();
  EXPECT_EQ(t.Text(3, 10, 2), "\xD5\xCD");
  EXPECT_EQ(t.Text(8, 70, 1), "\xBE");
  EXPECT_EQ(t.Attr(9, 10), 0x1E) << "no shadow";
  EXPECT_EQ(t.Attr(5, 9), 0x1E) << "no shadow";
  EXPECT_EQ(t.Text(4, 13, 56), "Enter the path & full source code name of the file to be");
  EXPECT_EQ(t.Text(5, 11, 59), "printed when the source lister prompts you for a file name.");
  EXPECT_EQ(t.Text(7, 28, 26), "Press any key to continue.");
  EXPECT_EQ(t.Row(2), Blanks(80));
}

}  // namespace
}  // namespace kvy
