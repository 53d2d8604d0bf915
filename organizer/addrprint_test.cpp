/*
 * Runs the print and sort operations on a simulated machine and compares their outcome, the
 * printed or stored bytes and the screen with what is expected. A test writes a data file, selects
 * it with Pick, queues keys or waits and then calls Run, which leaves the operation's result in
 * outcome_. The queue must be filled first, because a run that needs more input than it holds ends
 * as Exhausted. Some tests use that ending on purpose, to look at a question or message while it
 * is still up.
 */
#include "organizer/addrprint.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "organizer/testing/addrfile.h"
#include "pc/files.h"
#include "pc/parallel.h"
#include "pc/printers.h"

namespace kvy {
namespace {

using testing::Blanks;
using testing::ContactFileTest;
using testing::Operation;
using testing::Pad;
using testing::Rec;
using pc::testing::RunResult;
using testing::ToolMachine;
namespace fs = std::filesystem;

const std::string kDateTime = "DATE: March 14 1991\r\nTIME: 10:30:00 am\r\n";

std::string Numbered(int i) {
  std::string n = std::to_string(i);
  return Rec("First" + n, "Last" + n, "Street " + n, "City" + n, "ST", "Zip" + n, "Phone" + n);
}

// The print expected for Numbered(i), so the two must change together. Not every field is filled
// to a width: for i = 1 the first name stands bare, while Last1 gets ten blanks to reach 15.
std::string Block(int i) {
  std::string n = std::to_string(i);
  return "NAME:     First" + n + " " + Pad("Last" + n, 15) + "\r\n" +       //
         "ADDRESS:  " + Pad("Street " + n, 30) + "\r\n" +                   //
         Blanks(10) + "City" + n + ", ST " + Pad("Zip" + n, 10) + "\r\n" +  //
         "\r\n" +                                                           //
         "PHONE #:  " + Pad("Phone" + n, 14) + "\r\n" +                     //
         "\r\n\r\n";
}

using PrintTest = ContactFileTest;

// The expected text is written out in full, without Pad or Block, so a mistake in those helpers
// cannot hide a wrong column width. "Lee" is followed by 12 blanks to make 15, and "19901" by 5 to
// make 10.
TEST_F(PrintTest, OneRecordUnderTheDefaultHeaderByteForByte) {
  PutFile("FRIENDS.ADD", Rec("Ann", "Lee", "1 Main St", "Dover", "DE", "19901", "555-0100"));
  Pick("FRIENDS.ADD");
  Keys().Type("n");
  RunResult r = Run(PrintAddresses);
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  EXPECT_EQ(outcome_, OrganizerOutcome::Done);
  EXPECT_EQ(m_.Printed(),
            "\r\n"
            "Contactfile Version 3.10\r\n"
            "A listing of addresses kept with Kelvary III\r\n"
            "\r\n"
            "DATE: March 14 1991\r\n"
            "TIME: 10:30:00 am\r\n"
            "\r\n"
            "\r\n"
            "NAME:     Ann Lee            \r\n"
            "ADDRESS:  1 Main St                     \r\n"
            "          Dover, DE 19901     \r\n"
            "\r\n"
            "PHONE #:  555-0100      \r\n"
            "\r\n"
            "\r\n"
            "\f\r\n");
  EXPECT_TRUE(WorkAreaBlank());
  EXPECT_EQ(T().Attr(25, 1), 0x70) << "the identification line is drawn again";
}

// Every page holds at most eight records: a page break after each eighth and after the last.
TEST_F(PrintTest, HeadersAndPageBreaksForEachLengthOfFile) {
  // The keys start with the answer to the header question; after a yes comes the header line,
  // ended by Enter. A typed "my friends" is printed in capitals, and an empty line drops the whole
  // header, date and time included.
  struct Header {
    const char* name;
    std::string keys;
    std::string printed;
  } headers[] = {
      {"default", "N",
       "\r\nContactfile Version 3.10\r\nA listing of addresses kept with Kelvary III\r\n\r\n" +
           kDateTime + "\r\n\r\n"},
      {"custom", "y my friends\r", "\r\nMY FRIENDS\r\n\r\n" + kDateTime + "\r\n\r\n"},
      {"none", "Y\r", ""},
  };
  // breaks_after holds record numbers counted from 1. With 8 records the eighth is also the last
  // and gets one break, not two; with 17 the breaks follow 8, 16 and 17; with none the header
  // stands alone, without a break.
  struct Length {
    int records;
    std::vector<int> breaks_after;
  } lengths[] = {{0, {}}, {8, {8}}, {9, {8, 9}}, {17, {8, 16, 17}}};
  for (const auto& h : headers)
    for (const auto& l : lengths) {
      std::string bytes;
      std::string expected = h.printed;
      for (int i = 1; i <= l.records; ++i) {
        bytes += Numbered(i);
        expected += Block(i);
        if (std::find(l.breaks_after.begin(), l.breaks_after.end(), i) != l.breaks_after.end())
          expected += "\f\r\n";
      }
      ToolMachine pm;
      // The temporary stream closes at the end of this statement, so the bytes are in the file
      // before the run opens it.
      std::ofstream(pm.root() / "c/KELV310/DATA/LIST.ADD", std::ios::binary) << bytes;
      FileList list(256);
      // Names count from index 1 and element 0 stays empty. Four blanks fill the eight characters
      // up to 12.
      list[1] = "LIST.ADD    ";
      int count = 1;
      OrganizerOutcome outcome{};
      pm.script().Type(h.keys);
      RunResult r = pm.t().Run([&] { outcome = PrintAddresses(list, count); });
      std::string what = std::string(h.name) + ", " + std::to_string(l.records) + " records";
      ASSERT_EQ(r.how, RunResult::How::Returned) << what << ": " << r.message;
      EXPECT_EQ(outcome, OrganizerOutcome::Done) << what;
      EXPECT_EQ(pm.Printed(), expected) << what;
    }
}

TEST_F(PrintTest, AnyOtherAnswerToTheHeaderQuestionPrintsNothing) {
  PutFile("FRIENDS.ADD", Numbered(1));
  Pick("FRIENDS.ADD");
  for (const char* key : {"\x1b", "x", "\r"}) {
    Keys().Type(key);
    RunResult r = Run(PrintAddresses);
    ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
    EXPECT_EQ(outcome_, OrganizerOutcome::ReturnToStart);
    EXPECT_EQ(m_.Printed(), "");
    EXPECT_EQ(pc::FreeFile(), 1) << "the file is closed";
  }
  // The question, before the answer.
  ASSERT_EQ(Run(PrintAddresses).how, RunResult::How::Exhausted);
  EXPECT_TRUE(RowHas(6, "Would you like a custom page header? (Y/N)"));
}

TEST_F(PrintTest, APrinterThatIsNotReadyEndsBeforeAnythingIsOpenedAndEmptiesTheSelection) {
  m_.t().machine().printers().adapter(0x378)->SetStatus(pc::PrinterStatusKind::Offline);
  Pick("FRIENDS.ADD");  // not there: it would be made by opening it
  Keys().Wait(3);
  RunResult r = Run(PrintAddresses);
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  EXPECT_EQ(outcome_, OrganizerOutcome::RestartMainMenu);
  EXPECT_EQ(m_.Printed(), "");
  EXPECT_TRUE(DataFiles().empty());

  // With no file selected the refusal of the selection comes first.
  list_ = FileList(1);
  // The printer is still offline, so ReturnToStart here shows that the selection is checked before
  // the printer.
  count_ = 0;
  Keys().Wait(4);
  ASSERT_EQ(Run(PrintAddresses).how, RunResult::How::Returned);
  EXPECT_EQ(outcome_, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(RowHas(4, "You must SELECT a file before using this option."));
}

using SortTest = ContactFileTest;

// Each fixture's records in file order and the order the sort leaves them in.
TEST_F(SortTest, RecordsGoInTheOrderOfTheirKeyBytesAndEqualKeysKeepTheirOrder) {
  struct Case {
    const char* what;
    Operation sort;
    std::vector<std::string> records;
    // The first case's {2, 0, 1} gives Baker, Zimmer, adams, since B is 0x42, Z is 0x5A and a is
    // 0x61. The name starting with byte 0x8E must come after zeta, as z is 0x7A; compared as
    // signed characters it would come first.
    std::vector<int> order;  // 0-based positions of the records before the sort
  } cases[] = {
      {"capitals before small letters",
       SortByLastName,
       {Rec("1", "Zimmer"), Rec("2", "adams"), Rec("3", "Baker")},
       {2, 0, 1}},
      {"a blank before a letter",
       SortByLastName,
       {Rec("1", "Smithers"), Rec("2", "Smith")},
       {1, 0}},
      {"unsigned bytes",
       SortByLastName,
       {Rec("1",
            "\x8E"
            "berg"),
        Rec("2", "zeta"), Rec("3", "Alpha")},
       {2, 1, 0}},
      {"equal keys stay in order",
       SortByLastName,
       {Rec("A", "Smith"), Rec("B", "Jones"), Rec("C", "Smith"), Rec("D", "Adams"),
        Rec("E", "Smith")},
       {3, 1, 0, 2, 4}},
      {"only the key's 15 bytes count",
       SortByLastName,
       {Rec("Y", "Samename", "B street"), Rec("X", "Samename", "A street")},
       {0, 1}},
      {"by city, not by name",
       SortByCity,
       {Rec("A", "Adams", "", "Boston"), Rec("B", "Zed", "", "Austin"),
        Rec("C", "Young", "", "Austin")},
       {1, 2, 0}},
      {"the city's 16th byte counts",
       SortByCity,
       {Rec("A", "", "", "Springfieldtown1"), Rec("B", "", "", "Springfieldtown0")},
       {1, 0}},
  };
  for (const auto& c : cases) {
    std::string before, after;
    for (const auto& r : c.records) before += r;
    for (int i : c.order) after += c.records[size_t(i)];
    PutFile("FRIENDS.ADD", before);
    Pick("FRIENDS.ADD");
    // The next test shows that a wait of 3 gets past the announcement but not the report, so this
    // one has to cover both pauses.
    Keys().Wait(5);
    RunResult r = Run(c.sort);
    ASSERT_EQ(r.how, RunResult::How::Returned) << c.what << ": " << r.message;
    EXPECT_EQ(outcome_, OrganizerOutcome::Done) << c.what;
    EXPECT_EQ(GetFile("FRIENDS.ADD"), after) << c.what;
    EXPECT_TRUE(WorkAreaBlank()) << c.what;
    EXPECT_EQ(DataFiles(), std::vector<std::string>{"FRIENDS.ADD"}) << c.what;
  }
}

TEST_F(SortTest, ShortAndSortedFilesAreAnnouncedReportedAndLeftUntouched) {
  const std::string tail = "a piece of a damaged record";
  struct Case {
    const char* what;
    std::string bytes;
    std::string sorted;
  } cases[] = {
      {"no record", "", ""},
      {"one record", Rec("A", "Zed"), Rec("A", "Zed")},
      {"in order", Rec("A", "Adams") + Rec("B", "Zed"), Rec("A", "Adams") + Rec("B", "Zed")},
      {"a piece at the end", Rec("A", "Zed") + Rec("B", "Adams") + tail,
       Rec("B", "Adams") + Rec("A", "Zed") + tail},
  };
  const auto old_time = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
  for (const auto& c : cases) {
    PutFile("FRIENDS.ADD", c.bytes);
    // Set after PutFile, since writing the file gives it a new time.
    fs::last_write_time(Data() / "FRIENDS.ADD", old_time);
    Pick("FRIENDS.ADD");
    // Stopped in the announcement's pause, then in the report's.
    ASSERT_EQ(Run(SortByLastName).how, RunResult::How::Exhausted) << c.what;
    EXPECT_TRUE(RowHas(4, "C:\\KELV310\\DATA\\FRIENDS.ADD  is now being sorted.")) << T().Row(4);
    Keys().Wait(3);
    ASSERT_EQ(Run(SortByLastName).how, RunResult::How::Exhausted) << c.what;
    EXPECT_TRUE(RowHas(4, "The records are now sorted.")) << T().Row(4);
    EXPECT_EQ(GetFile("FRIENDS.ADD"), c.sorted) << c.what;
    // The old time must survive exactly when sorting changes nothing. The first three cases keep
    // it; in the last one Adams moves before Zed, so the file is written and gets a new time.
    EXPECT_EQ(fs::last_write_time(Data() / "FRIENDS.ADD") == old_time, c.bytes == c.sorted)
        << c.what;
  }
}

TEST_F(SortTest, NoFileOrAFileOfAnotherKindIsRefused) {
  Keys().Wait(4);
  ASSERT_EQ(Run(SortByCity).how, RunResult::How::Returned);
  EXPECT_EQ(outcome_, OrganizerOutcome::RestartMainMenu);
  EXPECT_TRUE(RowHas(4, "You must SELECT an Contactfile file before attempting to Sort."));

  const std::string note =
      "a note line that is longer than one record would be, so the sort would cut it up\r\n"
      "and put its pieces in another order\r\n";
  PutFile("NOTES.NTS", note);
  Pick("NOTES.NTS");
  Keys().Wait(4);
  ASSERT_EQ(Run(SortByLastName).how, RunResult::How::Returned);
  // The wrong kind of file ends with ReturnToStart, which keeps the selection, while having no
  // file at all ends with RestartMainMenu.
  EXPECT_EQ(outcome_, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(RowHas(4, "This option needs a contact file (.ADD). Please SELECT one."));
  EXPECT_EQ(GetFile("NOTES.NTS"), note);
}

// The program killed once the sorted records are written aside and before they replace the
// file: the file is whole and unsorted, and the next sort goes through.
TEST_F(SortTest, ASortStoppedBeforeTheReplacementLeavesTheOriginalWhole) {
  const std::string before = Rec("A", "Zimmer") + Rec("B", "adams") + Rec("C", "Baker");
  PutFile("FRIENDS.ADD", before);
  Pick("FRIENDS.ADD");
  // Queued before the child process starts. The child uses up its own copy, so this wait is still
  // there for the second sort below, which queues nothing itself.
  Keys().Wait(5);
  // The statement runs in a child process, and the hook is set there. It dies with the child, so
  // the later sort in this process replaces the file undisturbed.
  EXPECT_EXIT(
      {
        pc::SetReplaceFileHook([] { ::raise(SIGKILL); });
        Run(SortByLastName);
      },
      ::testing::KilledBySignal(SIGKILL), "");
  EXPECT_EQ(GetFile("FRIENDS.ADD"), before);
  EXPECT_EQ(DataFiles(), std::vector<std::string>{"FRIENDS.ADD"});
  ASSERT_EQ(Run(SortByLastName).how, RunResult::How::Returned);
  EXPECT_EQ(GetFile("FRIENDS.ADD"), Rec("C", "Baker") + Rec("A", "Zimmer") + Rec("B", "adams"));
}

}  // namespace
}  // namespace kvy
