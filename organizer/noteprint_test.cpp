/*
 * Checks the matching rule on its own, then runs printing and searching on a scripted machine with
 * a fixed clock. Keys are queued before a run; afterwards the tests compare the printer's bytes,
 * the screen rows, the outcome and whether the channel was given back. Input that ends early is
 * used on purpose, to look at the screen while an operation waits for a key.
 */
#include "organizer/noteprint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

#include "lib/testing/tool_machine.h"
#include "lib/wipe.h"
#include "pc/clock.h"
#include "pc/files.h"
#include "pc/runtime.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using testing::ToolMachine;
using How = RunResult::How;
using Op = OrganizerOutcome (*)(FileList&, int&);

std::string Blanks(int n) { return std::string(size_t(n), ' '); }

// The organizer with a picked note file and the clock at Thursday 5 March 1992, 13:07:09.
struct Organizer {
  // The file and the entry naming it must agree: the entry is the same name filled to 12
  // characters, at index 1, where count points. The clock is set before any run, as the printed
  // headers hold the date and time.
  explicit Organizer(const std::string& notes, pc::MachineConfig config = {}) : m(config) {
    std::ofstream(m.root() / "c" / "KELV310" / "DATA" / "MINUTES.NTS", std::ios::binary) << notes;
    list[1] = "MINUTES.NTS ";
    m.t().clock().Set(pc::MicrosFromDateTime(1992, 3, 5, 13, 7, 9));
  }
  ToolMachine m;
  FileList list = FileList(256);
  int count = 1;
  std::optional<OrganizerOutcome> outcome;

  RunResult Run(Op op) {
    outcome.reset();
    return m.t().Run([&] {
      // What the dispatch does before "Search For Note"; "Print Jotterly" sets its own colours.
      if (op == SearchNotes) {
        pc::Color(14, 1);
        ClearWorkArea();
      }
      outcome = op(list, count);
    });
  }
  bool ChannelOneFree() {
    // Stays 0, and so fails the check, if the call is not reached; 1 means that the operation's
    // channel is unused again.
    int free = 0;
    m.t().Run([&] { free = pc::FreeFile(); });
    return free == 1;
  }
  std::string Row(int r) { return m.t().Row(r); }
  bool RowHas(int r, const std::string& text) { return Row(r).find(text) != std::string::npos; }
};

// ---- The search test ----

TEST(StringSearch, UpperCasedTrimmedKeyAnywhereInTheLine) {
  // "[" and "{" lie 20h apart just as the two cases of a letter do, yet must not match. The same
  // holds for \xc9 and \xe9, as only a to z are folded, while the T between them is. A tab before
  // the needle is part of the key, so it fails to match.
  struct Case {
    const char* needle;
    const char* line;
    int found;
  } cases[] = {
      {"smith", "Mr Smith called", -1},  {"SMITH", "smithers", -1},    {"Smith", "SMITH", -1},
      {"  smith  ", "smith", -1},        {"smith", "smit h", 0},       {"smith", "smi", 0},
      {"", "", 0},                       {"x", "", 0},                 {"", "a", -1},
      {"   ", "a", -1},                  {"a b", "xA Bx", -1},         {"a b", "ab", 0},
      {"\tsmith", "smith", 0},           {"\xe9t\xe9", "\xc9T\xc9", 0}, {"\xe9t\xe9", "\xe9T\xe9", -1},
      {"[", "{", 0},
  };
  for (const auto& c : cases) {
    const std::string needle = c.needle, line = c.line;
    // 7 is neither of the two answers, so a call that leaves found unwritten is noticed.
    int found = 7;
    StringSearch(needle, line, found);
    EXPECT_EQ(found, c.found) << '"' << c.needle << "\" in \"" << c.line << '"';
    EXPECT_EQ(needle, c.needle);
    EXPECT_EQ(line, c.line);
  }
}

// ---- Printing ----

const std::string kDefaultHeader = std::string("Jotterly   Version 3.10\r\n") + kNotesHeaderNotice +
                                   "\r\n\r\nDATE:  Thursday, 05 March 1992\r\nTIME:  1:07:09 pm\r\n\r\n\r\n";
// The form feed goes out as a line of its own, so CR LF follows it.
const std::string kFormFeed = "\x0c\r\n";

// The caller passes the title as it should be printed, already upper-cased. The date has no
// weekday here and puts the month first, unlike the default header.
std::string CustomHeader(const std::string& upper) {
  return upper + "\r\n\r\nDATE: March 05 1992\r\nTIME:  1:07:09 pm\r\n\r\n\r\n";
}

TEST(PrintNotes, HeaderNotesAndOneFormFeedByteForByte) {
  // 100 characters are printed as a line of 80 and one of 20; the different letters show where the
  // break falls.
  const std::string longLine = std::string(80, 'a') + std::string(20, 'b');
  const std::string notes = "first, \"quoted\"\r\n\r\n" + longLine + "\r\n";
  const std::string printedNotes = "first, \"quoted\"\r\n\r\n" + std::string(80, 'a') + "\r\n" +
                                   std::string(20, 'b') + "\r\n";
  // The keys answer the header question first. In "y   \rn" the blank header brings the question
  // back, and n then answers it; the expected print holds nothing of the first round. Quotes let a
  // header contain a comma, and \xe9 passes through the upper-casing unchanged.
  struct Case {
    const char* what;
    std::string notes, keys;
    OrganizerOutcome outcome;
    std::string printed;
  } cases[] = {
      {"default header", notes, "n", OrganizerOutcome::Done, kDefaultHeader + printedNotes + kFormFeed},
      {"default header, N", "x\r\n", "N", OrganizerOutcome::Done, kDefaultHeader + "x\r\n" + kFormFeed},
      {"custom header", notes, "yweekly minutes\r", OrganizerOutcome::Done,
       CustomHeader("WEEKLY MINUTES") + printedNotes + kFormFeed},
      {"custom header in quotes", "x\r\n", "Y\"a, b\xe9\"\r", OrganizerOutcome::Done,
       CustomHeader("A, B\xe9") + "x\r\n" + kFormFeed},
      {"blank header starts over", "x\r\n", "y   \rn", OrganizerOutcome::Done,
       kDefaultHeader + "x\r\n" + kFormFeed},
      {"empty file", "", "n", OrganizerOutcome::Done, kDefaultHeader + kFormFeed},
      {"empty file, custom header", "", "yhdr\r", OrganizerOutcome::Done, CustomHeader("HDR") + kFormFeed},
      {"another key", notes, "x", OrganizerOutcome::ReturnToStart, ""},
      {"Esc at the question", notes, "\x1b", OrganizerOutcome::ReturnToStart, ""},
  };
  for (const auto& c : cases) {
    Organizer o(c.notes);
    o.m.script().Type(c.keys);
    ASSERT_EQ(o.Run(PrintNotes).how, How::Returned) << c.what;
    EXPECT_EQ(o.outcome, c.outcome) << c.what;
    EXPECT_EQ(o.m.Printed(), c.printed) << c.what;
    EXPECT_TRUE(o.ChannelOneFree()) << c.what;
    // Printing leaves the file selected, whatever the way it ended.
    EXPECT_EQ(o.count, 1) << c.what;
  }
}

TEST(PrintNotes, AsksForTheHeaderAndTakesItAgainAfterAComma) {
  Organizer o("x\r\n");
  // Stops at the header input, with the question still on the screen and the note file already
  // opened by the operation.
  o.m.script().Type("y");
  ASSERT_EQ(o.Run(PrintNotes).how, How::Exhausted);
  EXPECT_TRUE(o.RowHas(6, "What is the header for the Jotterly file?"));
  EXPECT_TRUE(o.ChannelOneFree());

  Organizer comma("x\r\n");
  // Without quotes the comma makes two values, so the input is refused and the message appears on
  // row 8, below the answer on row 7. Nothing may have been printed by then.
  comma.m.script().Type("ya, b\r");
  ASSERT_EQ(comma.Run(PrintNotes).how, How::Exhausted);
  EXPECT_EQ(comma.m.t().Text(8, 1, 15), "Redo from start");
  EXPECT_EQ(comma.m.Printed(), "");
}

TEST(PrintNotes, EscWhilePrintingStopsWithoutAFormFeed) {
  // all collects what an undisturbed print would put out before its form feed, to be compared as a
  // prefix.
  std::string notes, all = kDefaultHeader;
  for (int i = 1; i <= 300; ++i) {
    notes += "line " + std::to_string(i) + "\r\n";
    all += "line " + std::to_string(i) + "\r\n";
  }
  Organizer o(notes);
  // Esc becomes available only after 100 polls of the keyboard. PrintNotes polls once for a line,
  // so this falls well inside the 300 lines.
  o.m.script().Type("n").Polls(100).Type("\x1b");
  ASSERT_EQ(o.Run(PrintNotes).how, How::Returned);
  EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart);
  const std::string printed = o.m.Printed();
  // Some whole lines went out, then nothing more: not the rest, not the form feed.
  EXPECT_GT(printed.size(), kDefaultHeader.size());
  EXPECT_LT(printed.size(), all.size());
  // What was printed must be the exact beginning of the full print, so no line is lost or doubled
  // on the way.
  EXPECT_EQ(all.substr(0, printed.size()), printed);
  EXPECT_TRUE(printed.ends_with("\r\n"));
  EXPECT_TRUE(o.ChannelOneFree());
}

TEST(PrintNotes, RefusesWithoutAFileOrAReadyPrinter) {
  pc::MachineConfig offline;
  // 378h is the usual port address of LPT1, the printer that is tested before anything is opened.
  offline.printers[0x378].status = pc::PrinterStatusKind::Offline;
  Organizer notReady("x\r\n", offline);
  // The n would choose the default header if the question were still asked, and the empty print
  // below would then fail.
  notReady.m.script().Wait(2.5).Type("n");
  ASSERT_EQ(notReady.Run(PrintNotes).how, How::Returned);
  EXPECT_EQ(notReady.outcome, OrganizerOutcome::RestartMainMenu);
  EXPECT_EQ(notReady.m.Printed(), "");
  EXPECT_TRUE(notReady.ChannelOneFree());

  Organizer none("x\r\n");
  // The list still holds the name at index 1, but count now points at the empty entry 0, which
  // means no file selected.
  none.count = 0;
  none.m.script().Wait(3.5).Type("n");
  ASSERT_EQ(none.Run(PrintNotes).how, How::Returned);
  EXPECT_EQ(none.outcome, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(none.RowHas(4, "You must SELECT a file before using this option."));
  EXPECT_EQ(none.m.Printed(), "");
}

// ---- Searching ----

TEST(SearchNotes, ShowsEachMatchAloneUntilAKey) {
  const std::string notes =
      "Smith called\r\nnothing here\r\n\r\nSMITHERS ltd\r\n   \r\nask smith again\r\n";
  // Quotes keep the blanks inside them through the input, and the search then trims them, so the
  // second row finds the same lines as the first. The empty text finds five of the six lines,
  // including the one of three blanks but not the empty one. "h a" shows that a blank inside the
  // text counts.
  struct Case {
    const char* typed;
    std::vector<std::string> matches;
  } cases[] = {
      {"smith\r", {"Smith called", "SMITHERS ltd", "ask smith again"}},
      {"  \"  SMITH \"  \r", {"Smith called", "SMITHERS ltd", "ask smith again"}},
      {"\r", {"Smith called", "nothing here", "SMITHERS ltd", "   ", "ask smith again"}},
      {"h a\r", {"ask smith again"}},
      {"zebra\r", {}},
  };
  for (const auto& c : cases) {
    // k keys answer the first k matches: the run stops at the wait of match k + 1.
    for (size_t k = 0; k <= c.matches.size(); ++k) {
      const std::string what = std::string(c.typed) + ", after " + std::to_string(k) + " keys";
      Organizer o(notes);
      o.m.script().Type(c.typed).Type(std::string(k, ' '));
      // With three matches, k of 0, 1 and 2 stop at a wait, and k of 3 runs to the end. For
      // "zebra" k is 0 and the run returns at once.
      const bool waiting = k < c.matches.size();
      ASSERT_EQ(o.Run(SearchNotes).how, waiting ? How::Exhausted : How::Returned) << what;
      if (!waiting) {
        EXPECT_EQ(o.outcome, OrganizerOutcome::Done) << what;
        if (c.matches.empty()) {
          for (int r = 1; r <= 25; ++r) EXPECT_EQ(o.Row(r), Blanks(80)) << what << ", row " << r;
        }
        continue;
      }
      // k keys have dismissed matches 0 to k - 1, so the one at index k is on the screen. A key
      // that also ended the following wait would show a later match here.
      const std::string& shown = c.matches[k];
      EXPECT_EQ(o.Row(1), shown + Blanks(80 - int(shown.size()))) << what;
      for (int r = 2; r <= 24; ++r) EXPECT_EQ(o.Row(r), Blanks(80)) << what << ", row " << r;
      // 26 characters centred in 80 columns leave 27 on either side, so the text begins at column
      // 28.
      EXPECT_EQ(o.m.t().Text(25, 28, 26), "Press any key to continue.") << what;
      EXPECT_EQ(o.m.t().Attr(25, 28), 0x1E) << what;
      EXPECT_TRUE(o.ChannelOneFree()) << what;
    }
  }
}

TEST(SearchNotes, AsksForTheTextFirstAndThenRefusesWithoutAFile) {
  Organizer o("smith\r\n");
  o.count = 0;
  // The input is cut short to show that the question comes up although no file is selected.
  o.m.script().Type("smi");
  ASSERT_EQ(o.Run(SearchNotes).how, How::Exhausted);
  EXPECT_TRUE(o.RowHas(4, "What is the string to search for?"));
  EXPECT_EQ(o.m.t().Text(5, 12, 4), "smi ");

  // The second run starts the operation from its beginning, so the text is typed in full again;
  // the refusal follows only after that answer.
  o.m.script().Type("smith\r").Wait(3.5);
  ASSERT_EQ(o.Run(SearchNotes).how, How::Returned);
  EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(o.RowHas(4, "You must SELECT a file before using this option."));
}

}  // namespace
}  // namespace kvy
