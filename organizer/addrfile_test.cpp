/*
 * Runs the contact file operations on a simulated machine, with scripted keys as input and the
 * screen, the stored bytes, the outcome and the selection as evidence. A run that ends as Returned
 * came back from the operation; one that ends as Exhausted ran out of keys at a prompt, which
 * several tests use on purpose to look at the screen before it is cleared. The fixture keeps its
 * files and selection from one run to the next within a test, so later steps often build on
 * earlier ones.
 */
#include "organizer/addrfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "lib/newname.h"
#include "organizer/testing/addrfile.h"
#include "pc/files.h"
#include "pc/keyboard.h"
#include "pc/runtime.h"

namespace kvy {
namespace {

using testing::Blanks;
using testing::ContactFileTest;
using testing::Operation;
using testing::Pad;
using testing::Rec;
using testing::RightTrim;
using pc::testing::RunResult;
using testing::ToolMachine;
namespace fs = std::filesystem;

// Covers both directions of FitField: "Delaware" is cut to two characters, the other values are
// filled with blanks. Packing what was unpacked must give the same bytes again.
TEST(AddressRecordTest, FieldsLieAtTheirOffsetsCutOrFilledAndTheLinesAreBuiltFromThem) {
  AddressRecord r;
  r.FirstName = FitField("Ann", 15);
  r.LastName = FitField("Lee", 15);
  r.Street = FitField("1 Main St", 30);
  r.City = FitField("Dover", 16);
  r.State = FitField("Delaware", 2);
  r.ZipCode = FitField("19901", 10);
  r.Phone = FitField("555-0100", 14);
  std::string bytes = RecordBytes(r);
  EXPECT_EQ(
      bytes,
      "Ann            Lee            1 Main St                     Dover           De19901     "
      "555-0100      ");
  EXPECT_EQ(bytes.size(), 102u);
  EXPECT_EQ(RecordBytes(RecordFromBytes(bytes)), bytes);
  // Only the first name and the city lose their filling blanks. "Lee" keeps its 12 and the zip
  // code its 5, which is why both lines end in blanks.
  EXPECT_EQ(NameLine(r), "Ann Lee            ");
  EXPECT_EQ(CityLine(r), "Dover, De 19901     ");
  EXPECT_EQ(RecordCount(0), 0);
  EXPECT_EQ(RecordCount(101), 0);
  EXPECT_EQ(RecordCount(204), 2);
  EXPECT_EQ(RecordCount(255), 2);  // the piece of a third is no record
}

// No file selected: the new name, then the form, each label written when its field is asked
// and a grey run as wide as the field under the typing.
TEST_F(ContactFileTest, TheEntryFormMakesTheNewFileCurrentAndStoresFieldsCutToWidth) {
  // The unquoted comma splits the last name into two values, so that input is refused and asked
  // again. In quotes the comma is accepted, and the quotes are not stored.
  Keys()
      .Type("friends\r")
      .Type("John\r")
      .Type("Smith, Jr.\r")
      .Type("\"Smith, Jr.\"\r")
      .Type("1234 Very Long Street Name Avenue Apt 5\r")
      .Type("Springfield\r")
      .Type("Illinois\r")
      .Type("62701\r")
      .Type("(217) 555-0100\r");
  RunResult r = Run(AddAddresses);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;  // at "Enter more addresses?"
  const char* rows[] = {
      "FIRST NAME: John",
      "LAST NAME:  Smith, Jr.",
      "Redo from start",
      "\"Smith, Jr.\"",
      "STREET:     1234 Very Long Street Name Avenue Apt 5",
      "CITY:       Springfield",
      "STATE:      Illinois",
      "ZIP CODE:   62701",
      "PHONE #:    (217) 555-0100",
      "Enter more addresses? (Y/N)",
  };
  // The refused last name takes two extra rows, so the street is on row 5 instead of row 3 and the
  // phone on row 9 instead of row 7.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(RightTrim(T().Row(i + 1)), rows[i]) << "row " << i + 1;
  // Labels and typing in yellow on blue; the rest of a field's run stays grey.
  EXPECT_EQ(T().Attr(1, 1), 0x1E);
  // The run for the first name covers columns 13 to 27. "John" takes 13 to 16 in the typing
  // colour, 17 to 27 stay grey, and 28 lies beyond the run.
  EXPECT_EQ(T().Attr(1, 13), 0x1E);
  EXPECT_EQ(T().Attr(1, 17), 0x70);
  EXPECT_EQ(T().Attr(1, 27), 0x70);
  EXPECT_EQ(T().Attr(1, 28), 0x1E);
  EXPECT_EQ(T().Attr(5, 42), 0x1E);  // typed over the run
  EXPECT_EQ(T().Attr(9, 26), 0x1E);  // the phone fills its run
  EXPECT_EQ(T().Attr(9, 27), 0x1E);
  EXPECT_EQ(DataFiles(), (std::vector<std::string>{"FRIENDS.ADD"}));
  // The screen keeps what was typed, but the file holds the fields cut to width: 30 characters of
  // the street and two of the state.
  EXPECT_EQ(GetFile("FRIENDS.ADD"), Rec("John", "Smith, Jr.", "1234 Very Long Street Name Ave",
                                        "Springfield", "Il", "62701", "(217) 555-0100"));
  // The entry keeps the name as typed plus the extension, while the file on disk is in upper case.
  EXPECT_EQ(list_[0], "friends.add");
  EXPECT_EQ(count_, 0);
}

TEST_F(ContactFileTest, TypingAnExistingNameAppendsAfterItsRecordsUntilNotY) {
  std::string old = Rec("Ann", "Lee") + Rec("Bob", "Ray");
  PutFile("FRIENDS.ADD", old);
  // After "Young" five empty lines follow for the street, city, state, zip code and phone, which
  // completes the seven fields.
  Keys().Type("FRIENDS\r").Type("Cy\rYoung\r\r\r\r\r\r").Type("Y");
  // Escape is neither Y nor y, so it ends the loop just as N would.
  Keys().Type("Di\rZed\r\r\r\r\r\r").Type("\x1b");
  RunResult r = Run(AddAddresses);
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  EXPECT_EQ(outcome_, OrganizerOutcome::Done);
  EXPECT_EQ(GetFile("FRIENDS.ADD"), old + Rec("Cy", "Young") + Rec("Di", "Zed"));
  EXPECT_EQ(pc::FreeFile(), 1) << "the file is closed";

  // Y brings an empty form back on rows 1 to 7.
  ToolMachine again;
  std::ofstream(again.root() / "c/KELV310/DATA/FRIENDS.ADD", std::ios::binary) << old;
  FileList list(1);
  int count = 0;
  // The keys stop after the second record's first name. The run therefore halts at the last name,
  // with the form partly drawn and row 3 still blank.
  again.script().Type("friends\r").Type("Cy\rYoung\r\r\r\r\r\r").Type("y").Type("Eve\r");
  ASSERT_EQ(again.t().Run([&] { AddAddresses(list, count); }).how, RunResult::How::Exhausted);
  EXPECT_EQ(RightTrim(again.t().Row(1)), "FIRST NAME: Eve");
  EXPECT_EQ(RightTrim(again.t().Row(2)), "LAST NAME:");
  EXPECT_EQ(again.t().Row(3), Blanks(80));
}

// A last record cut short keeps its bytes: it is filled out with blanks to a whole record and
// the new record starts on the boundary after it; the views then show it as any other.
TEST_F(ContactFileTest, AnAppendFillsOutACutShortLastRecordInsteadOfOverwritingIt) {
  const std::string ann = Rec("Ann", "Lee", "1 Main St", "Dover", "DE", "19901", "555-0100");
  const std::string cy = Rec("Cy", "Young");
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += ann;
  // The lengths before are 0, 1, 101, 102 and 972 bytes. For 972 the remainder is 54, so 48 blanks
  // complete the tenth record. The empty file and the one that ends on a boundary must get no
  // filler.
  struct Case {
    std::string before, after;
  } cases[] = {
      {"", cy},
      {"A", "A" + Blanks(101) + cy},
      {ann.substr(0, 101), ann.substr(0, 101) + " " + cy},
      {ann, ann + cy},
      {nine + ann.substr(0, 54), nine + ann.substr(0, 54) + Blanks(48) + cy},
  };
  for (const auto& c : cases) {
    PutFile("FRIENDS.ADD", c.before);
    // With a current file no name is asked, so the keys begin with the first name.
    Pick("FRIENDS.ADD");
    Keys().Type("Cy\rYoung\r\r\r\r\r\r").Type("n");
    ASSERT_EQ(Run(AddAddresses).how, RunResult::How::Returned) << c.before.size();
    EXPECT_EQ(GetFile("FRIENDS.ADD"), c.after) << c.before.size();
  }
  // The filled-out record is one of the file's records for the views.
  PutFile("FRIENDS.ADD", ann.substr(0, 20));
  // The file picked last in the loop is still current. Its 20 bytes hold the whole first name
  // field and five characters of the last name, enough to show "Ann Lee".
  Keys().Type("Cy\rYoung\r\r\r\r\r\r").Type("n");
  ASSERT_EQ(Run(AddAddresses).how, RunResult::How::Returned);
  Keys().Type("1\r2\r");
  ASSERT_EQ(Run(ViewAddress).how, RunResult::How::Exhausted);
  EXPECT_EQ(RightTrim(T().Row(3)), "Ann Lee");
  // Prompt, blank row, five lines of the record and two blank rows make nine rows, so the second
  // name stands nine below the first.
  EXPECT_EQ(RightTrim(T().Row(12)), "Cy Young");
}

// A new name must name a plain file of the data directory; anything else ends as the empty
// name does, with nothing created and nothing selected.
TEST_F(ContactFileTest, NewNamesThatAreNoPlainFileNameAreRefused) {
  // The third case puts blanks in quotes, which keeps them through the input, and they still count
  // as no name. Device names are refused in either case and with an extension. A name with a dot
  // of its own is refused too, since the extension is added by the program.
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"", "A filename must be entered."},
      {"     ", "A filename must be entered."},
      {"\"   \"", "A filename must be entered."},
      {"c:friends", kNotAFileName},
      {"..\\..\\kvy", kNotAFileName},
      {"sub\\x", kNotAFileName},
      {"a/b", kNotAFileName},
      {"*", kNotAFileName},
      {"fr?ends", kNotAFileName},
      {"PRN", kNotAFileName},
      {"lpt1", kNotAFileName},
      {"con.txt", kNotAFileName},
      {"COM3", kNotAFileName},
      {"toolongname", kNotAFileName},
      {"two.dots", kNotAFileName},
      {"a b", kNotAFileName},
  };
  for (const auto& c : cases) {
    // Each case starts again from one empty entry, so an unchanged list proves that nothing was
    // selected.
    list_ = FileList(1);
    count_ = 0;
    // The wait covers the pause after the message, so that the run can return.
    Keys().Type(std::string(c.typed) + "\r").Wait(3);
    RunResult r = Run(AddAddresses);
    ASSERT_EQ(r.how, RunResult::How::Returned) << c.typed << ": " << r.message;
    EXPECT_EQ(outcome_, OrganizerOutcome::ReturnToStart) << c.typed;
    EXPECT_TRUE(RowHas(4, c.message)) << c.typed << ": " << T().Row(4);
    EXPECT_EQ(list_, FileList(1)) << c.typed;
    EXPECT_TRUE(DataFiles().empty()) << c.typed;
  }
}

TEST_F(ContactFileTest, AddingToACurrentFileOfAnotherKindIsRefused) {
  PutFile("NOTES.NTS", "a note\r\n");
  Pick("NOTES.NTS");
  Keys().Wait(4);
  RunResult r = Run(AddAddresses);
  ASSERT_EQ(r.how, RunResult::How::Returned) << r.message;
  EXPECT_EQ(outcome_, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(RowHas(4, "This option needs a contact file (.ADD). Please SELECT one."));
  // Appending would have filled the note out to 102 bytes and put a record after it.
  EXPECT_EQ(GetFile("NOTES.NTS"), "a note\r\n");
}

TEST_F(ContactFileTest, OperationsOnNoCurrentFileShowTheRefusal) {
  struct Case {
    const char* name;
    Operation op;
  } cases[] = {
      {"view", ViewAddress},
      {"view all", ViewAllAddresses},
      {"delete", DeleteAddressFile},
  };
  // No file is picked in this test, so each operation has to stop before it opens or deletes
  // anything.
  for (const auto& c : cases) {
    Keys().Wait(4);
    RunResult r = Run(c.op);
    ASSERT_EQ(r.how, RunResult::How::Returned) << c.name << ": " << r.message;
    EXPECT_EQ(outcome_, OrganizerOutcome::ReturnToStart) << c.name;
    EXPECT_TRUE(RowHas(4, "You must SELECT a file before using this option.")) << c.name;
    EXPECT_TRUE(DataFiles().empty()) << c.name;
  }
}

TEST_F(ContactFileTest, ViewAddressShowsChosenRecordsAndRefusesNumbersOutsideTheFile) {
  PutFile("FRIENDS.ADD",
          Rec("Ann", "Lee", "1 Main St", "Dover", "DE", "19901", "555-0100") + Rec("Bob", "Ray"));
  Pick("FRIENDS.ADD");
  // -1 and 3 lie on either side of the two records. "two" is no number, so the input asks again on
  // a new line and takes the 1 from there.
  Keys().Type("-1\r3\rtwo\r1\r");
  RunResult r = Run(ViewAddress);
  ASSERT_EQ(r.how, RunResult::How::Exhausted) << r.message;
  const std::string prompt = Blanks(20) + "Enter the record number to view: ";
  const std::string refusal = Blanks(21) + "That address number does not exist.";
  // The last row is the prompt for the next number, where the keys run out.
  std::vector<std::string> rows = {
      prompt + "-1",
      "",
      refusal,
      "",  //
      prompt + "3",
      "",
      refusal,
      "",  //
      prompt + "two",
      "Redo from start",
      "1",
      "",
      "Ann Lee",
      "1 Main St",
      "Dover, DE 19901",
      "",
      "555-0100",
      "",
      "",
      RightTrim(prompt),
  };
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_EQ(RightTrim(T().Row(int(i) + 1)), rows[i]) << "row " << i + 1;

  struct End {
    const char* typed;
  } ends[] = {{"0\r"}, {"\r"}, {"  0  \r"}};
  // Zero can be typed plainly, given by an empty line or surrounded by blanks. All three end the
  // view and clear the work area.
  for (const auto& e : ends) {
    Keys().Type(e.typed);
    ASSERT_EQ(Run(ViewAddress).how, RunResult::How::Returned) << e.typed;
    EXPECT_EQ(outcome_, OrganizerOutcome::Done);
    EXPECT_TRUE(WorkAreaBlank()) << e.typed;
  }
}

TEST_F(ContactFileTest, ViewAddressOnAnEmptyFileRefusesEveryNumberButZero) {
  Pick("EMPTY.ADD");  // deleted since it was picked: opening it makes it again, empty
  Keys().Type("1\r0\r");
  ASSERT_EQ(Run(ViewAddress).how, RunResult::How::Returned);
  EXPECT_EQ(outcome_, OrganizerOutcome::Done);
  EXPECT_EQ(GetFile("EMPTY.ADD"), "");
  // The first run cleared its screen on the way out. This one stops at the next prompt, while the
  // refusal can still be read.
  Keys().Type("1\r");
  ASSERT_EQ(Run(ViewAddress).how, RunResult::How::Exhausted);
  EXPECT_EQ(RightTrim(T().Row(3)), Blanks(21) + "That address number does not exist.");
}

// Three records to a screen, each followed by the status line and a wait for a key; after the
// last record (or none) one more.
TEST_F(ContactFileTest, ViewAllAddressesShowsThreeRecordsAScreenAndWaitsAfterEach) {
  const std::string status =
      "Contactfile III" + Blanks(13) + "Press any key to continue." + Blanks(14) + "Version 3.10";
  // With three records the first key clears the screen and the second ends the view, so one key
  // leaves an empty screen with only the status line. With four, the first key brings the fourth
  // record up on row 1, and the second ends the view.
  struct Case {
    int records;
    int keys;
    bool done;
    std::vector<std::string> top;  // rows from row 1 at the moment the run stops
  } cases[] = {
      {0, 0, false, {""}},
      {0, 1, true, {}},
      {3, 0, false, {"N1 L1",     "S1",        "C1, S1 Z1", "",   "P1", "", "",      "N2 L2",
                     "S2",        "C2, S2 Z2", "",          "P2", "",   "", "N3 L3", "S3",
                     "C3, S3 Z3", "",          "P3",        "",   "",   ""}},
      {3, 1, false, {""}},
      {3, 2, true, {}},
      {4, 1, false, {"N4 L4", "S4", "C4, S4 Z4", "", "P4", "", "", ""}},
      {4, 2, true, {}},
  };
  for (const auto& c : cases) {
    std::string bytes;
    // The state is two characters wide, so "S" and one digit just fit; from record 10 on it would
    // be cut.
    for (int i = 1; i <= c.records; ++i) {
      std::string n = std::to_string(i);
      bytes += Rec("N" + n, "L" + n, "S" + n, "C" + n, "S" + n, "Z" + n, "P" + n);
    }
    PutFile("ALL.ADD", bytes);
    Pick("ALL.ADD");
    for (int k = 0; k < c.keys; ++k) Keys().Key(pc::scan::kDown);  // an extended key is taken whole
    RunResult r = Run(ViewAllAddresses);
    std::string what = std::to_string(c.records) + " records, " + std::to_string(c.keys) + " keys";
    if (c.done) {
      ASSERT_EQ(r.how, RunResult::How::Returned) << what << ": " << r.message;
      EXPECT_EQ(outcome_, OrganizerOutcome::Done) << what;
      EXPECT_TRUE(WorkAreaBlank()) << what;
      // The work area has been cleared, so there are no rows left to compare.
      continue;
    }
    ASSERT_EQ(r.how, RunResult::How::Exhausted) << what << ": " << r.message;
    for (size_t i = 0; i < c.top.size(); ++i)
      EXPECT_EQ(RightTrim(T().Row(int(i) + 1)), c.top[i]) << what << ", row " << i + 1;
    EXPECT_EQ(T().Row(25), status) << what;
    EXPECT_EQ(T().Attr(25, 1), 0x70) << what;
  }
}

TEST_F(ContactFileTest, DeleteAddressFileAsksFirstAndLeavesTheFileCurrent) {
  const std::string shown = "C:\\KELV310\\DATA\\FRIENDS.ADD ";  // the entry's filling blank
  struct Case {
    const char* key;
    bool exists;
    OrganizerOutcome outcome;
    const char* message;  // on row 6 afterwards; none when the work area is blank
  } cases[] = {
      {"n", true, OrganizerOutcome::Done, nullptr},
      {"\x1b", true, OrganizerOutcome::Done, nullptr},
      {"y", true, OrganizerOutcome::ReturnToStart, " was successfully deleted."},
      {"Y", false, OrganizerOutcome::ReturnToStart,
       " was not successfully deleted. Please try again."},
  };
  for (const auto& c : cases) {
    if (c.exists) PutFile("FRIENDS.ADD", Rec("Ann", "Lee"));
    Pick("FRIENDS.ADD");
    Keys().Type(c.key).Wait(3);
    RunResult r = Run(DeleteAddressFile);
    ASSERT_EQ(r.how, RunResult::How::Returned) << c.key << ": " << r.message;
    EXPECT_EQ(outcome_, c.outcome) << c.key;
    // A message appears only after Y or y, and in both of those cases the file is gone afterwards.
    EXPECT_EQ(fs::exists(Data() / "FRIENDS.ADD"), c.message == nullptr) << c.key;
    if (c.message) {
      EXPECT_TRUE(RowHas(6, shown + c.message)) << c.key << ": " << T().Row(6);
    } else {
      EXPECT_TRUE(WorkAreaBlank()) << c.key;
    }
    // The entry keeps its name and its filling blank even when the file has been deleted.
    EXPECT_EQ(list_[1], "FRIENDS.ADD ") << c.key;
  }
  // The question itself.
  PutFile("FRIENDS.ADD", Rec("Ann", "Lee"));
  // Without a key the run stops at the question, before anything is deleted.
  ASSERT_EQ(Run(DeleteAddressFile).how, RunResult::How::Exhausted);
  EXPECT_TRUE(RowHas(6, shown + " will be deleted.  Continue? (Y/N)")) << T().Row(6);

  // Deleted, it stays current: adding starts a new, empty file without asking for a name.
  Keys().Type("y").Wait(3);
  ASSERT_EQ(Run(DeleteAddressFile).how, RunResult::How::Returned);
  // The first key goes straight to the first name, and the "n" at the end answers the question
  // about more addresses.
  Keys().Type("Cy\rYoung\r\r\r\r\r\rn");
  ASSERT_EQ(Run(AddAddresses).how, RunResult::How::Returned);
  // Only the new record is there, so nothing of the deleted file came back.
  EXPECT_EQ(GetFile("FRIENDS.ADD"), Rec("Cy", "Young"));
}

}  // namespace
}  // namespace kvy
