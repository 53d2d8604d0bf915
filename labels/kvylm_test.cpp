/*
 * Drives the main menu, its dispatch and label entry on a scripted machine, then compares the
 * screen, the label width, the outcome and the data directory with what the keys should produce. A
 * run whose script is used up ends as Exhausted, which is how a test looks at a screen still
 * waiting for input. Replaced means that another program was started instead of a return. A fresh
 * machine is built for each case of a table, so no file or screen content carries over.
 */
#include "labels/kvylm.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "labels/testing/label_machine.h"
#include "lib/newname.h"
#include "pc/keyboard.h"
#include "pc/runtime.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using testing::LabelMachine;
using testing::Lines;
using How = RunResult::How;

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

TEST(LabelMainMenu, StartScreenBlanksTheWorkAreaUnderTheBar) {
  LabelMachine lm;
  int width = 0;
  // The menu never returns, so the run can end here only by using up its empty script.
  ASSERT_EQ(lm.t().Run([&] { LabelMainMenu(width); }).how, How::Exhausted);
  auto& t = lm.t();
  EXPECT_EQ(t.Row(1), LabelMainMenuBar());
  EXPECT_EQ(t.Text(1, 3, 17), "Printer\xFFSelection");
  EXPECT_EQ(t.Text(1, 75, 4), "Exit");
  for (int c = 1; c <= 80; ++c) ASSERT_EQ(t.Attr(1, c), 0x70) << c;
  EXPECT_NE(t.Row(2).find("Thursday, March 14 1991"), std::string::npos) << t.Row(2);
  EXPECT_EQ(t.Row(25).substr(0, 11), "Kelvary III");
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(t.Row(row), Blanks(80)) << row;
  // Background 1 and foreground 14, the colours of Color(14, 1); the bar's 0x70 above is
  // foreground 0 on background 7.
  EXPECT_EQ(t.Attr(12, 40), 0x1E);
}

// Command titles run on item 0; a title with a drop-down does nothing for it, nor for its
// separator.
TEST(LabelMainMenu, DispatchRunsCommandTitlesAndIgnoresItemZeroOfMenus) {
  struct Case {
    int menu, item;
    How how;
    MenuOutcome outcome;
    int row;
    std::string text;  // on the row afterwards; empty: the screen is untouched
  } cases[] = {
      {1, 0, How::Returned, MenuOutcome::Done, 0, ""},
      {3, 0, How::Returned, MenuOutcome::Done, 0, ""},
      {3, 3, How::Returned, MenuOutcome::Done, 0, ""},
      {2, 0, How::Returned, MenuOutcome::Restart, 4, "A printer must be chosen before creating labels."},
      {4, 0, How::Exhausted, MenuOutcome::Done, 3, "Line and block characters"},
      {5, 0, How::Replaced, MenuOutcome::Done, 0, ""},
  };
  // For menus 4 and 5 control does not come back from the dispatch, so the Done expected there is
  // just the value the outcome was given beforehand.
  for (const Case& c : cases) {
    LabelMachine lm;
    // Machine time for a refusal that stays up a while before the call returns.
    lm.script().Wait(3);
    int width = 0;
    MenuOutcome outcome = MenuOutcome::Done;
    RunResult r = lm.t().Run([&] {
      // A known text on a known colour, so that a dispatch that draws nothing can be told from one
      // that clears the screen.
      pc::Color(14, 1);
      pc::Cls();
      pc::Print("untouched");
      outcome = DispatchLabelMenu(c.menu, c.item, width);
    });
    const std::string label = std::to_string(c.menu) + "," + std::to_string(c.item);
    ASSERT_EQ(r.how, c.how) << label << ": " << r.message;
    EXPECT_EQ(outcome, c.outcome) << label;
    if (c.how == How::Replaced) {
      EXPECT_EQ(r.dos_path, "C:\\kelv310\\kvyom.EXE");
      EXPECT_EQ(lm.t().Attr(10, 10), 0x1E) << "the screen is cleared to blue first";
    } else if (c.text.empty()) {
      EXPECT_EQ(lm.t().Text(1, 1, 9), "untouched") << label;
      EXPECT_TRUE(lm.starts().empty()) << label;
    } else {
      EXPECT_NE(lm.t().Row(c.row).find(c.text), std::string::npos) << label << ": " << lm.t().Row(c.row);
    }
  }
}

// Restart rebuilds the screen and opens the next pull-down on Printer Selection; only the
// printer-not-ready restart forgets the pitch.
TEST(LabelMainMenu, RestartsKeepOrClearTheLabelWidth) {
  struct Case {
    const char* name;
    int width;
    bool offline;
    std::function<void(Script&)> act;
    int width_after;
  } cases[] = {
      {"Tagpressor without a pitch", 0, false, [](Script& s) { s.AltKey('t'); }, 0},
      {"empty file name", 38, false, [](Script& s) { s.AltKey('t').Type("\r"); }, 38},
      {"panel, printer not ready", 38, true, [](Script& s) { s.AltKey('s').Type("l"); }, 0},
      {"print, printer not ready", 52, true, [](Script& s) { s.AltKey('b').Type("p").Wait(3); }, 0},
  };
  // In the last case no label file exists, yet the pitch is still forgotten: PrintLabelFiles asks
  // for the printer's state after the picker whether or not anything was marked.
  for (const Case& c : cases) {
    pc::MachineConfig conf;
    // The status has to be set before the machine is built from this configuration.
    if (c.offline) conf.printers[0x378].status = pc::PrinterStatusKind::Offline;
    LabelMachine lm(conf);
    c.act(lm.script());
    // The wait outlasts the messages, then Alt alone opens the pull-down the restarted menu stands
    // on; its title shows 0x07, the bar's 0x70 reversed.
    lm.script().Wait(4).AltDown();
    int width = c.width;
    ASSERT_EQ(lm.t().Run([&] { LabelMainMenu(width); }).how, How::Exhausted) << c.name;
    EXPECT_EQ(width, c.width_after) << c.name;
    EXPECT_EQ(lm.t().Attr(1, 3), 0x07) << c.name << ": Printer Selection is open";
    EXPECT_EQ(lm.t().Row(5).substr(0, 2), Blanks(2)) << c.name;
  }
}

// A machine at the label file name prompt of Tagpressor.
RunResult RunCreateLabel(LabelMachine& lm, int width, MenuOutcome& outcome) {
  // The caller's outcome is written only when CreateLabel returns; an Exhausted run leaves it as
  // it was.
  return lm.t().Run([&] { outcome = CreateLabel(width); });
}

TEST(CreateLabel, AppendsOneSixLineLabelForEachFirstEmptyLine) {
  // Content already in the file shows that a label is added at the end and that nothing before it
  // changes.
  const std::string existing = Lines({"old 1", "old 2", "old 3", "old 4", "old 5", "old 6"});
  struct Case {
    std::vector<std::string> typed;  // ending with the empty line, if any
    std::string appended;
  } cases[] = {
      {{"a", ""}, Lines({"a", "", "\xFF", " ", " ", " "})},
      {{"a", "b", ""}, Lines({"a", "b", "", "\xFF", " ", " "})},
      {{"a", "b", "c", ""}, Lines({"a", "b", "c", "", "\xFF", " "})},
      {{"a", "b", "c", "d", ""}, Lines({"a", "b", "c", "d", "", "\xFF"})},
      {{"a", "b", "c", "d", "e", ""}, Lines({"a", "b", "c", "d", "e", ""})},
      {{"a", "b", "c", "d", "e", "f"}, Lines({"a", "b", "c", "d", "e", "f"})},
      {{""}, ""},
  };
  // Two typed lines make 2 + the empty line + the 255 line + 2 blank lines = 6. After five typed
  // lines the empty one is the sixth and there is no room for the 255 line; six typed lines are
  // stored with neither.
  for (const Case& c : cases) {
    LabelMachine lm;
    lm.PutLabelFile("HOME.LAB", existing);
    lm.script().Type("home\r");
    for (const auto& line : c.typed) lm.script().Type(line + "\r");
    // Starts at a value other than the expected one, so the check below cannot pass unless the
    // outcome was assigned.
    MenuOutcome outcome = MenuOutcome::Restart;
    ASSERT_EQ(RunCreateLabel(lm, 32, outcome).how, How::Returned) << c.typed.size();
    EXPECT_EQ(outcome, MenuOutcome::Done);
    EXPECT_EQ(lm.DataFile("HOME.LAB"), existing + c.appended) << c.typed.size();
    // Five lines and the empty one also count six entries, so the last entry must be looked at
    // too.
    const bool six = c.typed.size() == 6 && !c.typed.back().empty();
    EXPECT_EQ(lm.t().Row(21).find("Line 6 Of Label") != std::string::npos, six)
        << "six typed lines stay in their boxes";
  }
  LabelMachine lm;
  lm.script().Type("new\r\r");
  MenuOutcome outcome;
  ASSERT_EQ(RunCreateLabel(lm, 32, outcome).how, How::Returned);
  EXPECT_FALSE(lm.FindDataFile("NEW.LAB")) << "an empty first line creates no file";
}

TEST(CreateLabel, RefusesWithoutAPitchOrAPlainFileName) {
  struct Case {
    int width;
    std::string typed;
    int row;
    std::string message;
  } cases[] = {
      {0, "", 4, "A printer must be chosen before creating labels."},
      {32, "\r", 5, "A filename must be entered."},
      {32, "..\\home\r", 5, kNotAFileName},
      {32, "c:home\r", 5, kNotAFileName},
      {32, "prn\r", 5, kNotAFileName},
      {32, "h*\r", 5, kNotAFileName},
      {32, "homeaddress\r", 5, kNotAFileName},
  };
  // The refused names hold a directory, a drive, a device, a wildcard, or eleven letters where a
  // DOS name takes eight. With width 0 nothing is typed, because the refusal comes before the name
  // is asked for.
  for (const Case& c : cases) {
    LabelMachine lm;
    lm.script().Type(c.typed).Wait(4);
    MenuOutcome outcome = MenuOutcome::Done;
    ASSERT_EQ(RunCreateLabel(lm, c.width, outcome).how, How::Returned) << c.typed;
    EXPECT_EQ(outcome, MenuOutcome::Restart) << c.typed;
    // The message stays until the main menu's restart blanks the work area.
    EXPECT_EQ(lm.t().Row(c.row).find(c.message), size_t((80 - c.message.size()) / 2)) << c.typed;
    if (c.width == 0) {
      EXPECT_EQ(lm.t().Row(5).find("What is"), std::string::npos);
    }
    // A refusal must come before the file is opened, or an empty label file would be left behind.
    EXPECT_TRUE(std::filesystem::is_empty(lm.Data())) << c.typed;
  }
}

TEST(CreateLabel, CompressedFieldEndsInsideItsBox) {
  LabelMachine lm;
  // Sixty characters are more than the pitch's 52, and no Enter follows, so the run stops with the
  // field full and still open.
  lm.script().Type("home\r").Type(std::string(60, 'x'));
  MenuOutcome outcome;
  ASSERT_EQ(RunCreateLabel(lm, 52, outcome).how, How::Exhausted);
  auto& t = lm.t();
  EXPECT_EQ(t.Text(6, 4, 15), "Line 1 Of Label");
  EXPECT_EQ(t.Text(6, 73, 1), "\x11") << "the closing bracket";
  // The last character accepted stands directly before the bracket; the surplus ones have not
  // overwritten it.
  EXPECT_EQ(t.Text(6, 72, 1), "x");
  EXPECT_EQ(t.Text(5, 74, 1), "\xB8") << "the box ends at column 74";
}

}  // namespace
}  // namespace kvy
