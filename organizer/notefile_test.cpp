/*
 * Drives adding, viewing and deleting notes on a scripted machine and checks the screen, the
 * outcome and the file bytes left behind. A test puts files in the data directory, may pick one,
 * queues keys and waits, and then runs one operation. The operation takes the list and count of
 * the Organizer by reference, so a second run on the same Organizer sees the selection and the
 * disk as the first left them. A run that comes back Returned got to its end on the queued input;
 * Exhausted means it stopped asking for more, which is how the screens in the middle of an
 * operation are examined.
 */
#include "organizer/notefile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>

#include "lib/newname.h"
#include "lib/testing/tool_machine.h"
#include "organizer/noteprint.h"
#include "pc/files.h"

namespace kvy {
namespace {

namespace fs = std::filesystem;
using pc::testing::RunResult;
using testing::ToolMachine;
using How = RunResult::How;
using Op = OrganizerOutcome (*)(FileList&, int&);

// The lambda takes unsigned char because std::toupper is undefined for a negative char, which a
// byte above 7Fh is where char is signed.
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// n must not be negative: the cast to size_t would turn it into a huge length.
std::string Blanks(int n) { return std::string(size_t(n), ' '); }
std::string Numbered(int i) { return "note line " + std::to_string(i); }
std::string NumberedFile(int lines) {
  std::string s;
  for (int i = 1; i <= lines; ++i) s += Numbered(i) + "\r\n";
  return s;
}

// The organizer with its data directory and the selection the operations share.
struct Organizer {
  ToolMachine m;
  // One empty entry with count 0 means no file selected: the index is in range, but the name there
  // is empty.
  FileList list = FileList(1);
  int count = 0;
  // Stays empty when the run stops before the operation returns, so a stopped run cannot be taken
  // for a finished one.
  std::optional<OrganizerOutcome> outcome;

  fs::path Data() const { return m.root() / "c" / "KELV310" / "DATA"; }
  // Binary mode keeps CR LF as given on any host. A file already there under the same host name is
  // overwritten.
  void Put(const std::string& name, const std::string& bytes) const {
    std::ofstream(Data() / name, std::ios::binary) << bytes;
  }
  // A file's bytes by its DOS name, whatever the case of the host name.
  std::optional<std::string> Get(const std::string& name) const {
    // The directory is scanned instead of opening the name directly, since the host may tell
    // "minutes.nts" from "MINUTES.NTS".
    for (const auto& e : fs::directory_iterator(Data()))
      if (Upper(e.path().filename().string()) == Upper(name)) return pc::testing::ReadFile(e.path());
    return std::nullopt;
  }
  // Upper-cased, so that a test can compare names without knowing the case in which the host file
  // was made.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(Data())) names.insert(Upper(e.path().filename().string()));
    return names;
  }
  // The selection after a pick of this one file: its name blank-filled to 12.
  void Pick(const std::string& name) {
    // Entry 0 stays empty, and count is the index of the current entry, here 1. "MINUTES.NTS" has
    // 11 characters and gets one blank; a name longer than 12 would ask Blanks for a negative
    // length.
    list = FileList(256);
    list[1] = name + Blanks(12 - int(name.size()));
    count = 1;
  }
  RunResult Run(Op op) {
    // Cleared first, or the outcome of an earlier run on this Organizer could pass for the one of
    // this run.
    outcome.reset();
    return m.t().Run([&] { outcome = op(list, count); });
  }
  // Channel 1 is free again, however the operation ended.
  bool ChannelOneFree() {
    // FreeFile answers the lowest unused channel, so 1 shows that the operation's file is closed.
    // The starting 0 makes the check fail if the call is not reached.
    int free = 0;
    m.t().Run([&] { free = pc::FreeFile(); });
    return free == 1;
  }
  std::string Row(int r) { return m.t().Row(r); }
  bool RowHas(int r, const std::string& text) { return Row(r).find(text) != std::string::npos; }
};

// ---- Adding ----

TEST(AddNotes, AppendsTypedLinesToANewlyNamedFileAndLeavesNoFileSelected) {
  // An empty before means that no file is put there at all, so these rows cannot express an
  // existing file of zero bytes. In typed, the first \r ends the name, and an empty line ends the
  // notes; a line of three blanks is not empty and is kept.
  struct Case {
    const char* what;
    std::string before;  // the file's bytes before, if it exists
    std::string typed;   // the name, then the note lines
    std::string after;
  } cases[] = {
      {"new file", "", "minutes\rfirst\r   \ra, \"b\" and c\r\r",
       "first\r\n   \r\na, \"b\" and c\r\n"},
      {"existing file", "old\r\n", "MINUTES\rnew\r\r", "old\r\nnew\r\n"},
      {"Enter alone, new file", "", "minutes\r\r", ""},
      {"Enter alone, existing file", "old\r\n", "minutes\r\r", "old\r\n"},
      {"blanks around the name", "", "  minutes  \rx\r\r", "x\r\n"},
  };
  for (const auto& c : cases) {
    Organizer o;
    if (!c.before.empty()) o.Put("MINUTES.NTS", c.before);
    o.m.script().Type(c.typed);
    ASSERT_EQ(o.Run(AddNotes).how, How::Returned) << c.what;
    EXPECT_EQ(o.outcome, OrganizerOutcome::Done) << c.what;
    // Get answers nullopt for a file that is not there, which differs from "". The row "Enter
    // alone, new file" thus proves that the file is made even when no line is typed.
    EXPECT_EQ(o.Get("minutes.nts"), c.after) << c.what;
    EXPECT_EQ(o.count, 0) << c.what;
    // The newly named file must not slip into the selection, neither through the count nor through
    // the list.
    EXPECT_EQ(o.list, FileList(1)) << c.what;
    EXPECT_TRUE(o.ChannelOneFree()) << c.what;
  }
}

TEST(AddNotes, AsksForTheNameInItsBoxAndTypesFromTheTopLeft) {
  Organizer o;
  // No empty line follows "one", so the operation is still waiting for the second line when the
  // script runs out.
  o.m.script().Type("minutes\rone\r");
  ASSERT_EQ(o.Run(AddNotes).how, How::Exhausted);
  // Still typing: the lines are on a cleared screen from row 1, and the file is held open.
  EXPECT_EQ(o.m.t().Text(1, 1, 4), "one ");
  EXPECT_EQ(o.m.t().Text(2, 1, 80), Blanks(80));
  // 1Eh is yellow (14) on blue (1): 1 * 16 + 14.
  EXPECT_EQ(o.m.t().Attr(2, 1), 0x1E);
  EXPECT_TRUE(o.ChannelOneFree());

  Organizer asked;
  // Without a \r the run stops inside the name question, so its box is still on the screen.
  asked.m.script().Type("min");
  ASSERT_EQ(asked.Run(AddNotes).how, How::Exhausted);
  EXPECT_TRUE(asked.RowHas(4, "What is the name of the new file?"));
  EXPECT_TRUE(asked.RowHas(5, "(An extension is not required - Jotterly will add it.)"));
  // The answer begins at column 12; the blank after "min" shows that nothing else stands behind
  // it.
  EXPECT_EQ(asked.m.t().Text(6, 12, 4), "min ");
}

TEST(AddNotes, ANameWithACommaIsTypedAgain) {
  Organizer o;
  // An unquoted comma makes two values where one is asked for, so the input is refused as BASIC's
  // INPUT does it, with the message on the row below the answer.
  o.m.script().Type("minutes, june\r");
  ASSERT_EQ(o.Run(AddNotes).how, How::Exhausted);
  EXPECT_EQ(o.m.t().Text(7, 1, 15), "Redo from start");

  Organizer again;
  again.m.script().Type("minutes, june\rjune\rx\r\r");
  ASSERT_EQ(again.Run(AddNotes).how, How::Returned);
  // The full set of names is compared, so a file left over from the refused first answer would
  // show up as well.
  EXPECT_EQ(again.Names(), std::set<std::string>{"JUNE.NTS"});
}

TEST(AddNotes, RefusesAnEmptyOrUnsafeNameAndCreatesNothing) {
  // The quoted blanks count as empty, as the quotes are taken off before the name is judged.
  // "toolongname" has 11 characters where a DOS base name holds 8, prn is a device, and the quoted
  // "a b" has a blank inside the name.
  struct Case {
    const char* typed;
    const char* message;
  } cases[] = {
      {"\r", "A filename must be entered."},
      {"    \r", "A filename must be entered."},
      {"\"   \"\r", "A filename must be entered."},
      {"..\\..\\x\r", kNotAFileName},
      {"c:\\x\r", kNotAFileName},
      {"prn\r", kNotAFileName},
      {"a*\r", kNotAFileName},
      {"toolongname\r", kNotAFileName},
      {"\"a b\"\r", kNotAFileName},
  };
  for (const auto& c : cases) {
    Organizer o;
    // The wait lets the time pass for which the message stands, so that the run can return.
    o.m.script().Type(c.typed).Wait(2.5);
    ASSERT_EQ(o.Run(AddNotes).how, How::Returned) << c.typed;
    EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart) << c.typed;
    EXPECT_TRUE(o.RowHas(4, c.message)) << c.typed << ": " << o.Row(4);
    // Row 6 held the typed name; it must be blank again while the message is shown.
    EXPECT_EQ(o.Row(6), Blanks(80)) << c.typed;
    EXPECT_TRUE(o.Names().empty()) << c.typed;
  }
}

TEST(AddNotes, AppendsToTheCurrentNoteFileAndRefusesAFileOfAnotherKind) {
  Organizer notes;
  notes.Put("MINUTES.NTS", "old\r\n");
  notes.Pick("MINUTES.NTS");
  // A current file is taken without asking for a name. If the question came up, "new" would be
  // swallowed as its answer and the file would stay as it was.
  notes.m.script().Type("new\r\r");
  ASSERT_EQ(notes.Run(AddNotes).how, How::Returned);
  EXPECT_EQ(notes.outcome, OrganizerOutcome::Done);
  EXPECT_EQ(notes.Get("MINUTES.NTS"), "old\r\nnew\r\n");

  // The record has no line end, so any line added to it would change the bytes compared below.
  const std::string record(102, 'r');
  for (const char* name : {"FRIENDS.ADD", "PLAIN", "NOTES.TXT"}) {
    Organizer o;
    o.Put(name, record);
    o.Pick(name);
    // The typed keys come after the message's time. An operation that went on regardless would
    // take them as notes and alter the file.
    o.m.script().Wait(3.5).Type("typed\r\r");
    ASSERT_EQ(o.Run(AddNotes).how, How::Returned) << name;
    EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart) << name;
    EXPECT_TRUE(o.RowHas(4, kNotANoteFile)) << name << ": " << o.Row(4);
    EXPECT_EQ(o.Get(name), record) << name;
    // A refusal leaves the selection alone, unlike the pick of a new name, which ends with no file
    // selected.
    EXPECT_EQ(o.count, 1) << name;
  }
}

// ---- Viewing ----

TEST(ViewNotes, ShowsTwentyTwoLinesAScreenWithTheStatusLine) {
  struct Case {
    int lines;
    const char* keys;     // the answers to the key waits
    How how;              // Exhausted: stopped at the next key wait
    int firstShown;       // the line on row 1 at the end (0: the work area is blank)
    int shownCount;
  } cases[] = {
      {22, "", How::Exhausted, 1, 22},    {22, " ", How::Returned, 0, 0},
      {23, "", How::Exhausted, 1, 22},    {23, "x", How::Exhausted, 23, 1},
      {23, "xx", How::Returned, 0, 0},    {44, "a", How::Exhausted, 23, 22},
      {44, "ab", How::Returned, 0, 0},    {44, "q", How::Returned, 23, 1},
      {44, "Q", How::Returned, 23, 1},    {1, "", How::Exhausted, 1, 1},
  };
  for (const auto& c : cases) {
    const std::string what = std::to_string(c.lines) + " lines, keys '" + c.keys + "'";
    Organizer o;
    o.Put("MINUTES.NTS", NumberedFile(c.lines));
    o.Pick("MINUTES.NTS");
    o.m.script().Type(c.keys);
    ASSERT_EQ(o.Run(ViewNotes).how, c.how) << what;
    auto& t = o.m.t();
    for (int r = 1; r <= 24; ++r) {
      const int line = c.firstShown + r - 1;
      const std::string expected =
          c.firstShown > 0 && r <= c.shownCount ? Numbered(line) : std::string();
      EXPECT_EQ(t.Row(r), expected + Blanks(80 - int(expected.size()))) << what << ", row " << r;
    }
    if (c.how == How::Exhausted) {
      // Row gives the full 80 columns, so the status line has to be exactly that long, its inner
      // blanks included.
      EXPECT_EQ(t.Row(25), kNotesStatusLine) << what;
      // 70h is black on light grey; checking columns 1 and 80 shows that the bar reaches both
      // edges.
      EXPECT_EQ(t.Attr(25, 1), 0x70) << what;
      EXPECT_EQ(t.Attr(25, 80), 0x70) << what;
    } else {
      EXPECT_EQ(o.outcome, OrganizerOutcome::Done) << what;
    }
    EXPECT_TRUE(o.ChannelOneFree()) << what;
  }
}

TEST(ViewNotes, AnEmptyFileShowsNothingAndWaitsForNoKey) {
  Organizer o;
  o.Put("EMPTY.NTS", "");
  o.Pick("EMPTY.NTS");
  // The script is empty, so a single key wait would end this run as Exhausted.
  ASSERT_EQ(o.Run(ViewNotes).how, How::Returned);
  EXPECT_EQ(o.outcome, OrganizerOutcome::Done);
  // Row 25 is included: without a screen of notes there is no status line either.
  for (int r = 1; r <= 25; ++r) EXPECT_EQ(o.Row(r), Blanks(80)) << r;
}

TEST(ViewNotes, WithoutACurrentFileTheOperationsRefuse) {
  for (Op op : {ViewNotes, DeleteNotesFile}) {
    Organizer o;
    // Nothing is picked, so the refusal message is all there is to wait for; no key is offered.
    o.m.script().Wait(3.5);
    ASSERT_EQ(o.Run(op).how, How::Returned);
    EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart);
    EXPECT_TRUE(o.RowHas(4, "You must SELECT a file before using this option."));
  }
}

// ---- Deleting ----

TEST(DeleteNotesFile, DeletesAfterYAndSaysSoTheSecondTimeItIsGone) {
  Organizer o;
  o.Put("MINUTES.NTS", "x\r\n");
  o.Pick("MINUTES.NTS");
  // The blank at the end is the filling of the entry to 12 characters, which the messages show
  // along with the name.
  const std::string path = "C:\\KELV310\\DATA\\MINUTES.NTS ";
  o.m.script().Type("y").Wait(2.5);
  ASSERT_EQ(o.Run(DeleteNotesFile).how, How::Returned);
  EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(o.RowHas(6, path + " successfully deleted.")) << o.Row(6);
  EXPECT_FALSE(o.Get("MINUTES.NTS"));
  // Deleting leaves the entry selected, which the next two runs on this Organizer rely on.
  EXPECT_EQ(o.list[1], "MINUTES.NTS ");

  o.m.script().Type("Y").Wait(2.5);
  ASSERT_EQ(o.Run(DeleteNotesFile).how, How::Returned);
  EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart);
  EXPECT_TRUE(o.RowHas(6, path + " does not exist.  Please try again.")) << o.Row(6);

  // Adding notes to the deleted current file makes it anew.
  o.m.script().Type("again\r\r");
  // The deleted file is still the current one, so no name is asked for and "again" becomes its
  // first line.
  ASSERT_EQ(o.Run(AddNotes).how, How::Returned);
  EXPECT_EQ(o.Get("MINUTES.NTS"), "again\r\n");
}

TEST(DeleteNotesFile, AnyKeyButYKeepsTheFileAndEndsAtOnce) {
  for (const char* key : {"n", "N", "\x1b", "x", "\r"}) {
    Organizer o;
    o.Put("MINUTES.NTS", "x\r\n");
    o.Pick("MINUTES.NTS");
    // No wait is queued, so an operation that paused after the refusal would not come back as
    // Returned.
    o.m.script().Type(key);
    ASSERT_EQ(o.Run(DeleteNotesFile).how, How::Returned);
    EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart);
    // Two blanks stand before "will": one fills the entry, the other belongs to the message.
    EXPECT_TRUE(o.RowHas(6, "C:\\KELV310\\DATA\\MINUTES.NTS  will be deleted.  Continue? (Y/N)"))
        << o.Row(6);
    EXPECT_EQ(o.Get("MINUTES.NTS"), "x\r\n");
  }
}

// Shift-F6 comes as 00h and the scan code 59h, which is "Y": answered with it, a question must
// take both halves, or the half left over says yes to the next one.
TEST(DeleteNotesFile, AnExtendedKeyIsOneAnswerAndLeavesNothingForTheNextQuestion) {
  // Both operations open with a Y/N question, so either could leave half a key behind for the
  // delete question that follows.
  struct Case {
    const char* what;
    Op first;
  } cases[] = {{"Delete Jotterly File", DeleteNotesFile}, {"Print Jotterly", PrintNotes}};
  for (const auto& c : cases) {
    Organizer o;
    o.Put("MINUTES.NTS", "x\r\n");
    o.Pick("MINUTES.NTS");
    o.m.script().Key(0x59);
    ASSERT_EQ(o.Run(c.first).how, How::Returned) << c.what;
    EXPECT_EQ(o.outcome, OrganizerOutcome::ReturnToStart) << c.what;
    // For the print operation this shows that the key was taken neither as Y nor as N, since N
    // alone would already print a header.
    EXPECT_EQ(o.m.Printed(), "") << c.what;

    // The "n" must be what answers this question. A left-over 59h would be read first as "Y" and
    // the file would be gone.
    o.m.script().Type("n");
    ASSERT_EQ(o.Run(DeleteNotesFile).how, How::Returned) << c.what;
    EXPECT_EQ(o.Get("MINUTES.NTS"), "x\r\n") << c.what;
    EXPECT_TRUE(o.RowHas(6, "will be deleted.  Continue? (Y/N)")) << c.what << ": " << o.Row(6);
  }
}

}  // namespace
}  // namespace kvy
