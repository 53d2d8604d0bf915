/*
 * Runs the pitch panels on a simulated machine and compares what reaches the printer, the screen,
 * the speaker and the label width. Keys are scripted before Run starts; a run still waiting when
 * the script is used up ends as Exhausted, which lets a test look at an open panel, while Returned
 * means the call came back. The last test drives InkeyBox alone, since the panels depend on its
 * prompt, its cursor and its refusal of keys.
 */
#include "labels/printdrv.h"

#include <gtest/gtest.h>

#include <functional>

#include "labels/inkeybox.h"
#include "labels/testing/label_machine.h"
#include "pc/keyboard.h"
#include "pc/runtime.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using testing::LabelMachine;
using How = RunResult::How;
namespace scan = pc::scan;

// LPrint ends what it sends with CR LF, so a pitch sequence arrives as a line of its own.
std::string Line(std::string bytes) { return bytes + "\r\n"; }

TEST(PitchPanel, EachPanelSendsItsPitchSequenceAndSetsTheWidth) {
  using std::string_literals::operator""s;
  struct Case {
    MenuOutcome (*panel)(int&);
    char key;
    std::string sent;
    int width;
  } cases[] = {
      {SelectEpsonLqPitch, 'p', "\x1b\x50"s, 32},
      {SelectEpsonLqPitch, 'E', "\x1b\x4d"s, 38},
      {SelectEpsonLqPitch, 'c', "\x1b\x21\x04"s, 52},
      {SelectEpsonFxPitch, 'P', "\x1b\x40"s, 32},
      {SelectEpsonFxPitch, 'e', "\x1b\x4d"s, 38},
      {SelectEpsonFxPitch, 'C', "\x1b\x0f"s, 52},
      {SelectIbmProprinterPitch, 'p', "\x12"s, 32},
      {SelectIbmProprinterPitch, 'e', "\x1b\x3a"s, 38},
      {SelectIbmProprinterPitch, 'c', "\x1b\x3a\x0f"s, 52},
      {SelectCItohPitch, 'p', "\x1b\x4e"s, 32},
      {SelectCItohPitch, 'e', "\x1b\x45"s, 38},
      {SelectCItohPitch, 'c', "\x1b\x51"s, 52},
      {SelectNecPinwriterPitch, 'p', "\x1b\x50"s, 32},
      {SelectNecPinwriterPitch, 'E', "\x1b\x4d"s, 38},
      {SelectNecPinwriterPitch, 'c', "\x1b\x21\x04"s, 52},
      {SelectOkidataPitch, 'p', "\x1e"s, 32},
      {SelectOkidataPitch, 'e', "\x1d\x1f"s, 38},
      {SelectOkidataPitch, 'c', "\x1d"s, 52},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A fresh machine for each case, so Printed holds this case's line alone.
    LabelMachine lm;
    lm.script().Type(std::string(1, c.key));
    int width = 0;
    MenuOutcome outcome = MenuOutcome::Restart;
    ASSERT_EQ(lm.t().Run([&] { outcome = c.panel(width); }).how, How::Returned) << n;
    EXPECT_EQ(outcome, MenuOutcome::Done) << n;
    EXPECT_EQ(lm.Printed(), Line(c.sent)) << n;
    EXPECT_EQ(width, c.width) << n;
    EXPECT_EQ(lm.t().Row(8).substr(30, 11), std::string(11, ' ')) << "the panel is cleared away";
    ++n;
  }
}

TEST(PitchPanel, OtherPrintableKeysCloseItAndTheRestChime) {
  struct Case {
    const char* name;
    std::function<void(pc::testing::Script&)> keys;
    // Three tones make one chime: Esc, Enter, Down and Space are four refused keys, hence 12, and
    // F1, Backspace and Tab give 9.
    size_t tones;
    std::string sent;
    int width;
  } cases[] = {
      {"x", [](auto& s) { s.Type("x"); }, 0, "", 38},
      {"5", [](auto& s) { s.Type("5"); }, 0, "", 38},
      {"Esc Enter Down Space, then e", [](auto& s) { s.Type("\x1b\r").Key(scan::kDown).Type(" e"); },
       12, Line("\x1b\x4d"), 38},
      {"F1 Backspace Tab, then c", [](auto& s) { s.Key(scan::kF1).Type("\b\t").Type("c"); }, 9,
       Line("\x1b\x0f"), 52},
  };
  for (const Case& c : cases) {
    LabelMachine lm;
    c.keys(lm.script());
    // 38 is the width that x and 5 must leave alone; the e case ends at 38 as well, so there the
    // printed sequence is the proof that the key worked.
    int width = 38;
    ASSERT_EQ(lm.t().Run([&] { SelectEpsonFxPitch(width); }).how, How::Returned) << c.name;
    EXPECT_EQ(lm.Printed(), c.sent) << c.name;
    EXPECT_EQ(width, c.width) << c.name;
    EXPECT_EQ(lm.t().machine().speaker().log().size(), c.tones) << c.name;
  }
}

TEST(PitchPanel, DrawsItsBoxAndWaitsForTheKey) {
  LabelMachine lm;
  int width = 0;
  // No key is scripted, so the panel is still open when the run ends and the screen can be read.
  ASSERT_EQ(lm.t().Run([&] { DispatchLabelMenu(1, 5, width); }).how, How::Exhausted);
  auto& t = lm.t();
  EXPECT_EQ(t.Text(5, 31, 1), "\xD5");
  EXPECT_EQ(t.Text(13, 51, 1), "\xBE");
  EXPECT_EQ(t.Text(7, 31, 21), "\xC6" + std::string(19, '\xCD') + "\xB5");
  EXPECT_EQ(t.Text(11, 31, 1), "\xC6");
  EXPECT_EQ(t.Text(6, 36, 10), "Citoh 8510") << "NEC 1550 opens the C.Itoh panel";
  EXPECT_EQ(t.Text(8, 33, 11), "(P)ica Type");
  EXPECT_EQ(t.Text(9, 33, 12), "(E)lite Type");
  EXPECT_EQ(t.Text(10, 33, 17), "(C)ompressed Type");
  EXPECT_EQ(t.Text(12, 33, 17), "Please Select [ ]");
  EXPECT_EQ(t.Attr(12, 33), 0x1E);
  EXPECT_EQ(pc::CsrLin(), 12);
  // The prompt starts at column 33 with 14 characters before its bracket at 47, so the cursor
  // waits at 48, between the brackets.
  EXPECT_EQ(pc::Pos(), 48);
}

TEST(PitchPanel, PrinterNotReadyShowsTheMessageInsteadOfTheBox) {
  pc::MachineConfig conf;
  conf.printers[0x378].status = pc::PrinterStatusKind::Offline;
  LabelMachine lm(conf);
  int width = 32;
  MenuOutcome outcome = MenuOutcome::Done;
  // With nothing scripted the run ends while the message is still shown; the scripted wait below
  // lets the second run get past it.
  ASSERT_EQ(lm.t().Run([&] { outcome = SelectEpsonLqPitch(width); }).how, How::Exhausted);
  EXPECT_EQ(lm.t().Text(4, 19, 43), "The printer is not ready.  Please check it.");
  EXPECT_EQ(lm.t().Text(13, 31, 21), std::string(21, ' ')) << "no panel box";
  lm.script().Wait(3);
  ASSERT_EQ(lm.t().Run([&] { outcome = SelectEpsonLqPitch(width); }).how, How::Returned);
  EXPECT_EQ(outcome, MenuOutcome::RestartNoPrinter);
  EXPECT_EQ(width, 32) << "the main menu's restart clears it";
  EXPECT_EQ(lm.Printed(), "");
}

TEST(InkeyBox, ColumnZeroCentresTheTextAndTellsTheCaller) {
  LabelMachine lm;
  lm.script().Type("\x1bq");
  int row = 7, col = 0, fg = 14, bg = 1;
  std::string prompt = "Please Select", key;
  int cursorRow = 0, cursorColumn = 0;
  ASSERT_EQ(lm.t().Run([&] {
    InkeyBox(row, col, fg, bg, prompt, key);
    cursorRow = pc::CsrLin();
    cursorColumn = pc::Pos();
  }).how, How::Returned);
  // The prompt with its brackets is 17 characters: (80 - 17) / 2 + 1 gives 32, written back into
  // col.
  EXPECT_EQ(col, 32);
  EXPECT_EQ(key, "q");
  EXPECT_EQ(lm.t().Text(7, 32, 17), "Please Select [q]");
  EXPECT_EQ(cursorRow, 7);
  EXPECT_EQ(cursorColumn, 48) << "after the key at column 47";
  EXPECT_EQ(lm.t().machine().speaker().log().size(), 3u) << "Esc chimed once";
}

}  // namespace
}  // namespace kvy
