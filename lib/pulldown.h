// PULLDOWN: the menu engine of every interactive tool and printer panel.
#pragma once
#include <array>
#include <string>

namespace kvy {

// One menu bar's menus, indexed by menu 1.. and item 1..; index 0 stays empty. There is room for
// as many menus as the bar may have titles.
struct MenuTables {
  static constexpr int kMenus = 20;
  static constexpr int kItems = 15;
  static constexpr int kHotItems = 20;

  std::array<int, kMenus + 1> TitleHotPos{};                             // 1 = the title's first letter
  std::array<std::array<int, kHotItems + 1>, kMenus + 1> ItemHotPos{};   // 0 = no hot letter
  std::array<int, kMenus + 1> MenuWidth{};                               // inner width of the drop-down
  std::array<int, kMenus + 1> ItemCount{};                               // 0 = a command title
  std::array<std::array<std::string, kItems + 1>, kMenus + 1> ItemText{};  // "~..." = separator
  std::array<std::array<int, kItems + 1>, kMenus + 1> ItemEnabled{};     // 1 = choosable
  std::array<std::array<int, kItems + 1>, kMenus + 1> ItemFlag{};        // > 0 shows a check mark
};

// What item out holds when the user cancelled (Esc, the right button, a click away from the
// bar and the drop-down): never a command, whatever title is current.
constexpr int kMenuCancelled = -1;

// The modal menu call. Returns in menuOut the current title and in itemOut the chosen item, 0
// for a command title or a separator, or kMenuCancelled. A negative itemOut on entry asks for
// the chosen item to flash. startMenu and menuOut may be the same variable: the tools pass one,
// so that the next call opens on the menu chosen last. A bar with more titles than the tables
// hold, or an item count outside 0 to 15, ends the program with "Subscript out of range".
void PullDownMenu(const std::string& barText, const int& barRow, const int& barColumn,
                  const int& normalAttribute, const int& hotAttribute,
                  const int& highlightAttribute, const int& disabledAttribute, MenuTables& tables,
                  const int& mousePresent, const int& closeOnExit, const int& startMenu,
                  const int& shadowCode, const int& sound, int& menuOut, int& itemOut);

// The mouse driver call, or nothing at all when mousePresent is 0 (the four keep their values).
void MouseRequest(int& ax, int& bx, int& cx, int& dx, const int& mousePresent);

// Waits for a key or a mouse click, at most `code` clock ticks (0 = no limit). Out: the key's
// character, 256 + the second code of a two-byte key, 512 + the buttons of a click, 0 on time-out.
void WaitKeyOrClick(int& code);

}  // namespace kvy
