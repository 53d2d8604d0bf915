/*
 * Runs the print, view and port commands on a simulated machine and compares what they leave
 * behind: bytes in the printer's sink file, cells on the screen and the BIOS printer table. A test
 * lays out drive C in a temporary directory, builds the machine over it, queues the keys and then
 * runs the command. Returned means that the command came back by itself. Exhausted means that the
 * keys ran out while it was still busy, which leaves the question or notice on the screen to be
 * inspected. Expected printer streams are put together from small helpers.
 */
#include "printer/miscops2.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "pc/bda.h"
#include "pc/keyboard.h"
#include "pc/lprint.h"
#include "pc/printers.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::TempDir;
using pc::testing::TestMachine;
using How = RunResult::How;

using pc::testing::ReadFile;
using pc::testing::RightTrim;

std::string TextLine(int i) { return "Line " + std::to_string(i) + " of the file"; }

// A text file of `lines` numbered lines, each ending CR LF.
std::string TextFile(int lines) {
  std::string s;
  // Zero lines give an empty file, which without a header prints as a bare form feed.
  for (int i = 1; i <= lines; ++i) s += TextLine(i) + "\r\n";
  return s;
}

// A machine directory with drive C and what a test puts on it.
struct Root {
  TempDir dir;
  // One call makes both levels. LETTERS is the directory that the refusal test types as if it were
  // a file.
  Root() { std::filesystem::create_directories(dir.path() / "c" / "LETTERS"); }
  void Put(const std::string& name, const std::string& bytes) const {
    // Binary mode keeps CR LF and every other byte as given, and the temporary stream closes at
    // the end of the statement, so the file is complete before a machine reads it.
    std::ofstream(dir.path() / "c" / name, std::ios::binary) << bytes;
  }
  // The default sink belongs to the adapter at port 378, which is LPT1 unless a test exchanges the
  // ports.
  std::string Printed(const char* sink = "printers/378.prn") const { return ReadFile(dir.path() / sink); }
};

// Streams differ mostly far in: show where, not both streams whole.
void ExpectStream(const std::string& printed, const std::string& expected, const std::string& what) {
  if (printed == expected) return;
  size_t at = 0;
  while (at < printed.size() && at < expected.size() && printed[at] == expected[at]) ++at;
  // The excerpt starts 40 bytes before the difference and runs for 80: a difference at byte 100
  // shows bytes 60 to 139. Below 40 it starts at 0, since the unsigned subtraction would wrap. The
  // start never lies beyond either string, even when one is a prefix of the other, so substr
  // cannot throw.
  const size_t from = at < 40 ? 0 : at - 40;
  ADD_FAILURE() << what << ": " << printed.size() << " bytes printed, " << expected.size()
                << " expected; first difference at byte " << at << "\n printed:  "
                << ::testing::PrintToString(printed.substr(from, 80))
                << "\n expected: " << ::testing::PrintToString(expected.substr(from, 80));
}

// Pieces of the expected printer stream.
std::string Lines(int first, int last) {
  // Both ends are included: Lines(55, 55) is one line.
  std::string s;
  for (int i = first; i <= last; ++i) s += TextLine(i) + "\r\n";
  return s;
}
std::string Empty(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\r\n";
  return s;
}
// The 37 blanks put the first star in column 38, so page 1 has its footer in columns 38 to 42.
std::string Footer(int page) { return std::string(37, ' ') + "* " + std::to_string(page) + " *\r\n"; }
// The form feed goes out as a line of its own, hence the CR LF behind it.
const std::string kFormFeed = "\x0c\r\n";
const std::string kHeader = "Quarterly Report";
// Three printer lines, which is what brings a page from 55 text lines down to 52. It must stay
// below kHeader, because objects at this level are initialised in the order they are written.
const std::string kHeaderBlock = "\r\n" + kHeader + "\r\n\r\n";

// Covers the line counts on both sides of the page breaks, with and without a header. The first
// page takes one text line fewer than the later ones: 54 and then 55, or 51 and then 52 under a
// header.
TEST(PrintTextFile, PagesFootersAndFormFeedsByteForByte) {
  const std::string H = kHeaderBlock, FF = kFormFeed;
  // Ten pages without header: 54 lines, then 55 a page, the last one ending at line 500.
  std::string ten_pages = Lines(1, 54) + Empty(4) + Footer(1) + FF;
  for (int p = 2; p <= 9; ++p) ten_pages += Lines(55 * (p - 1), 55 * p - 1) + Empty(4) + Footer(p) + FF;
  // On a last page after the first, text and empty lines add up to 61 before the footer: here 6 +
  // 55.
  ten_pages += Lines(495, 500) + Empty(55) + Footer(10) + FF;
  struct Case {
    int lines;
    bool header;
    std::string stream;
  };
  // A full page closes with 4 empty lines and its footer. A last page is filled up instead, to 60
  // lines on page 1 (10 + 50) and to 61 on later pages (55 + 6 for 109 lines). Where the file ends
  // with the line that opens a new page, as with 55 or 110 lines, or 52 under a header, that line
  // is followed by the form feed alone.
  const Case cases[] = {
      {0, false, FF},
      {1, false, Lines(1, 1) + Empty(59) + Footer(1) + FF},
      {10, false, Lines(1, 10) + Empty(50) + Footer(1) + FF},
      {54, false, Lines(1, 54) + Empty(6) + Footer(1) + FF},
      {55, false, Lines(1, 54) + Empty(4) + Footer(1) + FF + Lines(55, 55) + FF},
      {109, false, Lines(1, 54) + Empty(4) + Footer(1) + FF + Lines(55, 109) + Empty(6) + Footer(2) + FF},
      {110, false,
       Lines(1, 54) + Empty(4) + Footer(1) + FF + Lines(55, 109) + Empty(4) + Footer(2) + FF +
           Lines(110, 110) + FF},
      {500, false, ten_pages},
      {0, true, H + FF},
      {1, true, H + Lines(1, 1) + Empty(59) + Footer(1) + FF},
      {51, true, H + Lines(1, 51) + Empty(9) + Footer(1) + FF},
      {52, true, H + Lines(1, 51) + Empty(4) + Footer(1) + FF + H + Lines(52, 52) + FF},
      {54, true, H + Lines(1, 51) + Empty(4) + Footer(1) + FF + H + Lines(52, 54) + Empty(58) + Footer(2) + FF},
      {55, true, H + Lines(1, 51) + Empty(4) + Footer(1) + FF + H + Lines(52, 55) + Empty(57) + Footer(2) + FF},
      {109, true,
       H + Lines(1, 51) + Empty(4) + Footer(1) + FF + H + Lines(52, 103) + Empty(4) + Footer(2) + FF + H +
           Lines(104, 109) + Empty(55) + Footer(3) + FF},
      {110, true,
       H + Lines(1, 51) + Empty(4) + Footer(1) + FF + H + Lines(52, 103) + Empty(4) + Footer(2) + FF + H +
           Lines(104, 110) + Empty(54) + Footer(3) + FF},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.lines) + (c.header ? " lines with header" : " lines");
    // A directory for each case keeps the output of one case out of the stream of the next.
    Root root;
    root.Put("REPORT.TXT", TextFile(c.lines));
    TestMachine t({}, root.dir.path());
    // The name is typed in lower case although the file was put there in capitals.
    t.script().Type("c:\\report.txt\r");
    t.script().Type(c.header ? "Y" + kHeader + "\r" : "N").Wait(60);
    EXPECT_EQ(t.Run(PrintTextFile).how, How::Returned) << what;
    ExpectStream(root.Printed(), c.stream, what);
  }
}

TEST(PrintTextFile, HeaderQuestionKeys) {
  // 3 text lines and 57 empty ones make the 60 lines of a first page.
  const std::string one_page = Lines(1, 3) + Empty(57) + Footer(1) + kFormFeed;
  // The stream is what the first of the two prints sends; the second print adds one_page in each
  // case.
  struct Case {
    const char* keys;
    std::string stream;
  };
  const Case cases[] = {
      {"n", one_page},
      {"y" "Quarterly Report\r", kHeaderBlock + one_page},
      // An empty header asks the question again, the file still open.
      {"Y\rN", one_page},
      {"Y\ry" "Quarterly Report\r", kHeaderBlock + one_page},
      {"x", ""},
      {"\x1b", ""},
  };
  for (const Case& c : cases) {
    Root root;
    root.Put("NOTE.TXT", TextFile(3));
    TestMachine t({}, root.dir.path());
    t.script().Type("note.txt\r").Type(c.keys);
    // The file is closed again whatever the answer: a second print opens it afresh.
    t.script().Type("note.txt\rN").Wait(60);
    EXPECT_EQ(t.Run([] {
      PrintTextFile();
      PrintTextFile();
    }).how, How::Returned) << c.keys;
    ExpectStream(root.Printed(), c.stream + one_page, c.keys);
  }
  // An extended key is refused as a whole and leaves nothing behind for the next question.
  Root root;
  root.Put("NOTE.TXT", TextFile(3));
  TestMachine t({}, root.dir.path());
  // Were half of the Down key left in the buffer, it would become the first character of the
  // second file name, and note.txt would not be found.
  t.script().Type("note.txt\r").Key(pc::scan::kDown).Type("note.txt\rN").Wait(60);
  EXPECT_EQ(t.Run([] {
    PrintTextFile();
    PrintTextFile();
  }).how, How::Returned);
  // One page in all: the refused print sent nothing, and the second one printed normally.
  ExpectStream(root.Printed(), one_page, "extended key");
}

TEST(PrintTextFile, ShowsItsQuestionsAndProgress) {
  struct Case {
    const char* typed;  // the run stops at the next question
    int row, column;
    std::string text;
    uint8_t attr;
  };
  // The last two rows type the same keys, because the progress line already stands on row 12 while
  // the header is being asked for. The three questions are centred: 31 characters start at (80 -
  // 31) / 2 + 1 = 25.
  const Case cases[] = {
      {"", 5, 25, "What file do you wish to print?", 0x1E},
      {"note.txt\r", 5, 23, "Would you like a page header? (Y/N)", 0x1E},
      {"note.txt\rY", 5, 24, "What is the header for this file?", 0x1E},
      {"note.txt\rY", 12, 33, "Printing file.", 0x70},
  };
  for (const Case& c : cases) {
    Root root;
    root.Put("NOTE.TXT", TextFile(3));
    TestMachine t({}, root.dir.path());
    t.script().Type(c.typed);
    EXPECT_EQ(t.Run(PrintTextFile).how, How::Exhausted) << c.text;
    EXPECT_EQ(t.Text(c.row, c.column, int(c.text.size())), c.text);
    // Checks the first cell of the text: 0x1E is yellow on blue, 0x70 black on light grey.
    EXPECT_EQ(t.Attr(c.row, c.column), c.attr) << c.text;
  }
}

TEST(PrintTextFile, EscStopsPrintingAndOtherKeysAreDropped) {
  const int kLines = 400;
  {
    Root root;
    root.Put("LONG.TXT", TextFile(kLines));
    TestMachine t({}, root.dir.path());
    const int typed_at = pc::WaitPolicy::kPollsBeforeWait;
    t.script().Type("long.txt\rN").Polls(typed_at).Type("\x1b").Type("long.txt\rx");
    EXPECT_EQ(t.Run([] {
      PrintTextFile();
      PrintTextFile();  // the file was closed: it opens again
    }).how, How::Returned);
    // The program looks at the keyboard once a line: the Esc typed at that look for line 64
    // is seen after the next line is read, and that line is not sent.
    ExpectStream(root.Printed(),
                 Lines(1, 54) + Empty(4) + Footer(1) + kFormFeed + Lines(55, typed_at), "Esc");
    // The second print opened the file again, and x at its header question printed nothing.
  }
  Root root;
  root.Put("LONG.TXT", TextFile(60));
  TestMachine t({}, root.dir.path());
  // The three keys arrive five polls apart while the first page is printing. None of them stops
  // the print or changes a byte of it.
  t.script().Type("long.txt\rN").Polls(5).Type("a").Polls(5).Type("b").Polls(5).Type("c").Wait(60);
  EXPECT_EQ(t.Run(PrintTextFile).how, How::Returned);
  ExpectStream(root.Printed(),
               Lines(1, 54) + Empty(4) + Footer(1) + kFormFeed + Lines(55, 60) + Empty(55) + Footer(2) + kFormFeed,
               "keys dropped");
}

TEST(PrintTextFile, PrinterFaultEndsTheProgramWithItsMessage) {
  struct Case {
    pc::PrinterStatusKind kind;
    const char* message;
  };
  const Case cases[] = {{pc::PrinterStatusKind::PaperOut, "Out of paper"},
                        {pc::PrinterStatusKind::Timeout, "Device timeout"},
                        {pc::PrinterStatusKind::Fault, "Device fault"}};
  for (const Case& c : cases) {
    Root root;
    root.Put("NOTE.TXT", TextFile(20));
    TestMachine t({}, root.dir.path());
    // The adapter accepts 100 bytes before it reports the fault. A line with a one-digit number is
    // 18 characters and CR LF, 20 bytes, so exactly five lines get through.
    t.machine().printers().adapter(0x378)->SetStatus(c.kind, 100);
    t.script().Type("note.txt\rN").Wait(60);
    RunResult r = t.Run(PrintTextFile);
    // The fault surfaces as a program error carrying the message; PrintTextFile does not return to
    // its caller.
    EXPECT_EQ(r.how, How::Error) << c.message;
    EXPECT_EQ(r.message, c.message);
    ExpectStream(root.Printed(), TextFile(20).substr(0, 100), c.message);
  }
}

TEST(FileCommands, RefuseWhatIsNoSingleFile) {
  const std::string missing = "That file doesn't exist. Please try again.";
  const std::string no_name = "A filename must be entered.";
  struct Case {
    const char* typed;
    std::string message;
  };
  // Both wildcard names match NOTE.TXT and letters is an existing directory, yet they get the same
  // answer as a missing file. Enter alone gets a message of its own.
  const Case cases[] = {
      {"", no_name},
      {"c:\\nothere.txt", missing},
      {"c:\\*.txt", missing},
      {"c:\\note.t?t", missing},
      {"c:\\letters", missing},
  };
  for (const Case& c : cases) {
    Root root;
    root.Put("NOTE.TXT", TextFile(3));
    TestMachine t({}, root.dir.path());
    t.script().Type(std::string(c.typed) + "\r");
    EXPECT_EQ(t.Run(PrintTextFile).how, How::Exhausted) << c.typed;
    // The message is centred: its 42 characters start in column 20, the 27 of the empty name's
    // message in column 27.
    EXPECT_EQ(t.Text(5, (80 - int(c.message.size())) / 2 + 1, int(c.message.size())), c.message) << c.typed;
    // Without the wait the run stops with the message still on the screen; with it the message
    // runs its time and the command returns.
    t.script().Type(std::string(c.typed) + "\r").Wait(2);
    EXPECT_EQ(t.Run(PrintTextFile).how, How::Returned) << c.typed;
    // Not even a form feed is sent, unlike for an empty file.
    EXPECT_EQ(root.Printed(), "") << c.typed;

    t.script().Type(std::string(c.typed) + "\r");
    EXPECT_EQ(t.Run(ViewFileCommand).how, How::Exhausted) << c.typed;
    // The viewer command puts the missing-file message in column 19, one to the left of where the
    // print command has it.
    const int column = c.message == missing ? 19 : (80 - int(c.message.size())) / 2 + 1;
    EXPECT_EQ(t.Text(5, column, int(c.message.size())), c.message) << c.typed;
    t.script().Type(std::string(c.typed) + "\r").Wait(2);
    EXPECT_EQ(t.Run(ViewFileCommand).how, How::Returned) << c.typed;
  }
}

TEST(ViewFileCommand, ShowsTheFileInTheViewerUntilEsc) {
  Root root;
  root.Put("LONG.TXT", TextFile(600));
  root.Put("EMPTY.TXT", "");
  TestMachine t({}, root.dir.path());
  EXPECT_EQ(t.Run(ViewFileCommand).how, How::Exhausted);
  EXPECT_EQ(t.Text(5, 25, 30), "What file do you wish to view?");

  t.script().Type("c:\\long.txt\r");
  EXPECT_EQ(t.Run(ViewFileCommand).how, How::Exhausted);
  // The viewer's box from row 2 to row 23, columns 1 to 80, lines in yellow on blue.
  EXPECT_EQ(uint8_t(t.Text(2, 1, 1)[0]), 0xC9);
  // Corners of a double frame in the PC character set. The cast is needed because char may be
  // signed, and 0xBC would then compare as a negative number.
  EXPECT_EQ(uint8_t(t.Text(23, 80, 1)[0]), 0xBC);
  EXPECT_EQ(RightTrim(t.Text(3, 2, 76)), TextLine(1));
  // The frame takes rows 2 and 23, so rows 3 to 22 hold 20 lines of text.
  EXPECT_EQ(RightTrim(t.Text(22, 2, 76)), TextLine(20));
  EXPECT_EQ(t.Attr(3, 2), 0x1E);

  t.script().Type("c:\\long.txt\r\x1b");
  EXPECT_EQ(t.Run(ViewFileCommand).how, How::Returned);
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(RightTrim(t.Row(r)), "") << "row " << r;

  // An empty file shows nothing and returns.
  t.script().Type("c:\\empty.txt\r");
  EXPECT_EQ(t.Run(ViewFileCommand).how, How::Returned);
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(RightTrim(t.Row(r)), "") << "row " << r;
}

TEST(PrinterReadyNotice, OnlyWhenLpt1IsNotReady) {
  {
    TestMachine t;
    // Screen rows and columns count from 1, so a 0 that survives shows that the notice did not
    // touch the variables.
    int row = 0, col = 0;
    EXPECT_EQ(t.Run([&] { PrinterReadyNotice(row, col); }).how, How::Returned);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(col, 0);
    for (int r = 1; r <= 25; ++r) EXPECT_EQ(RightTrim(t.Row(r)), "");
  }
  pc::MachineConfig conf;
  conf.printers[0x378].status = pc::PrinterStatusKind::Offline;
  TestMachine t(conf);
  int row = 0, col = 0;
  // The run ends while the notice is still up, so its text and the returned position can be
  // compared.
  EXPECT_EQ(t.Run([&] { PrinterReadyNotice(row, col); }).how, How::Exhausted);
  EXPECT_EQ(row, 4);
  EXPECT_EQ(col, 19);
  EXPECT_EQ(t.Text(4, 19, 42), "The printer is not ready. Please check it.");
}

std::array<uint16_t, 4> PrinterTable() {
  std::array<uint16_t, 4> w{};
  // The table is four words, LPT1 first, so entry i lies 2 * i bytes in.
  for (int i = 0; i < 4; ++i) w[size_t(i)] = pc::PeekWord(pc::bda::kSegment, uint16_t(pc::bda::kPrinterTable + 2 * i));
  return w;
}

// The third port is there to show that an exchange leaves it alone; the 0 is an empty slot.
pc::MachineConfig ThreePorts() {
  pc::MachineConfig conf;
  conf.lpt = {0x378, 0x278, 0x3BC, 0};
  return conf;
}

TEST(SwitchPrinterPort, ExchangesTheChosenPorts) {
  using Table = std::array<uint16_t, 4>;
  // The first key names the port in use, the second the one wanted. The table changes when the two
  // answers differ, and the notice names the second: "34" reads as 2 and 2, so nothing moves and
  // LPT 2 is reported.
  struct Case {
    std::string keys;
    Table table;
    int reported;
  };
  const Case cases[] = {
      {"12", {0x278, 0x378, 0x3BC, 0}, 2},
      {"21", {0x278, 0x378, 0x3BC, 0}, 1},
      {"22", {0x378, 0x278, 0x3BC, 0}, 2},
      {"11", {0x378, 0x278, 0x3BC, 0}, 1},
      // Every key but 1 is port 2, the numbered buttons 3 and 4 as well.
      {"13", {0x278, 0x378, 0x3BC, 0}, 2},
      {"34", {0x378, 0x278, 0x3BC, 0}, 2},
      {"41", {0x278, 0x378, 0x3BC, 0}, 1},
      {"x1", {0x278, 0x378, 0x3BC, 0}, 1},
      {"1\r", {0x278, 0x378, 0x3BC, 0}, 2},
  };
  for (const Case& c : cases) {
    TestMachine t(ThreePorts());
    t.script().Type(c.keys);
    EXPECT_EQ(t.Run(SwitchPrinterPort).how, How::Exhausted) << c.keys;
    EXPECT_EQ(PrinterTable(), c.table) << c.keys;
    EXPECT_EQ(t.Text(4, 21, 41), "The current active printer port is LPT " + std::to_string(c.reported) + " ")
        << c.keys;
    t.script().Wait(2);
    EXPECT_EQ(t.Run([] {}).how, How::Returned);
  }
  {
    // The same exchange again puts the table back.
    TestMachine t(ThreePorts());
    // The command swaps two entries and does not look at which port is active, so repeating the
    // answers undoes the first run.
    t.script().Type("12").Wait(2).Type("12").Wait(2);
    EXPECT_EQ(t.Run([] { SwitchPrinterPort(); SwitchPrinterPort(); }).how, How::Returned);
    EXPECT_EQ(PrinterTable(), (Table{0x378, 0x278, 0x3BC, 0}));
  }
  // An extended key is one answer, not two.
  TestMachine t(ThreePorts());
  // Down counts as port 2 and the 1 as the port wanted, which exchanges the two. Read as two keys,
  // it would have answered both questions with 2 and left the table as it was.
  t.script().Key(pc::scan::kDown).Type("1").Wait(2);
  EXPECT_EQ(t.Run(SwitchPrinterPort).how, How::Returned);
  EXPECT_EQ(PrinterTable(), (Table{0x278, 0x378, 0x3BC, 0}));
  for (int r = 2; r <= 24; ++r) EXPECT_EQ(RightTrim(t.Row(r)), "") << "row " << r;
  EXPECT_TRUE(t.machine().mouse().pointer_visible());
}

TEST(SwitchPrinterPort, ShowsTheQuestionOverTheButtons) {
  TestMachine t;
  // One key answers the first question and leaves the second on the screen.
  t.script().Type("1");
  EXPECT_EQ(t.Run(SwitchPrinterPort).how, How::Exhausted);
  EXPECT_EQ(t.Text(4, 19, 44), "What printer port do you wish to switch to? ");
  EXPECT_EQ(RightTrim(t.Row(11)), std::string(30, ' ') + "Printer Port Choices");
  EXPECT_EQ(RightTrim(t.Row(19)), std::string(25, ' ') + "Press The Corresponding Number");
  // Four single-framed buttons with their digits, inside the double-topped frame.
  const std::string row13 = t.Text(13, 20, 41);
  const std::string row14 = t.Text(14, 20, 41);
  // The strings start at column 20 and the buttons are 10 columns apart: the first has its corners
  // in columns 22 and 28 and its digit in column 25.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(uint8_t(row13[size_t(2 + 10 * i)]), 0xDA) << i;
    EXPECT_EQ(uint8_t(row13[size_t(8 + 10 * i)]), 0xBF) << i;
    EXPECT_EQ(row14[size_t(5 + 10 * i)], char('1' + i)) << i;
  }
  EXPECT_EQ(uint8_t(t.Text(12, 20, 1)[0]), 0xD5);
  EXPECT_EQ(t.Attr(14, 25), 0x1E);
}

TEST(SwitchPrinterPort, LastsForLaterProgramsUntilTheMachineRestarts) {
  Root root;
  {
    TestMachine t({}, root.dir.path());
    t.script().Type("12").Wait(2);
    EXPECT_EQ(t.Run(SwitchPrinterPort).how, How::Returned);
  }
  {
    // A new machine over the same directory acts as the next program: it takes over the exchanged
    // table.
    TestMachine later({}, root.dir.path());
    EXPECT_EQ(later.Run([] { pc::LPrint("to LPT1"); }).how, How::Returned);
    EXPECT_EQ(PrinterTable()[0], 0x278);
  }
  EXPECT_EQ(root.Printed("printers/278.prn"), "to LPT1\r\n");
  EXPECT_EQ(root.Printed("printers/378.prn"), "");
  // Removing the saved state is the restart; the sink files stay where they are.
  std::filesystem::remove_all(root.dir.path() / "state");
  TestMachine restarted({}, root.dir.path());
  EXPECT_EQ(restarted.Run([] { pc::LPrint("again"); }).how, How::Returned);
  EXPECT_EQ(root.Printed("printers/378.prn"), "again\r\n");
}

}  // namespace
}  // namespace kvy
