#include "lib/toolframe.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "lib/showtims.h"
#include "lib/wipe.h"
#include "pc/access.h"
#include "pc/bda.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/program.h"
#include "pc/runtime.h"

namespace kvy {

std::string MenuBarText(std::string_view text) {
  std::string bar(text);
  std::replace(bar.begin(), bar.end(), '_', '\xFF');
  return bar;
}

namespace {

constexpr uint16_t kBda = pc::bda::kSegment;
const char* const kConfigFile = "c:\\kvy.cfg";

std::string TrimBlanks(const std::string& s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t");
  return s.substr(b, e - b + 1);
}

struct Line {
  size_t number;  // 1-based, blank lines counted
  std::string text;
};

std::vector<Line> SplitLines(const std::string& text) {
  std::vector<Line> lines;
  size_t start = 0, number = 0;
  while (start <= text.size()) {
    ++number;
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!TrimBlanks(line).empty()) lines.push_back({number, line});
    start = end + 1;
  }
  return lines;
}

[[noreturn]] void BadDefinition(pc::ErrorCode code, size_t line, const std::string& why) {
  throw pc::RuntimeError(code, "Menu definition, line " + std::to_string(line) + ": " + why);
}

// The comma-separated fields of a definition line; a quoted field keeps its commas.
std::vector<std::string> Fields(const std::string& line, bool& firstQuoted) {
  // Text inside the quotes is kept as it stands, while the other fields lose their outer blanks.
  // Two commas in a row give an empty field: "A",,1,0 becomes A, an empty string, 1 and 0. A quote
  // that is never closed makes the rest of the line one field.
  std::vector<std::string> fields;
  size_t i = line.find_first_not_of(" \t");
  firstQuoted = i != std::string::npos && line[i] == '"';
  if (firstQuoted) {
    size_t close = line.find('"', i + 1);
    if (close == std::string::npos) {
      fields.push_back(line.substr(i + 1));
      return fields;
    }
    fields.push_back(line.substr(i + 1, close - i - 1));
    i = line.find_first_not_of(" \t", close + 1);
    if (i == std::string::npos) return fields;
    if (line[i] != ',') {
      fields.push_back("\x01");  // text after the closing quote: never a valid field
      return fields;
    }
    ++i;
  } else {
    i = 0;
  }
  for (;;) {
    size_t comma = line.find(',', i);
    fields.push_back(TrimBlanks(line.substr(i, comma == std::string::npos ? std::string::npos : comma - i)));
    if (comma == std::string::npos) break;
    i = comma + 1;
  }
  return fields;
}

// Accepts an optional sign and digits from -32768 to 32767. On failure the value is left
// untouched, which the separator handling in LoadMenuDefinition relies on.
bool ToNumber(const std::string& field, int& value) {
  if (field.empty()) return false;
  size_t i = 0;
  bool negative = false;
  if (field[0] == '-' || field[0] == '+') {
    negative = field[0] == '-';
    i = 1;
  }
  if (i == field.size()) return false;
  long v = 0;
  for (; i < field.size(); ++i) {
    if (!std::isdigit(uint8_t(field[i]))) return false;
    v = v * 10 + (field[i] - '0');
    // Testing after each digit keeps v small however long the field is. 32768 itself passes here
    // because it is valid with a minus sign; the test after the loop refuses it without one.
    if (v > 32768) return false;
  }
  v = negative ? -v : v;
  if (v > 32767) return false;
  value = int(v);
  return true;
}

// Turns a driver coordinate, eight units to a cell, into a 1-based cell: 24 / 8 + 1 = 4. Rounding
// is to the nearest cell, so 0 to 3 give cell 1 and 4 already gives cell 2.
int CellOf(int pixels) { return int(std::lround(pixels / 8.0)) + 1; }

void DrawBar(const std::string& bar) {
  pc::Color(0, 7);
  pc::Locate(1, 1);
  pc::Print(bar);
}

// The tools' record for the mouse driver: BP, SI, DI and the flags keep what the last call
// left in them, for the length of a run.
pc::RunStatic<pc::InterruptRegisters> mouse_call_registers;

}  // namespace

void MouseCall(int& ax, int& bx, int& cx, int& dx, int& spare) {
  pc::InterruptRegisters& regs = mouse_call_registers.get();
  regs.ax = ax, regs.bx = bx, regs.cx = cx, regs.dx = dx;
  pc::CallInterrupt(0x33, regs, regs);
  ax = regs.ax, bx = regs.bx, cx = regs.cx, dx = regs.dx;
}

void MouseHide() { MouseCall(kMouseHidePointer, 0, 0, 0); }

void MouseShow() {
  // The driver counts hides; three shows undo up to three that were never matched. The masks of
  // the last call belong to the text-pointer function and mean nothing to the show function.
  MouseCall(kMouseShowPointer, 1, 1, 1);
  MouseCall(kMouseShowPointer, 0, 0, 0);
  MouseCall(kMouseShowPointer, 0, kPointerScreenMask, kPointerCursorMask);
}

void ReadSwitches(const std::string& commandTail, int& mouseFlag, int& rows) {
  // These are plain substring searches, so a switch needs no slash or blank around it: "TRIM"
  // contains "IM", and "1500" gives 50 rows. The test for "50" comes last so that it overrides
  // "43" in either order.
  mouseFlag = commandTail.find("IM") == std::string::npos ? 1 : 0;
  rows = 25;
  if (commandTail.find("43") != std::string::npos) rows = 43;
  if (commandTail.find("50") != std::string::npos) rows = 50;
}

void LoadMenuDefinition(const std::string& definition, int menuCount, MenuTables& tables) {
  if (menuCount > MenuTables::kMenus)
    throw pc::RuntimeError(pc::ErrorCode::SubscriptOutOfRange,
                           "Menu definition: " + std::to_string(menuCount) + " menus, more than the " +
                               std::to_string(MenuTables::kMenus) + " a menu bar can hold");
  const std::vector<Line> lines = SplitLines(definition);
  size_t next = 0, lineNumber = 0;
  // Hands out the next entry and notes its line number for messages. The reference stays valid
  // because the list of lines is not changed after it is built.
  auto take = [&](int menu) -> const std::string& {
    if (next >= lines.size())
      throw pc::RuntimeError(pc::ErrorCode::IllegalFunctionCall,
                             "Menu definition ends before menu " + std::to_string(menu) + " is complete");
    lineNumber = lines[next].number;
    return lines[next++].text;
  };
  // Menus and items count from 1, as the table indexes do. Entries after the last requested menu
  // are not read.
  for (int m = 1; m <= menuCount; ++m) {
    const std::string& head = take(m);
    bool quoted = false;
    std::vector<std::string> f = Fields(head, quoted);
    int count = 0, width = 0;
    if (quoted || f.size() != 2 || !ToNumber(f[0], count) || !ToNumber(f[1], width))
      BadDefinition(pc::ErrorCode::IllegalFunctionCall, lineNumber, "expected the item count and width of menu " +
                                                                 std::to_string(m) + ", found \"" + head + "\"");
    if (count < 0 || count > MenuTables::kItems)
      BadDefinition(pc::ErrorCode::SubscriptOutOfRange, lineNumber,
                    "menu " + std::to_string(m) + " has " + std::to_string(count) + " items; at most " +
                        std::to_string(MenuTables::kItems) + " fit");
    tables.ItemCount[size_t(m)] = count;
    tables.MenuWidth[size_t(m)] = width;
    for (int i = 1; i <= count; ++i) {
      const std::string& line = take(m);
      f = Fields(line, quoted);
      // A label starting with '~' marks a separator, which may leave out its numbers or hold
      // unreadable ones. Those stay 0, because the array starts at zero and ToNumber does not
      // write on failure.
      const bool separator = !f.empty() && TrimBlanks(f[0]).rfind('~', 0) == 0;
      int numbers[3] = {0, 0, 0};
      bool good = f.size() == 4 || (separator && f.size() <= 4);
      // The size test comes first and ends the loop at once for more than four fields, so k - 1
      // stays within the three numbers.
      for (size_t k = 1; good && k < f.size(); ++k) good = ToNumber(f[k], numbers[k - 1]) || separator;
      if (!good)
        BadDefinition(pc::ErrorCode::IllegalFunctionCall, lineNumber,
                      "expected \"label\",hot,enabled,flag for item " + std::to_string(i) + " of menu " +
                          std::to_string(m) + ", found " + line);
      tables.ItemText[size_t(m)][size_t(i)] = f[0];
      tables.ItemHotPos[size_t(m)][size_t(i)] = numbers[0];
      tables.ItemEnabled[size_t(m)][size_t(i)] = numbers[1];
      tables.ItemFlag[size_t(m)][size_t(i)] = numbers[2];
    }
  }
}

std::string DefinitionText(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\n";
  return text;
}

std::vector<std::string> JoinDefinition(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> lines;
  for (const auto& part : parts) lines.insert(lines.end(), part.begin(), part.end());
  return lines;
}

std::vector<std::string> ExitMenuDefinition(std::initializer_list<std::string_view> further) {
  constexpr std::string_view kToDos = "Exit To DOS";
  size_t longest = kToDos.size();
  for (std::string_view label : further) longest = std::max(longest, label.size());
  // Every way out answers to the letter after "Exit To ".
  const auto item = [](std::string_view label) { return "\"" + std::string(label) + "\",9,1,0"; };
  std::vector<std::string> lines = {
      std::to_string(1 + 2 * further.size()) + "," + std::to_string(longest + 2), item(kToDos)};
  for (std::string_view label : further) {
    lines.push_back(R"("~",0,0,0)");
    lines.push_back(item(label));
  }
  return lines;
}

void RunToolFrame(const ToolFrame& tool) {
  for (;;) {
    MenuTables tables;
    int mouseFlag = 1, rows = 25;
    pc::Color(14, 1);
    ReadSwitches(pc::CommandTail(), mouseFlag, rows);
    pc::Color(14, 1);
    pc::TextMode(rows);
    if (tool.clearing == ScreenClearing::WholeScreen) {
      pc::Cls();
    } else {
      ClearWorkArea();
    }
    for (int m = 1; m <= MenuTables::kMenus; ++m) tables.TitleHotPos[size_t(m)] = 1;
    for (const auto& [menu, position] : tool.titleHotPositions)
      if (menu >= 1 && menu <= MenuTables::kMenus) tables.TitleHotPos[size_t(menu)] = position;
    LoadMenuDefinition(tool.menuDefinition, tool.menuCount, tables);

    // The engine's settings, held for the whole routine.
    const int barRow = 1, barColumn = 1, normal = 112, hot = 124, highlight = 7;
    const int disabled = tool.disabledAttribute, closeOnExit = 1, sound = 1, shadow = 4;
    int menu = 1, item = 0;

    DrawBar(tool.menuBarText);
    if (tool.showPointer) {
      tool.showPointer();
    } else {
      MouseShow();
    }
    if (tool.titleBarOnce) ShowTitleBar();

    bool restart = false;
    while (!restart) {
      if (tool.leadingSteps) tool.leadingSteps();
      item = tool.itemPreset;
      const uint8_t flags = pc::Peek(kBda, pc::bda::kKbdFlags);
      int ax = 3, buttons = 0, x = 0, y = 0, spare = 0;
      MouseCall(ax, buttons, x, y, spare);
      const int row = CellOf(y);
      if ((buttons == 1 && row == 1) || (flags & pc::bda::kAltBit)) {
        // Keys typed before the bar opened must not drive the menu: the buffer's head takes the
        // tail's place.
        pc::Poke(kBda, pc::bda::kKbdHead, pc::Peek(kBda, pc::bda::kKbdTail));
        if (tool.beforeMenu) tool.beforeMenu();
        PullDownMenu(tool.menuBarText, barRow, barColumn, normal, hot, highlight, disabled, tables,
                     mouseFlag, closeOnExit, menu, shadow, sound, menu, item);
        FrameStep step = FrameStep::Stay;
        if (item != kMenuCancelled && tool.dispatch) step = tool.dispatch(menu, item);
        if (step == FrameStep::Leave) return;
        if (step == FrameStep::Restart) {
          restart = true;
          continue;
        }
        int a = 2, b = 0, c = 0, d = 0;
        MouseCall(a, b, c, d, spare);
        DrawBar(tool.menuBarText);
        a = 1, b = 0, c = 0, d = 0;
        MouseCall(a, b, c, d, spare);
      }
      if (tool.trailingSteps) tool.trailingSteps();
    }
  }
}

void ExitToDos() {
  MouseHide();
  pc::Color(7, 0);
  pc::Cls();
  pc::End(0);
}

void ExitToMainMenu() {
  MouseHide();
  pc::Color(14, 1);
  pc::Cls();
  // The drive is looked up only now, so a missing configuration file is reported on the cleared
  // screen.
  StartInPlace("kvy10");
}

std::string DriveLetterOfLine(const std::string& line) {
  const std::string t = TrimBlanks(line);
  // The cast keeps bytes above 127 from reaching isalpha as negative values, for which its
  // behaviour is undefined.
  if (t.size() != 1 || !std::isalpha(uint8_t(t[0]))) return "";
  return std::string(1, char(std::toupper(uint8_t(t[0]))));
}

std::string SuiteDrive() {
  pc::Open(kConfigFile, pc::FileMode::Input, 1);
  const std::string line = pc::Eof(1) ? std::string() : pc::LineInputFile(1);
  // Closed before the line is judged, so file number 1 is free again even when the letter is
  // refused. An empty file counts as an empty line and ends in the same message.
  pc::Close(1);
  // The letter becomes part of the path of a program that is started: nothing else may pass.
  const std::string letter = DriveLetterOfLine(line);
  if (letter.empty())
    throw pc::RuntimeError(pc::ErrorCode::BadFileName,
                           std::string("The first line of ") + kConfigFile +
                               " must be the letter of the drive Kelvary III is installed on");
  return letter;
}

std::string SuiteDataDirectory() { return SuiteDrive() + ":\\kelv310\\data\\"; }

void StartInPlace(const std::string& name) {
  std::string file = name;
  const size_t base = file.find_last_of("\\:");
  // Only a dot after the last backslash or colon counts as an extension, so one in a directory
  // name does not stop ".EXE" from being added. "kvy10" becomes "kvy10.EXE".
  if (file.find('.', base == std::string::npos ? 0 : base + 1) == std::string::npos) file += ".EXE";
  pc::RunInPlace(SuiteDrive() + ":\\kelv310\\" + file);
}

void StartCommandInterpreter(const std::string& commandLine) { pc::Shell(commandLine); }

}  // namespace kvy
