/*
 * Checks the seven printer panels in two ways: as data, by loading their menu tables and comparing
 * bars, items and code bytes, and as running programs, by playing keys and clicks into a simulated
 * machine. The parameterised tests take their expectations from Panels(), which is written out
 * independently of the panel data, so a change to a panel's titles or number of codes has to be
 * made there too. A running panel waits for input in its loop, so most runs end as Exhausted, and
 * the screen, pointer and printer sink are examined in that state.
 */
#include "printer/panel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>

#include "lib/pulldown.h"
#include "lib/toolframe.h"
#include "pc/keyboard.h"
#include "pc/testing/harness.h"
#include "lib/testing/tool_machine.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using pc::testing::TempDir;
using pc::testing::TestMachine;

// The column counts from 1 and is that of the title's first letter; hot is the letter as it stands
// on the bar, in its own case.
struct Title {
  int column;
  std::string text;
  char hot;
};

// What the panels' own descriptions state: the bar's titles, the number of printer entries and
// the Exit menu's last label.
struct PanelCase {
  const char* name;
  const PrinterPanel& (*data)();
  size_t bar_length;
  std::vector<Title> titles;
  size_t printer_entries;
  std::string main_label;
};

// GoogleTest finds this overload through the namespace of PanelCase and names the panel in its
// messages, where it would otherwise dump the bytes of the structure.
void PrintTo(const PanelCase& c, std::ostream* os) { *os << c.name; }

// Shared by the four panels that have the same bar: Alps, Epson, Citizen and NEC.
const std::vector<Title> kEscPTitles = {{2, "Pitch", 'P'},  {10, "Languages", 'L'},
                                        {22, "L Margin", 'M'}, {33, "R Margin", 'R'},
                                        {44, "Misc1", '1'},  {52, "Misc2", '2'},
                                        {60, "Port", 'o'},   {67, "Justify", 'J'},
                                        {76, "Exit", 'x'}};

const std::vector<PanelCase>& Panels() {
  // Built on the first call and kept, so the references handed out stay good for the whole run.
  static const std::vector<PanelCase> cases = {
      {"Alps", Alps24PinPanelData, 80, kEscPTitles, 62, "Exit To Main"},
      {"Epson", Epson24PinPanelData, 80, kEscPTitles, 62, "Exit To Main Menu"},
      {"Citizen", Citizen120DPanelData, 80, kEscPTitles, 65, "Exit To Main Menu"},
      {"Nec", Nec24PinPanelData, 80, kEscPTitles, 66, "Exit To Main Menu"},
      {"CItoh",
       CItoh8510PanelData,
       79,
       {{2, "Pitch", 'P'},
        {10, "Margin", 'M'},
        {19, "Misc", 'i'},
        {26, "Print File", 'r'},
        {39, "Shell", 'S'},
        {47, "View File", 'V'},
        {59, "Port", 'o'},
        {75, "Exit", 'x'}},
       29,
       "Exit To Main Menu"},
      {"Ibm",
       IbmProprinterPanelData,
       80,
       {{2, "Pitch", 'P'},
        {10, "Languages", 'L'},
        {22, "L Margin", 'M'},
        {33, "Misc", 'i'},
        {40, "Speed", 'S'},
        {48, "Style", 't'},
        {56, "Port", 'o'},
        {76, "Exit", 'x'}},
       44,
       "Exit To Main Menu"},
      {"Okidata",
       Okidata8283PanelData,
       80,
       {{2, "Options", 'O'},
        {13, "Page Length", 'P'},
        {28, "Print File", 'F'},
        {42, "DOS Shell", 'D'},
        {55, "View File", 'V'},
        {68, "Port", 'P'},
        {76, "Exit", 'x'}},
       23,
       "Exit To Main Menu"},
  };
  return cases;
}

// Prepares the engine's tables without running a panel. Menus beyond the panel's own keep hot
// position 1. The engine's tables count menus from 1 and the panel's vector from 0, hence the m -
// 1.
MenuTables LoadPanel(const PrinterPanel& panel) {
  MenuTables tables;
  for (int m = 1; m <= MenuTables::kMenus; ++m) tables.TitleHotPos[size_t(m)] = 1;
  for (int m = 1; m <= panel.menu_count(); ++m)
    tables.TitleHotPos[size_t(m)] = panel.title_hot_pos[size_t(m - 1)];
  LoadMenuDefinition(DefinitionText(panel.definition), panel.menu_count(), tables);
  return tables;
}

class PanelTable : public ::testing::TestWithParam<PanelCase> {};

// The engine highlights a title over its cells, the blanks around it included, and marks its
// hot letter; where it does so shows where it found the title.
TEST_P(PanelTable, TheEngineFindsEachTitleAtItsColumnWithItsHotLetter) {
  const PanelCase& c = GetParam();
  const PrinterPanel& panel = c.data();
  EXPECT_EQ(panel.bar.size(), c.bar_length);
  // An assertion that stops the test, because the loop below uses the menu number as an index into
  // the titles.
  ASSERT_EQ(panel.menu_count(), int(c.titles.size()));
  for (int m = 1; m <= panel.menu_count(); ++m) {
    const Title& title = c.titles[size_t(m - 1)];
    SCOPED_TRACE(title.text);
    // Tables and machine are new for each title, so a highlight left from the title before cannot
    // pass for this one's.
    MenuTables tables = LoadPanel(panel);
    TestMachine t;
    // The engine is entered with menu m already chosen and no keys queued, so it stops with that
    // title highlighted.
    int menu = m, item = 0;
    RunResult r = t.Run([&] {
      PullDownMenu(panel.bar, 1, 1, 112, 124, 7, 7, tables, 1, 1, menu, 4, 1, menu, item);
    });
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
    std::string shown = t.Text(1, title.column, int(title.text.size()));
    // Two-word titles carry character 255 in place of the blank; it is turned back so that the
    // text compares with the plain title.
    for (char& ch : shown)
      if (ch == '\xFF') ch = ' ';
    EXPECT_EQ(shown, title.text);
    // "L Margin" starts in column 22 and has its hot letter at position 3, so the M is expected in
    // column 24.
    const int hot = title.column + panel.title_hot_pos[size_t(m - 1)] - 1;
    EXPECT_EQ(t.Text(1, hot, 1)[0], title.hot);
    // The highlight takes in one blank on either side: Pitch, in columns 2 to 6, is lit from 1 to
    // 7. On the right it stops at the end of the bar.
    const int last = std::min<int>(title.column + int(title.text.size()), int(panel.bar.size()));
    for (int col = 1; col <= int(panel.bar.size()); ++col) {
      const bool inside = col >= title.column - 1 && col <= last;
      // The hot letter is tested first because it lies inside the highlight and has a colour of
      // its own. Outside the highlight no exact colour is demanded, just that it differs from the
      // highlight's.
      const int expected = col == hot ? 0x0C : inside ? 0x07 : -1;
      if (expected >= 0) {
        EXPECT_EQ(t.Attr(1, col), expected) << "column " << col;
      } else {
        EXPECT_NE(t.Attr(1, col), 0x07) << "column " << col;
      }
    }
  }
}

TEST_P(PanelTable, MenusFitAndEveryItemDoesOneThing) {
  const PanelCase& c = GetParam();
  const PrinterPanel& panel = c.data();
  MenuTables tables;
  {
    TestMachine t;
    // The tables are loaded inside a run, so that an error raised by a bad definition is reported
    // with its message.
    RunResult r = t.Run([&] { tables = LoadPanel(panel); });
    ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  }

  // Counts everything that claims an item: a code, a command or one of the three Exit choices. A
  // sum of 2 means that one of them can never be reached, since the panel acts on the first it
  // finds; 0 means an item that does nothing.
  auto action_count = [&](int m, int i) {
    int n = FindPrinterCode(panel, m, i) ? 1 : 0;
    for (const auto& cmd : panel.commands)
      if (cmd.menu == m && cmd.item == i) ++n;
    if (m == panel.exit_menu() && (i == 1 || i == 3 || i == 5)) ++n;
    return n;
  };

  for (int m = 1; m <= panel.menu_count(); ++m) {
    const size_t mi = size_t(m);
    const int count = tables.ItemCount[mi], width = tables.MenuWidth[mi];
    SCOPED_TRACE("menu " + std::to_string(m));
    EXPECT_LE(width + 2, 78);
    // No items means a title without drop-down, which has to be matched by a single command
    // entered with item 0.
    if (count == 0) {
      EXPECT_EQ(width, 0);
      EXPECT_EQ(action_count(m, 0), 1) << "a title without drop-down runs one command";
      continue;
    }
    for (int i = 1; i <= count; ++i) {
      const size_t ii = size_t(i);
      const std::string& label = tables.ItemText[mi][ii];
      SCOPED_TRACE(label);
      // A separator is the tilde alone. It takes up an item number all the same, so an action
      // given to its number would be a miscount in the panel's data.
      if (label[0] == '~') {
        EXPECT_EQ(label, "~");
        EXPECT_EQ(action_count(m, i), 0);
        continue;
      }
      // The engine shows a label after one blank and cuts what does not fit.
      EXPECT_LE(int(label.size()), width - 1);
      // A hot position outside the label would mark no letter of it.
      EXPECT_GE(tables.ItemHotPos[mi][ii], 1);
      EXPECT_LE(tables.ItemHotPos[mi][ii], int(label.size()));
      EXPECT_EQ(tables.ItemEnabled[mi][ii], 1);
      EXPECT_EQ(tables.ItemFlag[mi][ii], 0);
      EXPECT_EQ(action_count(m, i), 1);
    }
  }

  const size_t exit = size_t(panel.exit_menu());
  // Three choices with separators at 2 and 4, which is why DispatchPanel looks for items 1, 3 and
  // 5.
  ASSERT_EQ(tables.ItemCount[exit], 5);
  // The longest label, "Exit To Printer Menu", has 20 characters and the width is 2 more. The
  // shorter last label of the Alps panel therefore changes nothing.
  EXPECT_EQ(tables.MenuWidth[exit], 22);
  EXPECT_EQ(tables.ItemText[exit][1], "Exit To DOS");
  EXPECT_EQ(tables.ItemText[exit][3], "Exit To Printer Menu");
  EXPECT_EQ(tables.ItemText[exit][5], c.main_label);
  // "Exit To " is 8 characters, so the hot letter is the first one after it: D, P or M.
  for (size_t i : {1, 3, 5}) EXPECT_EQ(tables.ItemHotPos[exit][i], 9);
}

TEST_P(PanelTable, CodeTableHoldsOneLineSequences) {
  const PanelCase& c = GetParam();
  const PrinterPanel& panel = c.data();
  EXPECT_EQ(panel.codes.size(), c.printer_entries);
  for (const PrinterCode& code : panel.codes) {
    SCOPED_TRACE(std::to_string(code.menu) + "," + std::to_string(code.item));
    EXPECT_GE(code.bytes.size(), 1u);
    // The longest sequences are the test lines: 26 capitals, 26 small letters and 10 digits make
    // 62.
    EXPECT_LE(code.bytes.size(), 62u);
    // A CR would end the line the channel is sending.
    EXPECT_EQ(std::count(code.bytes.begin(), code.bytes.end(), 0x0D), 0);
    // The search returns the first match, so the addresses differ when an earlier entry has the
    // same menu and item. The loop has to run over references: a copy would have an address of its
    // own.
    EXPECT_EQ(FindPrinterCode(panel, code.menu, code.item), &code) << "entry given twice";
  }
}

// GoogleTest accepts just letters, digits and underscores in these names and wants them unique,
// which the short panel names satisfy.
std::string PanelName(const ::testing::TestParamInfo<PanelCase>& panel) {
  return panel.param.name;
}
// Three tests over seven panels make 21.
INSTANTIATE_TEST_SUITE_P(AllPanels, PanelTable, ::testing::ValuesIn(Panels()), PanelName);

// ---- Printer output ----

std::string Sink(const TempDir& dir) {
  // Read in binary, since sequences hold control characters. If nothing was printed and the file
  // does not exist, the result is an empty string.
  std::ifstream in(dir.path() / "printers/378.prn", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string Line(const PrinterBytes& bytes) {
  // Built from iterators and not from a C string, so a NUL in the sequence is kept.
  return std::string(bytes.begin(), bytes.end()) + "\r\n";
}

TEST(SendPrinterCode, SendsEveryByteUnchangedAndEndsTheLineOnce) {
  // LF, FF, NUL and a byte above 127 inside sequences.
  const std::vector<PrinterBytes> sequences = {
      {kEsc, 'l', kLf}, {kFf}, {kEsc, 'X', 0, 0}, {kEsc, 'Q', 0x82}, {kEsc, 'S', 0}};
  TempDir dir;
  TestMachine t({}, dir.path());
  RunResult r = t.Run([&] {
    for (const auto& s : sequences) SendPrinterCode(s);
  });
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  std::string expected;
  // ESC l LF has to arrive as 1B 6C 0A 0D 0A: the LF inside stays single, and one CR LF ends the
  // line.
  for (const auto& s : sequences) expected += Line(s);
  EXPECT_EQ(Sink(dir), expected);
}

// The entries whose bytes are easiest to get wrong: text digits as parameters, control
// characters alone, the test lines, and the bytes this suite chose where the printers' own
// descriptions left them open.
TEST(PrinterCodes, UnusualEntriesHoldTheirExactBytes) {
  const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ", lower = "abcdefghijklmnopqrstuvwxyz",
                    digits = "0123456789";
  struct Case {
    const char* what;
    const PrinterPanel& (*data)();
    int menu, item;
    PrinterBytes bytes;
  };
  // Parameters come in two forms that are easily confused. The C.Itoh margin of 15 is sent as the
  // text digits 30 31 35, while the Epson margin of 10 is the single byte 0A. Entries of the same
  // name or number can differ as well: item 10 of menu 2 ends in 40 on the Alps and in 00 on the
  // Epson, and the NEC test line has its digits before the small letters.
  const std::vector<Case> cases = {
      {"Alps Legal", Alps24PinPanelData, 2, 10, {0x1B, 0x52, 0x40}},
      {"Epson USA", Epson24PinPanelData, 2, 10, {0x1B, 0x52, 0x00}},
      {"Alps 5 cpi", Alps24PinPanelData, 1, 1, {0x1B, 0x50, 0x1C, 0x57, 0x01}},
      {"Epson 20 cpi", Epson24PinPanelData, 1, 7, {0x1B, 0x4D, 0x1B, 0x0F}},
      {"Epson L 10", Epson24PinPanelData, 3, 3, {0x1B, 0x6C, 0x0A}},
      {"Alps R 130", Alps24PinPanelData, 4, 10, {0x1B, 0x51, 0x82}},
      {"Alps Form Feed", Alps24PinPanelData, 5, 4, {0x0C}},
      {"Citizen 8.5 cpi", Citizen120DPanelData, 1, 2, {0x1B, 0x50, 0x0F, 0x1C, 0x57, 0x01}},
      {"Citizen Draft", Citizen120DPanelData, 1, 11, {0x1B, 0x78, 0x30}},
      {"Citizen Overscore On", Citizen120DPanelData, 1, 13, {0x1B, 0x5F, 0x31}},
      {"Citizen Overscore Off", Citizen120DPanelData, 1, 14, {0x1B, 0x5F, 0x30}},
      {"Citizen Line Feed", Citizen120DPanelData, 5, 4, {0x0A}},
      {"Citizen Reverse Off", Citizen120DPanelData, 5, 13, {0x1B, 0x7E, 0x32, 0x30}},
      {"Citizen Double High", Citizen120DPanelData, 6, 6, {0x1B, 0x68}},
      {"NEC 7 cpi", Nec24PinPanelData, 1, 2, {0x1B, 0x21, 0x21}},
      {"NEC Draft", Nec24PinPanelData, 1, 14, {0x1C, 0x40}},
      {"NEC Netherlands", Nec24PinPanelData, 2, 7, {0x1B, 0x52, 0x0B}},
      {"NEC Cancel Triple", Nec24PinPanelData, 6, 7, {0x1C, 0x45, 0x00}},
      {"NEC Test Print", Nec24PinPanelData, 6, 12, TextBytes(upper + digits + lower)},
      {"C.Itoh 5 cpi", CItoh8510PanelData, 1, 1, {0x0E, 0x1B, 0x4E}},
      {"C.Itoh margin 15", CItoh8510PanelData, 2, 4, {0x1B, 0x4C, 0x30, 0x31, 0x35}},
      {"C.Itoh Emphasized Off", CItoh8510PanelData, 3, 7, {0x1B, 0x22}},
      {"C.Itoh Test Print", CItoh8510PanelData, 3, 15, TextBytes(upper + lower + digits)},
      {"IBM 5 cpi", IbmProprinterPanelData, 1, 1, {0x12, 0x1B, 0x57, 0x31}},
      {"IBM Italic", IbmProprinterPanelData, 1, 9, {0x1B, 0x25, 0x47}},
      {"IBM Draft", IbmProprinterPanelData, 1, 10, {0x1B, 0x49, 0x00}},
      {"IBM Letter", IbmProprinterPanelData, 1, 11, {0x1B, 0x49, 0x02}},
      {"IBM Double Wide On", IbmProprinterPanelData, 6, 4, {0x1B, 0x57, 0x31}},
      {"IBM Proportional On", IbmProprinterPanelData, 6, 7, {0x1B, 0x50, 0x01}},
      {"IBM Proportional Off", IbmProprinterPanelData, 6, 8, {0x12}},
      {"IBM 6 lpi", IbmProprinterPanelData, 4, 4, {0x1B, 0x40}},
      {"IBM margin 0", IbmProprinterPanelData, 3, 1, {0x1B, 0x58, 0x00, 0x00}},
      {"IBM Norway", IbmProprinterPanelData, 2, 5, {0x1B, 0x21, 0x47}},
      {"IBM Test Print", IbmProprinterPanelData, 4, 7, TextBytes(upper + lower + digits)},
      {"Okidata 8.3 cpi", Okidata8283PanelData, 1, 2, {0x1D, 0x1F}},
      {"Okidata 136 per line", Okidata8283PanelData, 1, 12, {0x1E}},
      {"Okidata 90 lines", Okidata8283PanelData, 2, 9, {0x1B, 0x46, 0x39, 0x30}},
      {"Okidata Default", Okidata8283PanelData, 2, 10, {0x1B, 0x4F, 0x31, 0x31}},
      {"Okidata Test Print", Okidata8283PanelData, 3, 3, TextBytes(upper + lower + digits)},
  };
  for (const auto& c : cases) {
    const PrinterCode* code = FindPrinterCode(c.data(), c.menu, c.item);
    // Stops here when the entry is missing, because the next line reads through the pointer.
    ASSERT_NE(code, nullptr) << c.what;
    EXPECT_EQ(code->bytes, c.bytes) << c.what;
  }
}


// ---- Running a panel ----

using testing::ToolMachine;

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

TEST(PrinterPanel, SetUpDrawsBarDateLineAndIdentificationLine) {
  ToolMachine pm;
  // Without any keys the panel finishes its set-up and then stops in its loop, so the screen is as
  // the user first sees it.
  ASSERT_EQ(pm.t().Run(Nec24PinPanel).how, RunResult::How::Exhausted);
  auto& t = pm.t();
  EXPECT_EQ(t.Row(1), Nec24PinPanelData().bar);
  EXPECT_NE(t.Row(2).find("Thursday 14 March 1991"), std::string::npos) << t.Row(2);
  EXPECT_EQ(t.Row(25).substr(0, 11), "Kelvary III");
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(t.Row(row), Blanks(80)) << row;
}

// This bar is 79 characters long where the others have 80, so its last column keeps the colours of
// the cleared screen.
TEST(PrinterPanel, TheCItohBarLeavesColumn80InTheWorkColours) {
  ToolMachine pm;
  ASSERT_EQ(pm.t().Run(CItoh8510Panel).how, RunResult::How::Exhausted);
  EXPECT_EQ(pm.t().Text(1, 1, 79), CItoh8510PanelData().bar);
  EXPECT_EQ(pm.t().Attr(1, 79), 0x70);
  EXPECT_EQ(pm.t().Text(1, 80, 1), " ");
  EXPECT_EQ(pm.t().Attr(1, 80), 0x1E);
}

// Every choice is a line of its own; nothing is remembered and nothing sent for a separator or
// a cancel.
TEST(PrinterPanel, EachChoiceSendsOneLineAndOnlyChoicesSend) {
  ToolMachine pm;
  Script& s = pm.script();
  // The same choice twice has to give two lines: a panel that skipped a setting already sent would
  // fail here.
  s.AltKey('p').Type("5").AltKey('p').Type("5");
  s.AltDown().AltUp().Type("\x1b");                  // a cancel in bar mode
  s.AltKey('m').Type("\x1b");                        // a cancel with L Margin open
  s.Click(3, 1).Click(4, 10);                        // Pitch's separator, item 8
  s.AltKey('m').Type("1");                           // 10 columns: ESC l LF
  RunResult r = pm.t().Run(Alps24PinPanel);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  const std::string five = Line({0x1B, 0x50, 0x1C, 0x57, 0x01});
  // Compares the whole sink, so a byte sent by the cancels or the separator between the choices
  // would show up too.
  EXPECT_EQ(pm.Printed(), five + five + Line({0x1B, 0x6C, 0x0A}));
}

TEST(PrinterPanel, HotLetterClashesGoToTheFirstTitleOrItem) {
  struct Case {
    const char* name;
    void (*panel)();
    char title;
    const char* item;
    PrinterBytes bytes;
  } cases[] = {
      // P is Page Length's and Port's: Page Length comes first on the bar.
      {"Okidata P", Okidata8283Panel, 'p', "1", {0x1B, 0x46, 0x31, 0x30}},
      // 7 is "7 Char. Per Inch"'s and "17 Char. Per Inch"'s.
      {"C.Itoh 7", CItoh8510Panel, 'p', "7", {0x0E, 0x1B, 0x45}},
      // F is "Form Feed"'s and "Reverse Print Off"'s.
      {"Citizen F", Citizen120DPanel, '1', "f", {0x0C}},
  };
  for (const auto& c : cases) {
    ToolMachine pm;
    pm.script().AltKey(c.title).Type(c.item);
    // The panel is back in its loop after sending, waiting for a key that does not come.
    ASSERT_EQ(pm.t().Run(c.panel).how, RunResult::How::Exhausted) << c.name;
    EXPECT_EQ(pm.Printed(), Line(c.bytes)) << c.name;
  }
}

TEST(PrinterPanel, APrinterFaultEndsTheProgramWithItsMessage) {
  struct Case {
    pc::PrinterStatusKind status;
    const char* message;
  } cases[] = {{pc::PrinterStatusKind::PaperOut, "Out of paper"},
               {pc::PrinterStatusKind::Timeout, "Device timeout"}};
  for (const auto& c : cases) {
    pc::MachineConfig config;
    // The fault is in place before the machine starts, so the first line sent runs into it.
    config.printers[0x378].status = c.status;
    ToolMachine pm(config);
    pm.script().AltKey('p').Type("5");
    RunResult r = pm.t().Run(IbmProprinterPanel);
    EXPECT_EQ(r.how, RunResult::How::Error);
    EXPECT_EQ(r.message, c.message);
  }
}

// The Alps panel resets the mouse driver, which puts the pointer in the middle of the screen;
// the others leave it where the user put it.
TEST(PrinterPanel, PointerAfterPrintFile) {
  // The script counts cells from 1 and the mouse from 0: a pointer moved to column 10, row 20 is
  // expected at 9 and 19 when it stays put.
  struct Case {
    const char* name;
    void (*panel)();
    int column, row;  // 0-based cell of the pointer afterwards
  } cases[] = {{"Alps", Alps24PinPanel, 39, 12}, {"Epson", Epson24PinPanel, 9, 19}};
  for (const auto& c : cases) {
    ToolMachine pm;
    // An empty file name: Print File shows its message and comes back.
    pm.script().Move(10, 20).AltKey('1').Type("t").Type("\r").Wait(3);
    ASSERT_EQ(pm.t().Run(c.panel).how, RunResult::How::Exhausted) << c.name;
    const pc::Mouse& mouse = pm.t().machine().mouse();
    EXPECT_TRUE(mouse.pointer_visible()) << c.name;
    EXPECT_EQ(mouse.pointer_col(), c.column) << c.name;
    EXPECT_EQ(mouse.pointer_row(), c.row) << c.name;
    // The work area is blue again and the identification line is not drawn anew.
    for (int row = 3; row <= 24; ++row) EXPECT_EQ(pm.t().Row(row), Blanks(80)) << c.name << row;
    // Row compares characters alone and would accept blanks in any colour, so the blue is checked
    // on a cell in the middle.
    EXPECT_EQ(pm.t().Attr(12, 40), 0x1E) << c.name;
  }
}

// Print File, View File and Port sit on different items and titles in each panel; each must
// open its own question.
TEST(PrinterPanel, FileAndPortItemsOpenTheirOwnQuestion) {
  const std::string print = "What file do you wish to print?", view = "What file do you wish to view?",
                    port = "What printer port are you currently using? ";
  struct Case {
    const char* name;
    void (*panel)();
    std::function<void(Script&)> keys;
    // Refers to one of the three strings above and not to a copy: the loop below tells the
    // questions apart by address, so a case must name print, view or port itself.
    const std::string& question;
  };
  // Makes the key sequence for a title and, where it has a drop-down, an item. The default empty
  // item types nothing, which fits titles that run their command at once.
  auto alt = [](char title, const char* item = "") {
    return [=](Script& s) { s.AltKey(title).Type(item); };
  };
  const Case cases[] = {
      {"Alps Print File", Alps24PinPanel, alt('1', "t"), print},
      {"Alps View File", Alps24PinPanel, alt('1', "v"), view},
      {"Alps Port", Alps24PinPanel, alt('o'), port},
      {"Epson Print File", Epson24PinPanel, alt('1', "t"), print},
      {"Epson View File", Epson24PinPanel, alt('1', "v"), view},
      {"Epson Port", Epson24PinPanel, alt('o'), port},
      {"Citizen Print File", Citizen120DPanel, alt('1', "t"), print},
      {"Citizen View File", Citizen120DPanel, alt('1', "v"), view},
      {"Citizen Port", Citizen120DPanel, alt('o'), port},
      {"NEC Print File", Nec24PinPanel, alt('1', "t"), print},
      {"NEC View File", Nec24PinPanel, alt('1', "v"), view},
      {"NEC Port", Nec24PinPanel, alt('o'), port},
      {"C.Itoh Print File", CItoh8510Panel, alt('r'), print},
      {"C.Itoh View File", CItoh8510Panel, alt('v'), view},
      {"C.Itoh Port", CItoh8510Panel, alt('o'), port},
      {"IBM Print File", IbmProprinterPanel, alt('i', "r"), print},
      {"IBM View File", IbmProprinterPanel, alt('i', "v"), view},
      {"IBM Port", IbmProprinterPanel, alt('o'), port},
      {"Okidata Print File", Okidata8283Panel, alt('f', "p"), print},
      {"Okidata View File", Okidata8283Panel, alt('v'), view},
      // P opens Page Length, so Port is reached from its neighbour Exit.
      {"Okidata Port", Okidata8283Panel,
       [](Script& s) { s.AltKey('x').Key(pc::scan::kLeft).Type("\r"); }, port},
  };
  for (const Case& c : cases) {
    ToolMachine pm;
    // The keys are queued before the run, which then plays them and stops at the question.
    c.keys(pm.script());
    RunResult r = pm.t().Run(c.panel);
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << c.name << ": " << r.message;
    // The port question stands on row 4, the file questions on row 5.
    const int row = &c.question == &port ? 4 : 5;
    // The view question starts in column 25 although centring its 30 characters would give 26; the
    // other two follow the formula, with 25 for print and 19 for port.
    const int column = &c.question == &view ? 25 : (80 - int(c.question.size())) / 2 + 1;
    EXPECT_EQ(pm.t().Text(row, column, int(c.question.size())), c.question) << c.name;
    // The commands hide the pointer before they ask, and it is still hidden while the question is
    // open.
    EXPECT_FALSE(pm.t().machine().mouse().pointer_visible()) << c.name;
    EXPECT_EQ(pm.Printed(), "") << c.name;
  }
}

// The Port title exchanges two entries of the BIOS printer table.
TEST(PrinterPanel, PortTitleExchangesPrinterPorts) {
  ToolMachine pm;
  // 1 is the port in use and 2 the one wanted; the wait lets the closing notice pass, so that the
  // panel is back in its loop.
  pm.script().AltKey('o').Type("1").Type("2").Wait(3);
  ASSERT_EQ(pm.t().Run(Epson24PinPanel).how, RunResult::How::Exhausted);
  // The printer table of the BIOS data area starts at 0040:0008 with LPT1, and LPT2 is the next
  // word.
  EXPECT_EQ(pc::PeekWord(0x40, 0x08), 0x278);
  EXPECT_EQ(pc::PeekWord(0x40, 0x0A), 0x378);
}

// The shell clears the screen for the user's shell and then runs the panel's set-up again:
// fresh screen, identification line, and the menu opening on the first title.
TEST(PrinterPanel, ShellRunsTheSetUpAgain) {
  struct Case {
    const char* name;
    void (*panel)();
    const PrinterPanel& (*data)();
    char shell;
    // Two characters: the title's letter and the key of an item in its menu. With this choice
    // made, a panel that resumed without a new set-up would open on that menu instead of the
    // first.
    const char* before;  // a choice on another menu first
  } cases[] = {{"C.Itoh", CItoh8510Panel, CItoh8510PanelData, 's', "m0"},
               {"Okidata", Okidata8283Panel, Okidata8283PanelData, 'd', "p1"}};
  for (const auto& c : cases) {
    ToolMachine pm;
    std::vector<std::string> shown;
    // The hook runs in place of the command interpreter and copies the screen at the moment the
    // shell would start. Its 0 is the result handed back to the panel.
    pm.t().machine().dos().set_start_hook(
        [&](const std::filesystem::path&, const std::vector<std::string>&) {
          shown = {pm.t().Row(1), pm.t().Row(2), pm.t().Row(25)};
          return 0;
        });
    // The Alt key pressed last opens the bar after the shell, which makes the title chosen by the
    // new set-up visible.
    pm.script().AltKey(c.before[0]).Type(std::string(1, c.before[1])).AltKey(c.shell).AltDown();
    ASSERT_EQ(pm.t().Run(c.panel).how, RunResult::How::Exhausted) << c.name;
    // The vector stays empty if the shell was never started, and the lines below index into it.
    ASSERT_EQ(shown.size(), 3u) << c.name;
    EXPECT_EQ(shown[0], Blanks(80)) << c.name;
    // 22 blanks, 35 characters and 23 blanks fill the row of 80.
    EXPECT_EQ(shown[1], Blanks(22) + "Type EXIT to return to Kelvary III." + Blanks(23)) << c.name;
    EXPECT_EQ(shown[2], Blanks(80)) << c.name;
    auto& t = pm.t();
    EXPECT_EQ(t.Text(1, 1, int(c.data().bar.size())), c.data().bar) << c.name;
    EXPECT_EQ(t.Row(25).substr(0, 11), "Kelvary III") << c.name;
    EXPECT_EQ(t.Attr(1, 1), 0x07) << c.name << ": the menu opens on the first title";
    EXPECT_EQ(t.Attr(1, 2), 0x0C) << c.name;
  }
}

TEST(PrinterPanel, ExitMenu) {
  {
    ToolMachine pm;
    pm.script().AltKey('x').Type("p");
    RunResult r = pm.t().Run(Okidata8283Panel);
    // The one choice that comes back to the caller; it leaves an empty screen in the work colours
    // for the printer menu.
    ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
    EXPECT_EQ(pm.t().Row(1), Blanks(80));
    EXPECT_EQ(pm.t().Attr(1, 1), 0x1E);
  }
  {
    ToolMachine pm;
    pm.script().AltKey('x').Type("d");
    RunResult r = pm.t().Run(Citizen120DPanel);
    // The program itself ends here, with the screen in light grey on black.
    ASSERT_EQ(r.how, RunResult::How::Ended) << r.message;
    EXPECT_EQ(pm.t().Attr(1, 1), 0x07);
  }
  // The Alps panel's shorter label does the same.
  for (void (*panel)() : {Alps24PinPanel, Epson24PinPanel}) {
    ToolMachine pm;
    // The program that takes over has to exist on the simulated drive; a command that does nothing
    // is enough, since the test looks at which one was started.
    pm.AddProgram("KVY10.EXE", "/bin/true");
    pm.script().AltKey('x').Type("m");
    RunResult r = pm.t().Run(panel);
    ASSERT_EQ(r.how, RunResult::How::Replaced) << r.message;
    EXPECT_EQ(r.dos_path, "C:\\kelv310\\kvy10.EXE");
  }
}

// Port is entered with item 0 and has no code of its own, so neither its hot letter nor Enter puts
// anything into the sink.
TEST(PrinterPanel, PortTitleSendsNothingWhateverTheItem) {
  ToolMachine pm;
  pm.script().AltKey('o').AltDown().AltUp().Type("\r");
  RunResult r = pm.t().Run(Nec24PinPanel);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  EXPECT_EQ(pm.Printed(), "");
  // The port questions are drawn below the bar, which stays whole.
  EXPECT_EQ(pm.t().Row(1), Nec24PinPanelData().bar);
}

}  // namespace
}  // namespace kvy
