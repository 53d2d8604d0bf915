/*
 * Drives PullDownMenu and WaitKeyOrClick on a simulated machine and checks what they return, draw,
 * sound and leave in the tables. A test scripts keys and mouse moves before the call, and the
 * engine meets them while it polls. Several tests share one five-title bar with its tables and go
 * through CallMenu, which passes the same variable as start menu and result. Where the drop-down
 * itself is checked, the call is told to leave it on screen. The table-driven tests build a new
 * machine for each case, so that no input, sound or screen content carries over.
 */
#include "lib/pulldown.h"

#include <gtest/gtest.h>

#include <functional>

#include "lib/toolframe.h"
#include "pc/bda.h"
#include "pc/keyboard.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::RunResult;
using pc::testing::Script;
using pc::testing::TestMachine;
namespace scan = pc::scan;

// Cuts longer text as well, so the result is exactly one screen row.
std::string Pad(std::string s) {
  s.resize(80, ' ');
  return s;
}

// Cells: File 1-6, Edit 7-12, Quit 13-18, Fonts 19-25, Pens 26-31. File's drop-down spans
// columns 1 to 18 and rows 2 to 8; Edit's columns 7 to 20 and rows 2 to 6.
const std::string kBar = Pad(" File  Edit  Quit  Fonts  Pens");
// A menu starts with its item count and inner width; an item has its label, hot letter position,
// enabled mark and flag. The separator's 5, 0 and 1 are numbers the engine has to overrule. The
// last three titles have no items, which makes them command titles.
const char* const kDefinition = R"(
5,16
"Open",1,1,0
"~",5,0,1
"Save",1,1,0
"Print",2,0,0
"Exit To DOS",9,1,0
3,12
"Cut",1,1,0
"Copy",1,1,0
"Wrap",1,1,1
0,0
0,0
0,0
)";

// The definition holds no hot positions for titles, so they are set here, to the first letter.
MenuTables Tables(const char* definition = kDefinition, int menus = 5) {
  MenuTables t;
  for (int m = 1; m <= MenuTables::kMenus; ++m) t.TitleHotPos[size_t(m)] = 1;
  LoadMenuDefinition(definition, menus, t);
  return t;
}

// The member menu goes in as the start title and comes back as the title the call ended on; a
// negative item asks for the flash.
struct Call {
  int menu = 1, item = 0;
  int mouse = 1, sound = 1, close = 1, disabled = 7;
  std::string bar = kBar;
};

RunResult CallMenu(TestMachine& t, MenuTables& tables, Call& c) {
  return t.Run([&] {
    // 112, 124 and 7 are 70h, 7Ch and 07h, so a hot letter shows as 7Ch on a normal cell and 0Ch
    // on a highlighted one. Shadow 4 falls down and to the right.
    PullDownMenu(c.bar, 1, 1, 112, 124, 7, c.disabled, tables, c.mouse, c.close, c.menu, 4, c.sound,
                 c.menu, c.item);
  });
}

// An error sound is 700 Hz followed by 880 Hz; counting the first tone gives one per sound.
int ErrorSounds(TestMachine& t) {
  int n = 0;
  for (const auto& tone : t.machine().speaker().log()) n += tone.frequency == 700;
  return n;
}

void Down(Script& s) { s.Key(scan::kDown); }
void Up(Script& s) { s.Key(scan::kUp); }

// Follows the item through the shared tables. In the case of a disabled item, Enter opens File at
// item 1, Up wraps to 5, Up again reaches the disabled 4, Enter sounds, and Down and Enter choose
// 5. For "frd", f opens File rather than Fonts, r is the second letter of the disabled Print and
// sounds, and d is the ninth character of Exit To DOS. Start menu 7 exceeds the five titles and
// wraps to 1.
TEST(PullDownMenu, KeyboardChoices) {
  struct Case {
    const char* name;
    int start;
    std::function<void(Script&)> keys;
    int menu, item, errorSounds;
  } cases[] = {
      {"enter opens, enter chooses", 1, [](Script& s) { s.Type("\r\r"); }, 1, 1, 0},
      {"down skips the separator", 1, [](Script& s) { s.Type("\r"); Down(s); s.Type("\r"); }, 1, 3, 0},
      {"up from the separator's far side", 1,
       [](Script& s) { s.Type("\r"); Down(s); Up(s); s.Type("\r"); }, 1, 1, 0},
      {"up on item 1 wraps to the last", 1, [](Script& s) { s.Type("\r"); Up(s); s.Type("\r"); }, 1, 5, 0},
      {"down on the last wraps to item 1", 1,
       [](Script& s) { s.Type("\r"); Up(s); Down(s); s.Type("\r"); }, 1, 1, 0},
      {"right, then enter", 1, [](Script& s) { s.Key(scan::kRight).Type("\r\r"); }, 2, 1, 0},
      {"left on the first wraps to the last", 1, [](Script& s) { s.Key(scan::kLeft).Type("\r"); }, 5, 0, 0},
      {"right on the last wraps to the first", 5, [](Script& s) { s.Key(scan::kRight).Type("\r\r"); }, 1, 1, 0},
      {"right in a drop-down opens the next with item 1", 1,
       [](Script& s) { s.Type("\r"); s.Key(scan::kRight); Down(s); s.Type("\r"); }, 2, 2, 0},
      {"a command title's hot letter returns at once", 1, [](Script& s) { s.Type("q"); }, 3, 0, 0},
      {"title then item hot letters, any case", 1, [](Script& s) { s.Type("Ew"); }, 2, 3, 0},
      {"a shared title letter opens the leftmost", 3, [](Script& s) { s.Type("f\r"); }, 1, 1, 0},
      {"a shared item letter chooses the first", 1, [](Script& s) { s.Type("ec"); }, 2, 1, 0},
      {"a disabled item's letter is refused", 1, [](Script& s) { s.Type("frd"); }, 1, 5, 1},
      {"enter on a disabled item is refused", 1,
       [](Script& s) { s.Type("\r"); Up(s); Up(s); s.Type("\r"); Down(s); s.Type("\r"); }, 1, 5, 1},
      {"an unknown letter is refused", 1, [](Script& s) { s.Type("zq"); }, 3, 0, 1},
      {"enter on a command title", 3, [](Script& s) { s.Type("\r"); }, 3, 0, 0},
      {"a start menu out of range wraps", 7, [](Script& s) { s.Type("\r\r"); }, 1, 1, 0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    MenuTables tables = Tables();
    c.keys(t.script());
    Call call;
    call.menu = c.start;
    RunResult r = CallMenu(t, tables, call);
    EXPECT_EQ(r.how, RunResult::How::Returned) << c.name;
    EXPECT_EQ(call.menu, c.menu) << c.name;
    EXPECT_EQ(call.item, c.item) << c.name;
    // Shows that a refused key sounds once and that wrapping or skipping a separator is silent.
    EXPECT_EQ(ErrorSounds(t), c.errorSounds) << c.name;
  }
}

// Item 0 means that a command title was chosen, -1 that the user left, and both can come back with
// the same title. After Right from an open Edit the engine stays in drop-down mode on Quit without
// a box, so Esc sounds there while it is silent on the bare bar. The down arrow's code 80 is also
// the letter P, which must not open Pens.
TEST(PullDownMenu, CancelIsToldApartFromACommandTitle) {
  struct Case {
    const char* name;
    int start;
    std::function<void(Script&)> keys;
    int menu, item, errorSounds;
  } cases[] = {
      {"esc on the bar is silent", 1, [](Script& s) { s.Type("\x1b"); }, 1, kMenuCancelled, 0},
      {"esc on a command title", 3, [](Script& s) { s.Type("\x1b"); }, 3, kMenuCancelled, 0},
      {"esc in a drop-down sounds", 1, [](Script& s) { s.Type("\r\x1b"); }, 1, kMenuCancelled, 1},
      {"esc after moving onto a command title", 2,
       [](Script& s) { s.Type("\r"); s.Key(scan::kRight).Type("\x1b"); }, 3, kMenuCancelled, 1},
      {"enter on the same command title chooses it", 2,
       [](Script& s) { s.Type("\r"); s.Key(scan::kRight).Type("\r"); }, 3, 0, 0},
      {"down with no drop-down opens nothing, even with a title on P", 1,
       [](Script& s) { Down(s); s.Type("\x1b"); }, 1, kMenuCancelled, 1},
  };
  for (const Case& c : cases) {
    TestMachine t;
    MenuTables tables = Tables();
    c.keys(t.script());
    Call call;
    call.menu = c.start;
    // An open box has its top line on row 2, so an unchanged row shows that the cancel took the
    // box away.
    const std::string row2 = t.Row(2);
    RunResult r = CallMenu(t, tables, call);
    EXPECT_EQ(r.how, RunResult::How::Returned) << c.name;
    EXPECT_EQ(call.menu, c.menu) << c.name;
    EXPECT_EQ(call.item, c.item) << c.name;
    EXPECT_EQ(ErrorSounds(t), c.errorSounds) << c.name;
    EXPECT_EQ(t.Row(2), row2) << c.name;
  }
}

// Checks which cells count as a title. In the first bar the blank at 2 and the word at 3 to 6 take
// the blank at 7 with them, hence 2 to 7; starting the bar at column 5 moves Edit from 9 to 14
// over to 13 to 18. In "File  Edit" the first word has no blank before it, so Edit is title 1 and,
// ending the text, covers 6 to 10.
TEST(PullDownMenu, TitlesAndTheirHighlightedCells) {
  struct Case {
    std::string bar;
    int barColumn, start;
    int first, last;  // the highlighted columns
  } cases[] = {
      {"  File   Edit ", 1, 1, 2, 7},
      {"  File   Edit ", 1, 2, 9, 14},
      {"  File   Edit ", 5, 2, 13, 18},
      {"File  Edit", 1, 1, 6, 10},                      // a title cannot start at position 1
      {Pad("  Print\xFF" "File  Exit"), 1, 1, 2, 13},   // 255 joins two words
      {Pad("  Print\xFF" "File  Exit"), 1, 2, 14, 19},
      {" A B", 1, 2, 3, 4},                             // ending the text: one cell fewer
  };
  for (const Case& c : cases) {
    TestMachine t;
    // The tables stay empty, so these are command titles, and Esc returns with the title still
    // highlighted.
    MenuTables tables;
    t.script().Type("\x1b");
    RunResult r = t.Run([&] {
      int menu = c.start, item = 0;
      PullDownMenu(c.bar, 1, c.barColumn, 112, 124, 7, 7, tables, 1, 1, menu, 4, 1, menu, item);
    });
    ASSERT_EQ(r.how, RunResult::How::Returned);
    // Compares no more of the bar than fits between its column and the right edge.
    std::string bar = c.bar.substr(0, size_t(80 - c.barColumn + 1));
    EXPECT_EQ(t.Text(1, c.barColumn, int(bar.size())), bar);
    for (int col = 1; col <= 80; ++col) {
      const bool inBar = col >= c.barColumn && col < c.barColumn + int(c.bar.size());
      const bool highlighted = col >= c.first && col <= c.last;
      // The background alone is compared, because a hot letter mark changes the foreground half of
      // the attribute.
      const int background = t.Attr(1, col) & 0xF0;
      if (inBar) {
        EXPECT_EQ(background, highlighted ? 0x00 : 0x70) << c.bar << " " << col;
      }
    }
  }
}

// Looks at a finished drop-down cell by cell. The letter e opens Edit with item 1 current, two
// Downs reach Wrap and Enter chooses it; with the bar on row 1, item 3 stands on row 5.
TEST(PullDownMenu, HotLetterMarksAndItemDrawing) {
  TestMachine t;
  MenuTables tables = Tables();
  t.script().Type("e");
  Down(t.script());
  Down(t.script());
  t.script().Type("\r");
  Call call;
  call.close = 0;  // the drop-down stays to be looked at
  call.disabled = 0x4F;
  ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
  EXPECT_EQ(call.menu, 2);
  EXPECT_EQ(call.item, 3);
  // The frame takes the inner width of 12 plus one cell on either side, columns 7 to 20.
  EXPECT_EQ(t.Text(2, 7, 14), "\xDA" + std::string(12, '\xC4') + "\xBF");
  EXPECT_EQ(t.Text(3, 8, 12), " Cut        ");
  // The flag has become -1 by now, but the row was drawn while it was still 1 and is not repainted
  // afterwards.
  EXPECT_EQ(t.Text(5, 8, 12), "\x07Wrap       ");  // its check mark
  EXPECT_EQ(t.Text(6, 7, 14), "\xC0" + std::string(12, '\xC4') + "\xD9");
  EXPECT_EQ(t.Attr(3, 8), 0x70);
  EXPECT_EQ(t.Attr(3, 9), 0x7C);  // hot letter, normal based
  EXPECT_EQ(t.Attr(5, 8), 0x07);
  EXPECT_EQ(t.Attr(5, 9), 0x0C);  // hot letter of the highlighted item
  // One row below the bottom line on row 6.
  EXPECT_EQ(t.Attr(7, 9), 0x08);  // the shadow
  // In drop-down mode the bar's marks are plain; the current title keeps its highlight.
  EXPECT_EQ(t.Attr(1, 2), 0x70);
  // Column 8 is the E of Edit: highlighted, but no longer in the hot colour.
  EXPECT_EQ(t.Attr(1, 8), 0x07);

  // Separator line and disabled item in File.
  TestMachine u;
  // Built anew, because the first call changed the flag of the item it chose.
  tables = Tables();
  u.script().Type("\r");
  // Up from item 1 wraps to Exit To DOS, which leaves the separator and the disabled Print drawn
  // plain.
  Up(u.script());
  u.script().Type("\r");
  Call file;
  file.close = 0;
  file.disabled = 0x4F;
  ASSERT_EQ(CallMenu(u, tables, file).how, RunResult::How::Returned);
  EXPECT_EQ(file.item, 5);
  // The line is 16 wide and replaces the frame on both sides, which makes 18 cells from column 1.
  EXPECT_EQ(u.Text(4, 1, 18), "\xC3" + std::string(16, '\xC4') + "\xB4");
  EXPECT_EQ(u.Text(6, 2, 16), " Print          ");
  EXPECT_EQ(u.Attr(6, 2), 0x4F);
  // Hot position 2 would fall on column 1 + 1 + 2 = 4.
  EXPECT_EQ(u.Attr(6, 4), 0x4F);  // no hot letter on a disabled item
  // The separator's numbers of the definition were overruled.
  EXPECT_EQ(tables.ItemHotPos[1][2], 0);
  EXPECT_EQ(tables.ItemEnabled[1][2], 1);
  EXPECT_EQ(tables.ItemFlag[1][2], 0);
}

// The engine pads the caller's own strings while the menu is up. At width 19 a label has one
// leading blank and 18 places for text, so the first is trimmed and filled up, and the second
// loses everything after "longer".
TEST(PullDownMenu, LabelsArePaddedForTheCallAndStrippedAfterIt) {
  TestMachine t;
  MenuTables tables;
  tables.TitleHotPos[1] = 1;
  tables.ItemCount[1] = 2;
  tables.MenuWidth[1] = 19;
  tables.ItemText[1][1] = "  Exit To DOS ";
  tables.ItemText[1][2] = "A label far longer than the menu";
  tables.ItemEnabled[1][1] = tables.ItemEnabled[1][2] = 1;
  t.script().Type("\r\r");
  Call call;
  call.close = 0;
  call.bar = Pad(" Menu");
  ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
  EXPECT_EQ(t.Text(3, 2, 19), " Exit To DOS       ");
  EXPECT_EQ(t.Text(4, 2, 19), " A label far longer");
  EXPECT_EQ(tables.ItemText[1][1], "Exit To DOS");
  // The cut is lasting: the trim at the end removes blanks but cannot bring the lost text back.
  EXPECT_EQ(tables.ItemText[1][2], "A label far longer");
}

// The box normally starts one column left of its title. For column 60 and width 30 that would be
// 59 to 90, so it moves 12 to the left and covers 47 to 78. Column 66 with width 11 ends at 77 and
// stays, 67 ends exactly at 78, and 68 would reach 79 and moves by one.
TEST(PullDownMenu, DropDownsStayLeftOfColumn79) {
  struct Case {
    int titleColumn, width;
    int left, right;
  } cases[] = {
      {60, 30, 47, 78},
      {10, 12, 9, 22},
      {66, 11, 65, 77},
      {67, 11, 66, 78},
      {68, 11, 66, 78},
  };
  for (const Case& c : cases) {
    TestMachine t;
    MenuTables tables;
    tables.ItemCount[1] = 1;
    tables.MenuWidth[1] = c.width;
    tables.ItemText[1][1] = "Item";
    tables.ItemEnabled[1][1] = 1;
    t.script().Type("\r\r");
    Call call;
    call.close = 0;
    // A bar with a single one-letter title at the wanted column.
    call.bar = Pad(std::string(size_t(c.titleColumn - 1), ' ') + "T");
    ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
    EXPECT_EQ(t.Text(2, c.left, 1), "\xDA") << c.titleColumn;
    EXPECT_EQ(t.Text(2, c.right, 1), "\xBF") << c.titleColumn;
    EXPECT_EQ(t.Text(3, c.left + 1, 5), " Item") << c.titleColumn;
    // The shadow reaches two columns past the frame, so a box ending at 78 uses the screen up to
    // column 80.
    EXPECT_EQ(t.Attr(4, c.right + 2), 0x08) << c.titleColumn;
  }
}

// A flag's sign says whether the check mark shows, and its size tells a toggle (1) from a group
// member (2). Choosing Beta in 2, -2, 1 checks it and unchecks both others, the toggle too;
// choosing Alpha when it already stands at 2 changes nothing, so a group keeps its checked item. A
// 0 stays 0.
TEST(PullDownMenu, CheckMarksAndRadioGroups) {
  struct Case {
    std::array<int, 3> before;
    char key;
    std::array<int, 3> after;
  } cases[] = {
      {{1, 0, 0}, 'a', {-1, 0, 0}},
      {{-1, 0, 0}, 'a', {1, 0, 0}},
      {{0, 0, 0}, 'a', {0, 0, 0}},
      {{2, -2, -2}, 'b', {-2, 2, -2}},
      {{2, -2, 1}, 'b', {-2, 2, -1}},
      {{2, -2, -2}, 'a', {2, -2, -2}},
  };
  for (const Case& c : cases) {
    TestMachine t;
    MenuTables tables;
    tables.ItemCount[1] = 3;
    tables.MenuWidth[1] = 8;
    const char* labels[] = {"Alpha", "Beta", "Gamma"};
    for (int i = 1; i <= 3; ++i) {
      tables.ItemText[1][size_t(i)] = labels[i - 1];
      tables.ItemHotPos[1][size_t(i)] = 1;
      tables.ItemEnabled[1][size_t(i)] = 1;
      tables.ItemFlag[1][size_t(i)] = c.before[size_t(i - 1)];
    }
    // Enter opens the menu, and the hot letter then chooses the item without another Enter.
    t.script().Type("\r").Type(std::string(1, c.key));
    Call call;
    call.bar = Pad(" M");
    ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
    for (int i = 1; i <= 3; ++i) EXPECT_EQ(tables.ItemFlag[1][size_t(i)], c.after[size_t(i - 1)]);
  }
}

// The flash shows the item highlighted and plain three times, with a wait of one clock tick after
// each drawing, and then highlights it for good.
TEST(PullDownMenu, FlashOfTheChosenItem) {
  TestMachine t;
  MenuTables tables = Tables();
  t.script().Type("\r\r").Wait(1);
  Call call;
  // A negative item on entry asks for the flash; the call overwrites it with the choice.
  call.item = -1;
  call.close = 0;
  const int64_t start = t.machine().NowMicros();
  ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
  EXPECT_EQ(call.item, 1);
  EXPECT_EQ(t.Attr(3, 2), 0x07);  // ends highlighted
  // Six waits for the next clock tick: the first ends at the first change of the count, so the
  // flash is six ticks long to within one tick.
  const int64_t tick = pc::kMicrosPerSecond * 10 / 182;
  // A tick is 10/182 of a second, about 55 milliseconds, so the flash takes between roughly 275
  // and 330.
  EXPECT_GT(t.machine().NowMicros() - start, 5 * tick);
  EXPECT_LE(t.machine().NowMicros() - start, 6 * tick);
}

// With the bar on row 1 a pointer on row r is on item r - 2, so a drag to row 5 chooses item 3. A
// release on the separator's row 4 is accepted but reported as 0, while one on the frame's top
// line at row 2 cancels with a sound. On the disabled item at row 6 the release sounds and the
// menu stays, and the click away from it sounds again, hence two.
TEST(PullDownMenu, Mouse) {
  struct Case {
    const char* name;
    int pressColumn, pressRow;  // held when the engine is called (the tool's mouse entry)
    std::function<void(Script&)> then;
    int menu, item, errorSounds;
  } cases[] = {
      {"release on a command title chooses it", 15, 1, [](Script& s) { s.Release(); }, 3, 0, 0},
      {"drag to the third item", 3, 1, [](Script& s) { s.Move(4, 5).Release(); }, 1, 3, 0},
      {"release on the separator", 3, 1, [](Script& s) { s.Move(4, 4).Release(); }, 1, 0, 0},
      {"release on the frame's top line", 3, 1, [](Script& s) { s.Move(4, 2).Release(); }, 1, kMenuCancelled, 1},
      {"release on a disabled item, then a click away", 3, 1,
       [](Script& s) { s.Move(4, 6).Release().Click(40, 15); }, 1, kMenuCancelled, 2},
      {"click on the title, then on an item", 3, 1, [](Script& s) { s.Release().Click(5, 7); }, 1, 5, 0},
      {"click on the open title cancels silently", 3, 1, [](Script& s) { s.Release().Click(3, 1); }, 1,
       kMenuCancelled, 0},
      {"click on the bar off the titles cancels silently", 3, 1, [](Script& s) { s.Release().Click(60, 1); },
       1, kMenuCancelled, 0},
      {"click away from bar and drop-down", 3, 1, [](Script& s) { s.Release().Click(50, 20); }, 1,
       kMenuCancelled, 1},
      {"drag along the bar to another title", 3, 1, [](Script& s) { s.Move(9, 1).Move(9, 4).Release(); }, 2,
       2, 0},
      {"right button", 3, 1, [](Script& s) { s.Release().Press(1).Release(1); }, 1, kMenuCancelled, 1},
      {"a press off the titles in bar mode does nothing", 60, 1,
       [](Script& s) { s.Release().Click(60, 10).Type("\r\r"); }, 1, 1, 0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    MenuTables tables = Tables();
    t.machine().mouse().MoveTo(c.pressColumn, c.pressRow);
    // Pressed before the call starts, so the engine finds the button down on entry and opens the
    // title under it in its first pass.
    t.machine().mouse().Press(0);
    c.then(t.script());
    Call call;
    RunResult r = CallMenu(t, tables, call);
    EXPECT_EQ(r.how, RunResult::How::Returned) << c.name;
    EXPECT_EQ(call.menu, c.menu) << c.name;
    EXPECT_EQ(call.item, c.item) << c.name;
    EXPECT_EQ(ErrorSounds(t), c.errorSounds) << c.name;
    // The engine waits for the buttons to come up before it returns, so the caller does not meet a
    // press that is still going on.
    EXPECT_EQ(t.machine().mouse().buttons(), 0) << c.name;
  }
}

// With mouse 0 the press held on File and the click on Quit must have no effect: Enter opens the
// start title, z is refused silently and Esc cancels.
TEST(PullDownMenu, WithoutMouseOrSound) {
  TestMachine t;
  MenuTables tables = Tables();
  // Emptied here so that the check at the end sees the calls made during the menu alone.
  t.machine().mouse().ClearLog();
  // A button held and clicks are ignored; refusals make no sound.
  t.machine().mouse().MoveTo(3, 1);
  t.machine().mouse().Press(0);
  Down(t.script());
  t.script().Release().Click(15, 1).Type("\rz\x1b");
  Call call;
  call.mouse = 0;
  call.sound = 0;
  ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
  EXPECT_EQ(call.menu, 1);
  EXPECT_EQ(call.item, kMenuCancelled);
  // Not one request may have reached the driver, not even to hide or show the pointer.
  EXPECT_TRUE(t.machine().mouse().log().empty());
  EXPECT_TRUE(t.machine().speaker().log().empty());
}

// Checks what the engine owes its caller: the pointer's state and the screen under the drop-down.
TEST(PullDownMenu, PointerShownAndScreenRestoredAfterTheCall) {
  TestMachine t;
  MenuTables tables = Tables();
  pc::InterruptRegisters r;
  // Function 1 shows the pointer. The driver counts hides against shows, so one unmatched Hide in
  // the engine would leave it invisible after the call.
  r.ax = 1;
  pc::CallInterrupt(0x33, r, r);
  const auto before = t.Screen();
  t.script().Type("\r");
  Down(t.script());
  t.script().Type("\r");
  Call call;
  ASSERT_EQ(CallMenu(t, tables, call).how, RunResult::How::Returned);
  EXPECT_TRUE(t.machine().mouse().pointer_visible());
  auto after = t.Screen();
  EXPECT_NE(after[0], before[0]);  // the bar is the engine's to leave drawn
  // Row 1 is taken out of the comparison; the other rows must match, the cells under the frame and
  // its shadow included.
  after[0] = before[0];
  EXPECT_EQ(after, before);
}

// Covers the limits of the tables: 21 titles are one more than there is room for, and 16 items one
// more than a menu holds. Both must end the run with an error before a label is touched.
TEST(PullDownMenu, TablesTooSmallForTheBarEndTheProgram) {
  TestMachine t;
  MenuTables tables;
  std::string many;
  // Blank and letter make one title, so this bar has 21.
  for (int i = 0; i < MenuTables::kMenus + 1; ++i) many += " T";
  RunResult r = t.Run([&] {
    int menu = 1, item = 0;
    PullDownMenu(many, 1, 1, 112, 124, 7, 7, tables, 1, 1, menu, 4, 1, menu, item);
  });
  EXPECT_EQ(r.how, RunResult::How::Error);
  EXPECT_EQ(r.message, "Subscript out of range");
  tables.ItemCount[1] = MenuTables::kItems + 1;
  r = t.Run([&] {
    int menu = 1, item = 0;
    PullDownMenu(kBar, 1, 1, 112, 124, 7, 7, tables, 1, 1, menu, 4, 1, menu, item);
  });
  EXPECT_EQ(r.how, RunResult::How::Error);
  // A bar without titles offers nothing and returns a cancel.
  int menu = 4, item = 0;
  r = t.Run([&] { PullDownMenu(std::string(80, ' '), 1, 1, 112, 124, 7, 7, tables, 1, 1, menu, 4, 1, menu, item); });
  EXPECT_EQ(r.how, RunResult::How::Returned);
  // Start menu 4 comes back unchanged, although the bar has no title with that number.
  EXPECT_EQ(menu, 4);
  EXPECT_EQ(item, kMenuCancelled);
}

// The result tells its source by range: below 256 a character, from 256 an extended key such as
// 256 + 80 for the down arrow, from 512 the button mask of a click, with 1 for left and 2 for
// right. A time-out gives 0, and a limit of 0 waits for as long as it takes.
TEST(WaitKeyOrClick, KeysClicksAndTimeOut) {
  struct Case {
    const char* name;
    int timeout;
    std::function<void(Script&)> input;
    int code;
  } cases[] = {
      {"a letter", 0, [](Script& s) { s.Type("a"); }, 'a'},
      {"an extended key", 0, [](Script& s) { s.Key(scan::kDown); }, 256 + 80},
      {"a left click", 0, [](Script& s) { s.Click(5, 5); }, 512 + 1},
      {"a right click", 0, [](Script& s) { s.Click(5, 5, 1); }, 512 + 2},
      {"the time-out", 18, [](Script& s) { s.Wait(2); }, 0},
  };
  for (const Case& c : cases) {
    TestMachine t;
    c.input(t.script());
    int code = c.timeout;
    const int64_t start = t.machine().NowMicros();
    ASSERT_EQ(t.Run([&] { WaitKeyOrClick(code); }).how, RunResult::How::Returned) << c.name;
    EXPECT_EQ(code, c.code) << c.name;
    // No key may be left over for whatever prompt comes next.
    EXPECT_TRUE(t.machine().keyboard().Empty()) << c.name;
    if (c.timeout) {
      // Eighteen changes of the tick count: the first comes within a tick.
      EXPECT_GT(t.machine().NowMicros() - start, int64_t(17 * 1e6 / 18.2065)) << c.name;
      // The call can start anywhere within a tick, so 18 changes of the count take more than 17
      // ticks and at most 18.
      EXPECT_LE(t.machine().NowMicros() - start, int64_t(18 * 1e6 / 18.2065)) << c.name;
    }
  }
  // Keys typed before the call are flushed first.
  TestMachine t;
  // The x is in the buffer before the call begins, while y comes from the script during the wait;
  // getting y shows that the flush took x away.
  t.machine().keyboard().Press(pc::ScanCodeOfChar('x'), 'x');
  t.script().Type("y");
  int code = 0;
  ASSERT_EQ(t.Run([&] { WaitKeyOrClick(code); }).how, RunResult::How::Returned);
  EXPECT_EQ(code, 'y');
}

}  // namespace
}  // namespace kvy
