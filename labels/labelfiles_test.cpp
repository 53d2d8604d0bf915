// Picking, printing, viewing and deleting label files.
#include "labels/labelfiles.h"

#include <gtest/gtest.h>

#include <functional>

#include "labels/testing/label_machine.h"
#include "lib/kwutil5/files.h"
#include "pc/keyboard.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using testing::LabelMachine;
using testing::Lines;
using How = RunResult::How;
namespace scan = pc::scan;

// The stored form of a label with two typed lines, six lines in all; the line counts in the tests
// below rest on that six.
std::string Label(const std::string& name) {
  return Lines({name, "1 Main Street", "", "\xFF", " ", " "});
}

// Marks the first n files of the picker and ends it.
void MarkFirst(Script& s, int n) {
  // The space bar marks a file without moving on, so Down is needed between two marks but not
  // after the last.
  for (int i = 0; i < n; ++i) {
    s.Type(" ");
    if (i + 1 < n) s.Key(scan::kDown);
  }
  s.Type("\r");
}

// B.LAB holds three labels, eighteen lines, so that a file with several labels is printed and
// viewed as a whole.
void PutThree(LabelMachine& lm) {
  lm.PutLabelFile("A.LAB", Label("Ann"));
  lm.PutLabelFile("B.LAB", Label("Bob") + Label("Bea") + Label("Bo"));
  lm.PutLabelFile("C.LAB", Label("Cy"));
}

TEST(ChooseLabelFiles, ListsTheLabelFilesOrRefusesAnEmptyOrOverfullDirectory) {
  struct Case {
    int files;
    int row, column;
    std::string text;
  } cases[] = {
      {0, 5, 23, "This directory has no entries in it."},
      {256, 5, 23, "This directory has over 255 entries"},
      {1, 6, 36, " 1 entry"},
      {3, 8, 35, " 3 entries"},
      {17, 23, 35, " 17 entries"},
  };
  // The limit is 255 files because the list has 256 entries and entry 0 is not used; 256 files are
  // therefore refused.
  for (const Case& c : cases) {
    LabelMachine lm;
    for (int i = 0; i < c.files; ++i) lm.PutLabelFile("F" + std::to_string(i) + ".LAB", Label("x"));
    // A file with another extension must not be counted: with no label files the directory still
    // reads as empty.
    lm.PutLabelFile("NOTES.NTS", "not a label file\r\n");
    std::string pattern;
    LabelFileList list;
    ASSERT_EQ(lm.t().Run([&] { ChooseLabelFiles(pattern, list); }).how, How::Exhausted) << c.files;
    EXPECT_EQ(lm.t().Text(c.row, c.column, int(c.text.size())), c.text) << c.files;
    if (c.files > 255) {
      EXPECT_EQ(lm.t().Text(6, 31, 20), "and cannot be shown.");
    }
  }
  LabelMachine lm;
  PutThree(lm);
  // Passes over A.LAB and marks the second and third files, which shows that the list holds the
  // marked names packed from entry 1, not at their places in the directory.
  lm.script().Key(scan::kDown).Type(" ").Key(scan::kDown).Type(" \r");
  std::string pattern;
  LabelFileList list;
  ASSERT_EQ(lm.t().Run([&] { ChooseLabelFiles(pattern, list); }).how, How::Returned);
  EXPECT_EQ(pattern, "C:\\kelv310\\data\\*.lab");
  ASSERT_EQ(list.size(), 256u);
  EXPECT_EQ(list[0], "");
  // Five characters and seven blanks, the twelve of the directory table; the blanks stay in the
  // list.
  EXPECT_EQ(list[1], "B.LAB       ");
  EXPECT_EQ(list[2], "C.LAB       ");
  EXPECT_EQ(list[3], "");
}

TEST(PrintLabelFiles, EachMarkedFileInTurnAsManyTimesAsAsked) {
  const std::string a = Label("Ann"), b = Label("Bob") + Label("Bea") + Label("Bo"), c = Label("Cy");
  // The same keys are run twice: without the wait the run stops inside the first notice, with it
  // the three one-second notices go by and the printing completes.
  for (bool to_the_end : {false, true}) {
    LabelMachine lm;
    PutThree(lm);
    MarkFirst(lm.script(), 3);
    lm.script().Type("2\r");
    if (to_the_end) lm.script().Wait(10);
    MenuOutcome outcome = MenuOutcome::Restart;
    RunResult r = lm.t().Run([&] { outcome = PrintLabelFiles(); });
    if (!to_the_end) {
      ASSERT_EQ(r.how, How::Exhausted);
      // Nine characters and the twelve of the name make 21, and (80 - 21) / 2 = 29 blanks put the
      // text at column 30.
      EXPECT_EQ(lm.t().Text(4, 30, 21), "PRINTING A.LAB       ") << "the name with its blank fill";
      EXPECT_EQ(lm.Printed(), "") << "the announcement comes first";
      continue;
    }
    ASSERT_EQ(r.how, How::Returned) << r.message;
    EXPECT_EQ(outcome, MenuOutcome::Done);
    // The copies of one file come out together, before the next file starts.
    EXPECT_EQ(lm.Printed(), a + a + b + b + c + c);
  }
}

TEST(PrintLabelFiles, TheAnswerGivesTheCopies) {
  struct Case {
    const char* answer;
    int copies;
  } cases[] = {{"", 0}, {"0", 0}, {"00", 0}, {"abc", 0}, {"-1", 0}, {"2.5", 2}, {"3.5", 4}, {"99999", 0}};
  // An empty answer and 0 leave at once. The answers 00, abc, -1 and 99999 pass through the notice
  // and then print nothing; the wait covers its second.
  for (const Case& c : cases) {
    LabelMachine lm;
    lm.PutLabelFile("A.LAB", Label("Ann"));
    MarkFirst(lm.script(), 1);
    lm.script().Type(std::string(c.answer) + "\r").Wait(3);
    MenuOutcome outcome = MenuOutcome::Restart;
    ASSERT_EQ(lm.t().Run([&] { outcome = PrintLabelFiles(); }).how, How::Returned) << c.answer;
    EXPECT_EQ(outcome, MenuOutcome::Done);
    std::string expected;
    for (int i = 0; i < c.copies; ++i) expected += Label("Ann");
    EXPECT_EQ(lm.Printed(), expected) << c.answer;
  }
}

TEST(PrintLabelFiles, EscStopsTheWholeRun) {
  // 240 lines a copy, one look at the keyboard a line; after the one-second notice the Esc
  // comes during the second copy of the first file.
  std::string big;
  // Forty labels of six lines are the 240 lines.
  for (int i = 0; i < 40; ++i) big += Label("Label " + std::to_string(i));
  LabelMachine lm;
  lm.PutLabelFile("A.LAB", big);
  lm.PutLabelFile("B.LAB", Label("Bob"));
  MarkFirst(lm.script(), 2);
  // Of the 360 looks at the keyboard 240 go to the first copy, so Esc arrives about 120 lines into
  // the second.
  lm.script().Type("2\r").Wait(1).Polls(360).Type("\x1b");
  MenuOutcome outcome = MenuOutcome::Restart;
  ASSERT_EQ(lm.t().Run([&] { outcome = PrintLabelFiles(); }).how, How::Returned);
  EXPECT_EQ(outcome, MenuOutcome::Done);
  const std::string printed = lm.Printed();
  ASSERT_GT(printed.size(), big.size()) << "the first copy is whole";
  ASSERT_LT(printed.size(), 2 * big.size()) << "the second is cut short";
  // What was printed must be an exact beginning of the two copies, which also rules out anything
  // from B.LAB.
  EXPECT_EQ(printed, (big + big).substr(0, printed.size()));
}

TEST(ViewLabelFiles, ShowsEachFileFromColumn25WithAStatusLine) {
  const std::string status = "Jotterly III" + std::string(15, ' ') + "Press any key to continue." +
                             std::string(15, ' ') + "Version 3.10";
  std::string thirty;
  for (int i = 1; i <= 30; ++i) thirty += "line " + std::to_string(i) + "\r\n";
  {
    LabelMachine lm;
    PutThree(lm);
    lm.script().Key(scan::kDown).Type(" \r");
    // No key follows the picker, so the run stops at the wait under the status line with the file
    // still on the screen.
    ASSERT_EQ(lm.t().Run(ViewLabelFiles).how, How::Exhausted);
    auto& t = lm.t();
    // B.LAB: three labels, eighteen lines on rows 1 to 18; the menu bar went with the rest.
    EXPECT_EQ(t.Row(1), std::string(24, ' ') + "Bob" + std::string(53, ' '));
    EXPECT_EQ(t.Text(2, 25, 13), "1 Main Street");
    EXPECT_EQ(t.Text(4, 25, 1), "\xFF");
    EXPECT_EQ(t.Text(7, 25, 3), "Bea");
    // The third label starts on row 13, after two of six lines; the blank in the comparison tells
    // Bo from Bob.
    EXPECT_EQ(t.Text(13, 25, 3), "Bo ");
    EXPECT_EQ(t.Text(16, 25, 1), "\xFF");
    EXPECT_EQ(t.Row(19), std::string(80, ' '));
    EXPECT_EQ(t.Row(25), status);
    EXPECT_EQ(t.Attr(25, 1), 0x70);
    EXPECT_EQ(t.Attr(1, 1), 0x1E);
  }
  LabelMachine lm;
  lm.PutLabelFile("D.LAB", thirty);
  lm.script().Type(" \r");
  ASSERT_EQ(lm.t().Run(ViewLabelFiles).how, How::Exhausted);
  auto& t = lm.t();
  // The text window leaves out row 25: its last 23 lines stay above an empty row 24.
  for (int row = 1; row <= 23; ++row)
    EXPECT_EQ(t.Row(row), std::string(24, ' ') + "line " + std::to_string(row + 7) +
                              std::string(row + 7 < 10 ? 50 : 49, ' ')) << row;
  EXPECT_EQ(t.Row(24), std::string(80, ' '));
  EXPECT_EQ(t.Row(25), status);
  // A second run on the same machine marks the file again, and the further key ends the wait so
  // that the function returns.
  lm.script().Type(" \r").Type("k");
  ASSERT_EQ(lm.t().Run(ViewLabelFiles).how, How::Returned);
  EXPECT_EQ(t.Row(25), std::string(80, ' ')) << "the main menu draws its lines again";
}

TEST(DeleteLabelFiles, DeletesEachMarkedFileAndReportsARefusal) {
  struct Case {
    double wait;
    int row;
    std::string text;
  } cases[] = {
      {0, 6, "Deleting C:\\KELV310\\DATA\\A.LAB       "},
      {1.5, 6, "Label not successfully deleted"},
      {2.5, 6, "Deleting C:\\KELV310\\DATA\\B.LAB       "},
      {3.5, 6, "Label successfully deleted"},
      {6, 0, ""},
  };
  // Each case stops the same run at another moment. Notices and results last one second apiece:
  // A.LAB is announced from 0 to 1 and its result stands from 1 to 2, then B.LAB follows from 2 to
  // 3 and 3 to 4.
  for (const Case& c : cases) {
    LabelMachine lm;
    PutThree(lm);
    MarkFirst(lm.script(), 2);
    if (c.wait > 0) lm.script().Wait(c.wait);
    RunResult r = lm.t().Run([] {
      int ok = 0;
      // The read-only attribute makes DOS refuse the first deletion; the second must be carried
      // out all the same.
      SetFileAttributes("C:\\kelv310\\data\\a.lab", "R", ok);
      DeleteLabelFiles();
    });
    // Row 0 stands for the case that runs to its end, where the files are checked instead of the
    // screen.
    if (c.row) {
      ASSERT_EQ(r.how, How::Exhausted) << c.text;
      // The blank fill counts when the text is centred: 9 + 16 + 12 = 37 characters start after 21
      // blanks.
      EXPECT_EQ(lm.t().Row(c.row).find(c.text), (80 - c.text.size()) / 2) << lm.t().Row(c.row);
      continue;
    }
    ASSERT_EQ(r.how, How::Returned) << r.message;
    EXPECT_TRUE(lm.FindDataFile("A.LAB")) << "read-only";
    EXPECT_FALSE(lm.FindDataFile("B.LAB"));
    EXPECT_TRUE(lm.FindDataFile("C.LAB")) << "not marked";
  }
}

TEST(LabelCopies, TheNumberAnAnswerBeginsWith) {
  struct Case {
    const char* answer;
    int copies;
  } cases[] = {{"2", 2},     {"00", 0},     {"abc", 0},     {"-1", -1}, {"2.5", 2},
               {"3.5", 4},   {"3x", 3},     {" 1 2", 12},   {"40000", 0},  {"-32768", -32768},
               {"1e2", 100}, {"1e9", 0},    {".", 0},       {"+7", 7}};
  // Blanks inside the number are skipped, as BASIC's VAL does, so " 1 2" is 12. The exponent
  // counts as well: 1e2 is 100, while 1e9 is beyond 16 bits and gives 0. A negative number in
  // range is returned as it is, and the copy loop then runs no times.
  for (const Case& c : cases) EXPECT_EQ(LabelCopies(c.answer), c.copies) << c.answer;
}

}  // namespace
}  // namespace kvy
