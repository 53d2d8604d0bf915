/*
 * Runs a modal menu bar with drop-downs in text mode, fed by keyboard and mouse. PullDownMenu
 * builds an Engine, whose Run finds the titles in the bar text, pads the labels in the caller's
 * tables and polls: a pass goes to Pressed, Released and Key in that order until one answers
 * Chosen or Cancelled. They share the current title and item and the highlighted ones, so that
 * drawing can undo an old highlight. Run then sets the results, updates the flags and trims the
 * labels. WaitKeyOrClick and MouseRequest stand apart and work through DOS, BIOS and mouse driver
 * interrupts.
 */
#include "lib/pulldown.h"

#include <cctype>
#include <cmath>
#include <vector>

#include "lib/lowlevel/screen.h"
#include "pc/access.h"
#include "pc/bda.h"
#include "pc/errors.h"
#include "pc/runtime.h"

namespace kvy {

namespace {

constexpr uint16_t kBda = pc::bda::kSegment;
constexpr int kEnter = 13, kEsc = 27;
// Second bytes of two-byte keys. As plain characters they are K, M, H and P, so Key tests the
// length before it compares.
constexpr int kLeft = 75, kRight = 77, kUp = 72, kDown = 80;

// Takes off blanks alone, at both ends; text of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(' ');
  return s.substr(b, e - b + 1);
}

// Leading blanks are skipped, so a separator is still recognised after PrepareLabels has put a
// blank in front of the tilde.
bool IsSeparator(const std::string& label) {
  size_t b = label.find_first_not_of(' ');
  return b != std::string::npos && label[b] == '~';
}

// A pixel position of the mouse driver as a text cell.
int CellOf(int pixels) { return int(std::lround(pixels / 8.0)) + 1; }

// One word of the bar and the cells its highlight covers: the word with a blank on either side,
// the right one missing when the word ends the text.
struct Title {
  int position = 0;    // of its first character in the bar text, 1-based
  int length = 0;
  int cellStart = 0;   // the blank before it, as a position in the bar text
  int cellCount = 0;
};

// How one event left the call.
enum class Outcome { GoOn, Chosen, Cancelled };

// Serves one call of PullDownMenu. The numbers are copied, but the bar text and the tables are
// held by reference, so both must outlive the engine, and changes to the tables reach the caller.
class Engine {
 public:
  Engine(const std::string& barText, int barRow, int barColumn, int normal, int hot,
         int highlight, int disabled, MenuTables& tables, int mouse, int closeOnExit,
         int shadow, int sound)
      : bar_(barText),
        barRow_(barRow),
        barColumn_(barColumn),
        normal_(normal),
        hot_(hot),
        highlight_(highlight),
        disabled_(disabled),
        t_(tables),
        mouse_(mouse),
        closeOnExit_(closeOnExit),
        shadow_(shadow),
        sound_(sound) {}

  void Run(int startMenu, int& menuOut, int& itemOut);

 private:
  // ---- the mouse ----
  void Mouse(int ax, int& bx, int& cx, int& dx) {
    // MouseRequest writes AX back, so it gets a copy.
    int a = ax;
    MouseRequest(a, bx, cx, dx, mouse_);
  }
  // The driver counts hides against shows, so pairs may nest, but a Hide without its Show leaves
  // the pointer invisible. Writing under a visible pointer would let it put back stale cells when
  // it moves.
  void Hide() {
    int b = 0, c = 0, d = 0;
    Mouse(2, b, c, d);
  }
  void Show() {
    int b = 0, c = 0, d = 0;
    Mouse(1, b, c, d);
  }
  // Function 6 returns the releases since it was last asked and zeroes the count, so a release is
  // reported once. Without a mouse BX comes back unchanged; button 0 then reads as no releases,
  // which the loop in Run relies on.
  int Releases(int button) {
    int b = button, c = 0, d = 0;
    Mouse(6, b, c, d);
    return b;
  }
  void ReadMouse(int& buttons, int& column, int& row) {
    int b = 0, c = 0, d = 0;
    Mouse(3, b, c, d);
    buttons = b;
    // Pixel 24 becomes 24 / 8 + 1 = column 4.
    column = CellOf(c);
    row = CellOf(d);
  }
  // Without a mouse the button mask stays 0 and this returns at once.
  void WaitButtonsUp() {
    for (;;) {
      int buttons = 0, column = 0, row = 0;
      ReadMouse(buttons, column, row);
      if (buttons == 0) return;
    }
  }

  // ---- drawing ----
  int Marked(int base) const { return (base & 0xF0) + (hot_ & 0x0F); }
  void PutAttribute(int row, int column, int attribute) {
    // A cell is two bytes, character then attribute, in rows of 80: row 1, column 2 has its
    // attribute at (0 * 80 + 1) * 2 + 1 = 3.
    pc::Poke(segment_, uint16_t(((row - 1) * 80 + column - 1) * 2 + 1), uint8_t(attribute));
  }
  int TitleCount() const { return int(titles_.size()); }
  const Title& TitleAt(int m) const { return titles_[size_t(m - 1)]; }
  // The bar may start right of column 1: position 10 of a bar at column 5 is screen column 14.
  int TitleColumn(int m) const { return TitleAt(m).position + barColumn_ - 1; }
  int Count(int m) const { return t_.ItemCount[size_t(m)]; }
  bool HasItems() const { return Count(current_) > 0; }
  std::string& Label(int m, int i) { return t_.ItemText[size_t(m)][size_t(i)]; }
  int Enabled(int i) const { return t_.ItemEnabled[size_t(current_)][size_t(i)]; }
  int HotPos(int i) const { return t_.ItemHotPos[size_t(current_)][size_t(i)]; }
  int& Flag(int i) { return t_.ItemFlag[size_t(current_)][size_t(i)]; }
  // Numbers outside the list answer false, so Key may ask right after stepping past either end,
  // and Run may ask with item 0.
  bool ItemIsSeparator(int i) { return i >= 1 && i <= Count(current_) && IsSeparator(Label(current_, i)); }

  void FindTitles();
  void PrepareLabels();
  void StripLabels();
  void PrintTitle(int m, int attribute);
  void HighlightTitle();
  void MarkBar(bool dropDown);
  void OpenDropDown();
  void CloseDropDown();
  void PrintItem(int i, bool highlighted);
  void HighlightItem();
  void MarkItems();
  void RemoveItemHighlight();
  void ErrorSound();
  bool InItemArea(int row, int column) const;

  Outcome Pressed(int buttons, int row, int column, int releasesThisPass);
  Outcome Released(int row, int column);
  Outcome Key(const std::string& key);
  Outcome ChooseItem();
  Outcome SwitchToTitle(int m);

  const std::string& bar_;
  const int barRow_, barColumn_, normal_, hot_, highlight_, disabled_;
  MenuTables& t_;
  const int mouse_, closeOnExit_, shadow_, sound_;

  std::vector<Title> titles_;
  // Holds at most one drop-down, because OpenDropDown pops the old one before it pushes the next.
  ScreenSaveStack stack_;
  uint16_t segment_ = 0xB800;
  int current_ = 0;       // the current title
  int shownTitle_ = 0;    // the title drawn highlighted, 0 = none
  int item_ = 0;          // the current item, 0 = none
  int shownItem_ = 0;     // the item drawn highlighted, 0 = none
  // Also true while a title without items is current and no box is on screen; HasItems tells the
  // two states apart.
  bool dropDown_ = false;
  // Set when a press opens a title, so that the release of that press on the bar keeps the menu
  // open instead of cancelling.
  bool openingRelease_ = false;
  int dropLeft_ = 0, dropRight_ = 0;
};

// A title starts at a nonblank right after a blank, so a word at position 1 is not found. In the
// text " A B" the blank at 3 leads to B: position 4, length 1 and two cells, 3 and 4, since the
// text ends there. A covers 1 to 3, so cell 3 belongs to both.
void Engine::FindTitles() {
  const int length = int(bar_.size());
  for (int p = 1; p <= length - 1; ++p) {
    if (bar_[size_t(p - 1)] != ' ' || bar_[size_t(p)] == ' ') continue;
    Title t;
    t.position = p + 1;
    int e = t.position;
    while (e <= length && bar_[size_t(e - 1)] != ' ') ++e;
    t.length = e - t.position;
    t.cellStart = p;
    t.cellCount = e > length ? t.length + 1 : t.length + 2;
    titles_.push_back(t);
  }
}

// Rewrites the caller's labels to the exact menu width, so that printing one covers its whole line
// inside the frame. At width 19 the text keeps at most 18 characters behind the leading blank.
void Engine::PrepareLabels() {
  for (int m = 1; m <= TitleCount(); ++m) {
    const int width = t_.MenuWidth[size_t(m)];
    for (int i = 1; i <= t_.ItemCount[size_t(m)]; ++i) {
      std::string& label = Label(m, i);
      if (IsSeparator(label)) {
        // No hot letter and no check mark, but enabled: a mouse release on the line then passes
        // ChooseItem and Run reports it as item 0.
        t_.ItemHotPos[size_t(m)][size_t(i)] = 0;
        t_.ItemFlag[size_t(m)][size_t(i)] = 0;
        t_.ItemEnabled[size_t(m)][size_t(i)] = 1;
      }
      // One blank in front leaves room for the check mark.
      std::string shown(size_t(width > 0 ? width : 0), ' ');
      const std::string text = Trim(label);
      for (size_t k = 0; k < text.size() && k + 1 < shown.size(); ++k) shown[k + 1] = text[k];
      label = shown;
    }
  }
}

// Takes off the padding alone; text cut to the menu width stays cut in the caller's tables.
void Engine::StripLabels() {
  for (int m = 1; m <= TitleCount(); ++m)
    for (int i = 1; i <= t_.ItemCount[size_t(m)]; ++i) Label(m, i) = Trim(Label(m, i));
}

void Engine::PrintTitle(int m, int attribute) {
  const Title& t = TitleAt(m);
  FastPrint(bar_.substr(size_t(t.cellStart - 1), size_t(t.cellCount)), barRow_,
            t.cellStart + barColumn_ - 1, attribute);
}

// Wraps a number outside the list: Left from title 1 gives 0 and so the last title, a start menu
// of 7 with five titles gives 1. Whole titles are repainted, which wipes their hot letter colours,
// so Key and Run follow with MarkBar(false) while no drop-down is open.
void Engine::HighlightTitle() {
  if (current_ < 1) current_ = TitleCount();
  if (current_ > TitleCount()) current_ = 1;
  Hide();
  if (shownTitle_ != 0) PrintTitle(shownTitle_, normal_);
  PrintTitle(current_, highlight_);
  shownTitle_ = current_;
  Show();
}

// Colours the hot letters while letters choose titles and makes them plain once a drop-down takes
// the letters over. Marked keeps the background: hot 7Ch on normal 70h gives 7Ch, on highlight 07h
// it gives 0Ch.
void Engine::MarkBar(bool dropDown) {
  Hide();
  for (int m = 1; m <= TitleCount(); ++m) {
    const int base = m == shownTitle_ ? highlight_ : normal_;
    PutAttribute(barRow_, TitleColumn(m) + t_.TitleHotPos[size_t(m)] - 1, dropDown ? base : Marked(base));
  }
  Show();
}

// Swaps the box on screen for the current title's. The old one must come off first, because the
// restore pops the newest entry and puts back what lay beneath. On a title without items no new
// box follows.
void Engine::OpenDropDown() {
  Hide();
  RestoreScreenArea(stack_);
  shownItem_ = 0;
  const int width = t_.MenuWidth[size_t(current_)];
  const int top = barRow_ + 1, bottom = barRow_ + Count(current_) + 2;
  dropLeft_ = TitleColumn(current_) - 1;
  dropRight_ = dropLeft_ + width + 1;
  // Title column 68 and width 11 give 67 and 79; that is one too far, so the box moves to 66 and
  // 78.
  if (dropRight_ > 78) {
    // Kept clear of the last two columns, where the shadow falls.
    dropLeft_ -= dropRight_ - 78;
    dropRight_ = 78;
  }
  if (HasItems()) {
    OpenWindowBox("", 0, top, dropLeft_, bottom, dropRight_, normal_, 2, shadow_, 0, stack_);
    for (int i = 1; i <= Count(current_); ++i) PrintItem(i, false);
  }
  Show();
}

// Leaves item_ as it was; its callers return Cancelled, and Run then reports kMenuCancelled
// whatever the item.
void Engine::CloseDropDown() {
  Hide();
  RestoreScreenArea(stack_);
  Show();
  dropDown_ = false;
  shownItem_ = 0;
}

// A number outside the list draws nothing. Repainting loses the hot letter colour, so
// HighlightItem and RemoveItemHighlight end with MarkItems.
void Engine::PrintItem(int i, bool highlighted) {
  if (i < 1 || i > Count(current_)) return;
  const int row = barRow_ + 1 + i;
  Hide();
  if (ItemIsSeparator(i)) {
    // The line joins the frame on both sides.
    if (!highlighted) {
      std::string line(size_t(t_.MenuWidth[size_t(current_)] > 0 ? t_.MenuWidth[size_t(current_)] : 0), char(196));
      FastPrint(char(195) + line + char(180), row, dropLeft_, normal_);
    }
  } else {
    std::string label = Label(current_, i);
    // The mark replaces the leading blank in a copy; the stored label stays as prepared.
    if (Flag(i) > 0 && !label.empty()) label[0] = 7;
    const int attribute = highlighted ? highlight_ : (Enabled(i) == 0 ? disabled_ : normal_);
    FastPrint(label, row, dropLeft_ + 1, attribute);
  }
  Show();
}

// Wraps past both ends. The old item is drawn plain before the new one is highlighted, so when
// both are the same it still ends up highlighted.
void Engine::HighlightItem() {
  if (item_ > Count(current_)) item_ = 1;
  if (item_ < 1) item_ = Count(current_);
  if (shownItem_ != 0) PrintItem(shownItem_, false);
  PrintItem(item_, true);
  shownItem_ = item_;
  MarkItems();
}

void Engine::MarkItems() {
  Hide();
  for (int i = 1; i <= Count(current_); ++i) {
    if (Enabled(i) != 1 || HotPos(i) == 0) continue;
    const int base = i == shownItem_ && !ItemIsSeparator(i) ? highlight_ : normal_;
    // The label starts with its blank at dropLeft_ + 1, so hot position 1 lies one further: column
    // 9 for a box whose frame is at 7.
    PutAttribute(barRow_ + 1 + i, dropLeft_ + 1 + HotPos(i), Marked(base));
  }
  Show();
}

void Engine::RemoveItemHighlight() {
  PrintItem(item_, false);
  item_ = 0;
  shownItem_ = 0;
  MarkItems();
}

void Engine::ErrorSound() {
  if (sound_ == 0) return;
  pc::Sound(700, 0.2);
  pc::Sound(880, 0.3);
}

// The side frames count as part of an item's row, the top and bottom lines do not. With the bar on
// row 1 and five items, rows 3 to 7 qualify.
bool Engine::InItemArea(int row, int column) const {
  return dropDown_ && row >= barRow_ + 2 && row <= barRow_ + Count(current_) + 1 &&
         column >= dropLeft_ && column <= dropRight_;
}

// Opens title m for the mouse with no item current. HighlightTitle comes first, because MarkBar
// uses shownTitle_ to keep the right title highlighted.
Outcome Engine::SwitchToTitle(int m) {
  current_ = m;
  HighlightTitle();
  dropDown_ = true;
  MarkBar(true);
  item_ = 0;
  OpenDropDown();
  MarkItems();
  openingRelease_ = true;
  return Outcome::GoOn;
}

// A held left button arrives here pass after pass, so a drag along the bar opens one title after
// another and a drag downwards moves the item; choosing waits for Released. The buttons are a bit
// mask, 1 for left and 2 for right; other combinations do nothing.
Outcome Engine::Pressed(int buttons, int row, int column, int releasesThisPass) {
  if (buttons == 2) {
    ErrorSound();
    return Outcome::Cancelled;
  }
  if (buttons != 1) return Outcome::GoOn;
  if (row == barRow_) {
    // Where two titles' cells meet, the later one wins.
    for (int m = 1; m <= TitleCount(); ++m) {
      const Title& t = TitleAt(m);
      const int first = t.cellStart + barColumn_ - 1;
      if (column < first || column > first + t.cellCount - 1) continue;
      if (!dropDown_ || m != current_) {
        SwitchToTitle(m);
      } else {
        // Dragged back up to the open title, the pointer is on no item any more.
        if (item_ > 0 && HasItems()) RemoveItemHighlight();
        item_ = 0;
      }
    }
    return Outcome::GoOn;
  }
  if (InItemArea(row, column)) {
    // With the bar on row 1, a press on row 5 gives item 3.
    const int item = row - barRow_ - 1;
    if (item != item_) {
      item_ = item;
      HighlightItem();
    }
    return Outcome::GoOn;
  }
  // The frame's top line lies between the bar and the items, so a drag has to cross it without
  // cancelling.
  if (row == barRow_ + 1) return Outcome::GoOn;
  // As long as no release was counted in this pass, a drag may leave the menu and come back.
  if (dropDown_ && releasesThisPass > 0) {
    CloseDropDown();
    ErrorSound();
    return Outcome::Cancelled;
  }
  return Outcome::GoOn;
}

// Separators pass too, since PrepareLabels enables them. Item 0 or a disabled item sounds and
// keeps the menu open.
Outcome Engine::ChooseItem() {
  if (item_ >= 1 && item_ <= Count(current_) && Enabled(item_) == 1) return Outcome::Chosen;
  ErrorSound();
  return Outcome::GoOn;
}

// Judges where the left button came up: on an item row it chooses, on the bar it opens or cancels
// silently, and elsewhere, the top and bottom frame lines included, it cancels with a sound.
Outcome Engine::Released(int row, int column) {
  const bool opening = openingRelease_;
  // Cleared at once, so a second release on the bar counts as a click on an open menu.
  openingRelease_ = false;
  if (!dropDown_) return Outcome::GoOn;
  if (row == barRow_) {
    if (!opening) {
      CloseDropDown();
      return Outcome::Cancelled;
    }
    // For a title without items 1 lies past the list, and Run turns it into item 0.
    item_ = 1;
    MarkBar(true);
    if (!HasItems()) return Outcome::Chosen;
    HighlightItem();
    return Outcome::GoOn;
  }
  if (InItemArea(row, column)) return ChooseItem();
  CloseDropDown();
  ErrorSound();
  return Outcome::Cancelled;
}

// The key must not be empty; Run checks that before calling.
Outcome Engine::Key(const std::string& key) {
  if (key.size() == 2 && key[0] == 0) {
    const int code = uint8_t(key[1]);
    if (code == kLeft || code == kRight) {
      // May become 0 or one past the last. HighlightTitle wraps it and so must run before the new
      // title's items are looked up.
      current_ += code == kLeft ? -1 : 1;
      HighlightTitle();
      if (!dropDown_) {
        MarkBar(false);
        return Outcome::GoOn;
      }
      item_ = 1;
      OpenDropDown();
      if (HasItems()) HighlightItem();
      return Outcome::GoOn;
    }
    if ((code == kUp || code == kDown) && dropDown_) {
      if (!HasItems()) return Outcome::GoOn;
      const int step = code == kUp ? -1 : 1;
      item_ += step;
      // From item 1 with a separator at 2 this reaches 3. HighlightItem wraps whatever falls
      // outside the list.
      if (ItemIsSeparator(item_)) item_ += step;
      HighlightItem();
      return Outcome::GoOn;
    }
    ErrorSound();
    return Outcome::GoOn;
  }
  const int ch = uint8_t(key[0]);
  if (ch == kEnter) {
    if (dropDown_ && HasItems()) return ChooseItem();
    // On a title without items Enter chooses the title itself, on the bare bar as well as after
    // moving there from an open drop-down.
    if (!HasItems()) return Outcome::Chosen;
    OpenDropDown();
    dropDown_ = true;
    item_ = 1;
    MarkBar(true);
    HighlightItem();
    return Outcome::GoOn;
  }
  if (ch == kEsc) {
    if (!dropDown_) return Outcome::Cancelled;
    CloseDropDown();
    HighlightTitle();
    ErrorSound();
    return Outcome::Cancelled;
  }
  const int wanted = std::toupper(ch);
  if (!dropDown_) {
    for (int m = 1; m <= TitleCount(); ++m) {
      // A 0-based index into the bar text: a title at position 8 with hot position 1 gives 7. With
      // a shared letter the leftmost title wins.
      const int index = TitleAt(m).position - 1 + t_.TitleHotPos[size_t(m)] - 1;
      if (index < 0 || index >= int(bar_.size()) || std::toupper(uint8_t(bar_[size_t(index)])) != wanted)
        continue;
      current_ = m;
      OpenDropDown();
      dropDown_ = true;
      MarkBar(true);
      HighlightTitle();
      if (!HasItems()) return Outcome::Chosen;
      item_ = 1;
      HighlightItem();
      return Outcome::GoOn;
    }
  } else {
    for (int i = 1; i <= Count(current_); ++i) {
      // The first enabled item with the letter is chosen without Enter; a disabled one is passed
      // over and, with no other match, ends in the error sound.
      if (HotPos(i) == 0 || Enabled(i) != 1) continue;
      // The prepared label carries one blank in front of the text.
      const std::string& label = Label(current_, i);
      const int index = HotPos(i);
      if (index < 0 || index >= int(label.size()) || std::toupper(uint8_t(label[size_t(index)])) != wanted)
        continue;
      item_ = i;
      return Outcome::Chosen;
    }
  }
  ErrorSound();
  return Outcome::GoOn;
}

// startMenu comes by value, so writing menuOut cannot disturb it even when the caller passes one
// variable for both.
void Engine::Run(int startMenu, int& menuOut, int& itemOut) {
  int entryButtons = 0, entryColumn = 0, entryRow = 0;
  // Read before the counters are cleared: a button already down is the press that the first pass
  // acts on.
  ReadMouse(entryButtons, entryColumn, entryRow);
  {
    int b = 0, c = 0, d = 0;
    Mouse(5, b, c, d);
  }
  Releases(0);
  Releases(1);
  Hide();

  stack_.assign(kMenuSaveStackWords, 0);
  int video = 0;
  GetVideoType(video);
  segment_ = video > 1 ? 0xB800 : 0xB000;
  // Has to be read here, because itemOut is overwritten with the result.
  const bool flash = itemOut < 0;
  FastPrint(bar_, barRow_, barColumn_, normal_);
  FindTitles();
  // Must precede PrepareLabels, which indexes the tables with these numbers.
  if (TitleCount() > MenuTables::kMenus) pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  for (int m = 1; m <= TitleCount(); ++m)
    if (Count(m) < 0 || Count(m) > MenuTables::kItems) pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  if (TitleCount() == 0) {
    // Nothing to choose from.
    Show();
    menuOut = startMenu;
    itemOut = kMenuCancelled;
    return;
  }
  PrepareLabels();
  current_ = startMenu;
  // With a button held, the first pass may open another title, so nothing is highlighted yet.
  if (entryButtons == 0) {
    HighlightTitle();
    MarkBar(false);
  }
  Show();

  Outcome outcome = Outcome::GoOn;
  bool firstPass = true;
  while (outcome == Outcome::GoOn) {
    // With Alt forgotten, a letter typed while Alt is still held arrives as the plain letter.
    pc::Poke(kBda, pc::bda::kKbdFlags, uint8_t(pc::Peek(kBda, pc::bda::kKbdFlags) & ~pc::bda::kAltBit));
    pc::Poke(kBda, pc::bda::kKbdFlags2, 0);
    const std::string key = pc::Inkey();
    int releases = Releases(0);
    int buttons = 0, column = 0, row = 0;
    if (firstPass && entryButtons != 0) {
      buttons = entryButtons, column = entryColumn, row = entryRow;
    } else {
      ReadMouse(buttons, column, row);
    }
    firstPass = false;
    if (key.empty() && releases == 0 && buttons == 0) continue;
    outcome = Pressed(buttons, row, column, releases);
    if (outcome != Outcome::GoOn) break;
    // The button may have come up since the count was taken at the top of the pass.
    if (releases == 0) releases = Releases(0);
    if (releases > 0) {
      outcome = Released(row, column);
      WaitButtonsUp();
      if (outcome != Outcome::GoOn) break;
    }
    if (!key.empty()) outcome = Key(key);
  }

  // Returning.
  Hide();
  menuOut = current_;
  if (outcome == Outcome::Cancelled) {
    itemOut = kMenuCancelled;
  } else if (item_ > Count(current_) || ItemIsSeparator(item_)) {
    // A title without items can arrive here with item 1, and a separator with its own number.
    itemOut = 0;
  } else {
    itemOut = item_;
  }
  if (flash && itemOut > 0) {
    for (int k = 0; k < 3; ++k) {
      PrintItem(itemOut, true);
      // WaitKeyOrClick overwrites its argument with the result, so the one tick is set anew before
      // each wait. A key or click cuts a wait short.
      int wait = 1;
      WaitKeyOrClick(wait);
      PrintItem(itemOut, false);
      wait = 1;
      WaitKeyOrClick(wait);
    }
    PrintItem(itemOut, true);
  }
  if (itemOut > 0) {
    // Flags 1 and -1 toggle; 2 and -2 form a group with one item checked. Choosing a -2 item first
    // negates the menu's other positive flags, a plain 1 included, and then becomes 2, while an
    // item already at 2 stays. Choosing the second of 2, -2, 1 gives -2, 2, -1.
    if (Flag(itemOut) == -2)
      for (int i = 1; i <= Count(current_); ++i)
        if (i != itemOut && Flag(i) > 0) Flag(i) = -Flag(i);
    if (Flag(itemOut) != 2) Flag(itemOut) = -Flag(itemOut);
  }
  // With other values the box stays on screen, and clearing the stack drops the cells saved under
  // it.
  if (closeOnExit_ == 1) RestoreScreenArea(stack_);
  stack_.clear();
  Show();
  Releases(0);
  Releases(1);
  StripLabels();
  // A button still down could be taken for the entry press of the next call.
  WaitButtonsUp();
}

// The menu engine's own record for the mouse driver: BP, SI, DI and the flags keep what the
// last call left in them, for the length of a run.
pc::RunStatic<pc::InterruptRegisters> mouse_request_registers;

}  // namespace

void MouseRequest(int& ax, int& bx, int& cx, int& dx, const int& mousePresent) {
  if (mousePresent == 0) return;
  pc::InterruptRegisters& regs = mouse_request_registers.get();
  regs.ax = ax, regs.bx = bx, regs.cx = cx, regs.dx = dx;
  pc::CallInterrupt(0x33, regs, regs);
  ax = regs.ax, bx = regs.bx, cx = regs.cx, dx = regs.dx;
}

// Throws away keys typed earlier, then polls DOS for a key, the mouse for a button and the BIOS
// clock for the time, in that order, until one of them ends the wait.
void WaitKeyOrClick(int& code) {
  const int timeout = code;
  pc::InterruptRegisters r;
  r.ax = 0x0C00;
  pc::CallInterrupt(0x21, r, r);
  r = {};
  r.ax = 6;
  pc::CallInterrupt(0x33, r, r);
  r = {};
  pc::CallInterrupt(0x1A, r, r);
  const uint16_t start = uint16_t(r.dx);
  int result = 0;
  for (;;) {
    r = {};
    r.ax = 0x0B00;
    pc::CallInterrupt(0x21, r, r);
    // AL = FFh means a character is waiting, so the read that follows does not block.
    if ((r.ax & 0xFF) == 0xFF) {
      r.ax = 0x0700;
      pc::CallInterrupt(0x21, r, r);
      result = r.ax & 0xFF;
      // An extended key comes as zero and then its code: the down arrow gives 256 + 80 = 336.
      if (result == 0) {
        r.ax = 0x0700;
        pc::CallInterrupt(0x21, r, r);
        result = 256 + (r.ax & 0xFF);
      }
      break;
    }
    r = {};
    r.ax = 3;
    pc::CallInterrupt(0x33, r, r);
    if (r.bx != 0) {
      // The left button gives 513, the right one 514. Waiting for the release keeps the caller's
      // next poll from seeing the same click again.
      result = 512 + r.bx;
      do {
        r = {};
        r.ax = 3;
        pc::CallInterrupt(0x33, r, r);
      } while (r.bx != 0);
      break;
    }
    r = {};
    pc::CallInterrupt(0x1A, r, r);
    // Cut to 16 bits, the difference survives a wrap of the counter's low word: start 65530 and
    // now 4 make 10 ticks.
    const uint16_t elapsed = uint16_t(uint16_t(r.dx) - start);
    if (timeout != 0 && elapsed >= timeout) {
      result = 0;
      break;
    }
  }
  // Whatever else was typed meanwhile would only surprise the next prompt.
  pc::PokeWord(kBda, pc::bda::kKbdHead, pc::PeekWord(kBda, pc::bda::kKbdTail));
  code = result;
}

void PullDownMenu(const std::string& barText, const int& barRow, const int& barColumn,
                  const int& normalAttribute, const int& hotAttribute,
                  const int& highlightAttribute, const int& disabledAttribute, MenuTables& tables,
                  const int& mousePresent, const int& closeOnExit, const int& startMenu,
                  const int& shadowCode, const int& sound, int& menuOut, int& itemOut) {
  // menuOut is often startMenu itself: everything is read before anything is written.
  Engine engine(barText, barRow, barColumn, normalAttribute, hotAttribute, highlightAttribute,
                disabledAttribute, tables, mousePresent, closeOnExit, shadowCode, sound);
  engine.Run(startMenu, menuOut, itemOut);
}

}  // namespace kvy
