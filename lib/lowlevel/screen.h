// LOWLEVEL, screen side: video memory, the adapter, the window stack, the speaker.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kvy {

// Writes text with the attribute at (row, column) and on, straight into video memory, without
// moving the cursor. Rows and columns are 1-based.
void FastPrint(const std::string& text, int row, int column, int attribute);

// The inner copy of FastPrint on colour adapters: every byte waits for the start of a
// horizontal retrace on the status port. `offset` is the byte offset in segment B800h.
void RetraceCopy(const std::string& text, uint16_t offset, int attribute, uint16_t status_port);

// Adapter codes.
constexpr int kAdapterMda = 0;
constexpr int kAdapterHercules = 1;
constexpr int kAdapterCga = 2;
constexpr int kAdapterEga = 3;
constexpr int kAdapterVga = 4;

struct VideoAdapter {
  int code = kAdapterCga;
  uint16_t segment = 0xB800;
};

VideoAdapter DetectVideoAdapter();
void GetVideoType(int& code);

// The last row and column on screen, both 0-based; the row is at least 24.
void GetScreenSize(int& lastRow, int& lastColumn);

// The caller's buffer of saved screen rectangles. Word 0 holds the bytes in use behind it; each
// entry is the rectangle's cells row by row, then top * 256 + left, bottom * 256 + right (both
// 0-based) and the sound flag. A push that would not fit ends the program with "Subscript out of
// range" instead of running past the buffer.
using ScreenSaveStack = std::vector<uint16_t>;
// What the menu engine takes for every call: room for one drop-down of 18 rows by 80 cells.
constexpr size_t kMenuSaveStackWords = 2001;

void SaveScreenArea(int top, int left, int bottom, int right, int soundFlag, ScreenSaveStack& stack);
// Pops the last entry back onto the screen; nothing on an empty stack.
void RestoreScreenArea(ScreenSaveStack& stack);

// Frames: 0 blanks, 1 double, 2 single (the drop-downs), 3 double horizontal, 4 double vertical,
// 5 blocks; any other frame takes the eight characters of `frameChars` (top-left, top, top-right,
// right, bottom-right, bottom, bottom-left, left; missing ones are blanks).
// Shadows: 2 up-left, 3 up-right, 4 down-right, 5 down-left, others none; negative explodes.
// Title positions: 1-3 top left, centre, right; 4-6 the same on the bottom line; negative
// reverses the title's colours. Sound: 1 explode tone and closing sweep, 2 beep, 3 DOS bell.
void OpenWindowBox(const std::string& title, int titlePosition, int top, int left, int bottom,
                   int right, int attribute, int frame, int shadow, int sound,
                   ScreenSaveStack& stack, std::string_view frameChars = {});
void WindowBox(const std::string& title, int titlePosition, int top, int left, int bottom,
               int right, int attribute, int frame, int shadow, int sound,
               std::string_view frameChars = {});

// Timer channel 2 in square-wave mode with this divisor, and the speaker gate on. The caller
// switches it off by writing back the port 61h value it read before.
void SpeakerTone(int divisor);

}  // namespace kvy
