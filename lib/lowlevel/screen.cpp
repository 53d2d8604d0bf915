/*
 * Draws text and framed windows by writing straight into text-mode video memory. OpenWindowBox
 * first saves the rectangle that the window and its shadow will cover on the caller's
 * ScreenSaveStack, then WindowBox paints fill, frame, shadow and title in that order.
 * RestoreScreenArea takes off the newest saved rectangle, so windows must close in reverse order
 * of opening. Positions passed to the public routines count from 1, those inside the helpers from
 * 0.
 */
#include "lib/lowlevel/screen.h"

#include <array>
#include <cstdlib>

#include "pc/access.h"
#include "pc/bda.h"
#include "pc/errors.h"

namespace kvy {

namespace {

constexpr uint16_t kBda = pc::bda::kSegment;
// The window routines always lay rows out 80 cells wide, whatever the BIOS says.
constexpr int kRowBytes = 160;

// Waits for the start of a horizontal retrace: bit 0 of the status port low, then high. Writing
// to a CGA's memory outside the retrace shows as snow.
void WaitRetrace(uint16_t status_port) {
  while (pc::In(status_port) & 1) {
  }
  while (!(pc::In(status_port) & 1)) {
  }
}

// Each cell is two bytes, character first and attribute second: row 1, column 2 gives (80 + 2) * 2
// = 164.
uint16_t CellOffset(int row0, int col0) { return uint16_t((row0 * 80 + col0) * 2); }

void PutCell(uint16_t seg, int row0, int col0, uint8_t ch, int attribute) {
  pc::PokeWord(seg, CellOffset(row0, col0), uint16_t(ch | (uint8_t(attribute) << 8)));
}
void PutChar(uint16_t seg, int row0, int col0, uint8_t ch) {
  pc::Poke(seg, CellOffset(row0, col0), ch);
}
void PutAttr(uint16_t seg, int row0, int col0, int attribute) {
  pc::Poke(seg, uint16_t(CellOffset(row0, col0) + 1), uint8_t(attribute));
}

constexpr uint8_t kFrameCharSets[6][8] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20, 0x20},
    {0xC9, 0xCD, 0xBB, 0xBA, 0xBC, 0xCD, 0xC8, 0xBA},
    {0xDA, 0xC4, 0xBF, 0xB3, 0xD9, 0xC4, 0xC0, 0xB3},
    {0xD5, 0xCD, 0xB8, 0xB3, 0xBE, 0xCD, 0xD4, 0xB3},
    {0xD6, 0xC4, 0xB7, 0xBA, 0xBD, 0xC4, 0xD3, 0xBA},
    {0xDB, 0xDF, 0xDB, 0xDB, 0xDB, 0xDC, 0xDB, 0xDB},
};
// Runs clockwise from the top left corner; this order indexes both a row of kFrameCharSets and the
// caller's frameChars.
enum FramePart { kTopLeft, kTop, kTopRight, kRight, kBottomRight, kBottom, kBottomLeft, kLeft };

// The working values of one WindowBox call; rows and columns 0-based.
struct Box {
  uint16_t segment = 0xB800;
  int attribute = 0;
  int frame = 0;
  std::array<uint8_t, 8> chars{};
  int sound = 0;
  bool exploding = false;
  int divisor = 800;
};

// Takes 100 off divisor on each call for an exploding box, so the pitch climbs as the window
// grows; divisor falls even when no tone is wanted.
void ExplodeToneStep(Box& box) {
  if (!box.exploding) return;
  box.divisor -= 100;
  const uint8_t gate = pc::In(0x61);
  if (box.sound == 1) SpeakerTone(box.divisor);
  pc::Idle(2048);
  pc::Out(0x61, gate);
  pc::Idle(2048);
}

void BoxFrame(const Box& box, int top, int left, int bottom, int right) {
  if (bottom <= top) return;
  const uint16_t seg = box.segment;
  for (int c = left; c <= right; ++c) {
    PutCell(seg, top, c, box.chars[kTop], box.attribute);
    PutCell(seg, bottom, c, box.chars[kBottom], box.attribute);
  }
  for (int r = top; r < bottom; ++r) {
    PutCell(seg, r, left, box.chars[kLeft], box.attribute);
    PutCell(seg, r, right, box.chars[kRight], box.attribute);
  }
  // The corners come last because the edge loops also write to the corner cells.
  PutCell(seg, top, left, box.chars[kTopLeft], box.attribute);
  PutCell(seg, top, right, box.chars[kTopRight], box.attribute);
  PutCell(seg, bottom, right, box.chars[kBottomRight], box.attribute);
  PutCell(seg, bottom, left, box.chars[kBottomLeft], box.attribute);
}

void BoxFillStep(Box& box, int top, int left, int bottom, int right) {
  // The pause of the opening animation: the smaller the rectangle, the longer it stays, so that
  // the window seems to grow at an even speed.
  const int rows = bottom - top + 1;
  // The delay is made of repeated blank writes: 5 rows give 46 passes, 25 rows give 26, and 51 or
  // more give none.
  for (int k = 0; k < 51 - rows; ++k)
    for (int c = left; c <= right; ++c) PutCell(box.segment, top + 1, c, ' ', box.attribute);
  ExplodeToneStep(box);
  for (int r = top; r <= bottom; ++r)
    for (int c = left; c <= right; ++c) PutCell(box.segment, r, c, ' ', box.attribute);
  ExplodeToneStep(box);
  BoxFrame(box, top, left, bottom, right);
}

void ShadowRow(uint16_t seg, int row, int from, int count) {
  for (int c = from; c < from + count; ++c) PutAttr(seg, row, c, 0x08);
}
void ShadowColumns(uint16_t seg, int column, int from, int count) {
  for (int r = from; r < from + count; ++r) {
    PutAttr(seg, r, column, 0x08);
    PutAttr(seg, r, column + 1, 0x08);
  }
}

// Only attributes change, so the text under a shadow stays. With shadow 4, a box in rows 4 to 8
// and columns 10 to 20 darkens row 9 from column 12 to 22, and columns 21 and 22 from row 5 to 9.
// OpenWindowBox widens its saved area by the same offsets, so the two must change together.
void BoxShadow(const Box& box, int shadow, int top, int left, int bottom, int right) {
  const int rows = bottom - top + 1, columns = right - left + 1;
  const uint16_t seg = box.segment;
  switch (shadow) {
    case 2:
      ShadowRow(seg, top - 1, left - 2, columns);
      ShadowColumns(seg, left - 2, top - 1, rows);
      break;
    case 3:
      ShadowRow(seg, top - 1, left + 2, columns);
      ShadowColumns(seg, right + 1, top - 1, rows);
      break;
    case 4:
      ShadowRow(seg, bottom + 1, left + 2, columns);
      ShadowColumns(seg, right + 1, top + 1, rows);
      break;
    case 5:
      ShadowRow(seg, bottom + 1, left - 2, columns);
      ShadowColumns(seg, left - 2, top + 1, rows);
      break;
    default: break;
  }
}

// Positions 1 to 3 are left, centre and right on the top line, 4 to 6 the same on the bottom line;
// others count as 1.
void BoxTitle(const Box& box, const std::string& title, int position, int titleAttribute, int top,
              int left, int bottom, int right) {
  if (title.empty()) return;
  if (position < 1 || position > 6) position = 1;
  const int length = int(title.size());
  const int columns = right - left + 1;
  int start;
  // The brackets add two cells. In columns 10 to 49, a title of 8 characters starts at 10 + 20 - 5
  // = 25 when centred and at 10 + 40 - 2 - 10 = 38 when on the right.
  switch (position) {
    case 2:
    case 5: start = left + columns / 2 - (length + 2) / 2; break;
    case 3:
    case 6: start = left + columns - 2 - (length + 2); break;
    default: start = left + 2; break;
  }
  const int row = position <= 3 ? top : bottom;
  uint8_t open, close;
  switch (box.frame) {
    case 0: open = close = ' '; break;
    case 1:
    case 3: open = 0xB5, close = 0xC6; break;
    case 2:
    case 4: open = 0xB4, close = 0xC3; break;
    case 5: open = close = position <= 3 ? 0xDF : 0xDC; break;
    default: open = close = box.chars[kTop]; break;
  }
  // The brackets cut the frame line; they keep the frame's colours.
  PutChar(box.segment, row, start, open);
  for (int i = 0; i < length; ++i)
    PutCell(box.segment, row, start + 1 + i, uint8_t(title[size_t(i)]), titleAttribute);
  PutChar(box.segment, row, start + 1 + length, close);
}

void BoxBeep() {
  const uint8_t gate = pc::In(0x61);
  SpeakerTone(0x370);
  pc::Idle(1600);
  pc::Out(0x61, gate);
}

// DOS function 9 prints from DS:DX up to the "$", and character 7 sounds the bell. The extended
// call is used because DS must be loaded too.
void BoxBell() {
  const pc::FarPtr text = pc::StoreBytes("\x07$");
  pc::InterruptRegistersEx r;
  r.ax = 0x0900;
  r.dx = text.off;
  r.ds = text.seg;
  pc::CallInterruptX(0x21, r, r);
}

// The saved rectangle's corners travel as bytes inside a word: they must fit.
void CheckCorner(int value) {
  if (value < 1 || value > 256) pc::Fail(pc::ErrorCode::IllegalFunctionCall);
}

int CellsOf(int top0, int left0, int bottom0, int right0) {
  const int rows = bottom0 - top0 + 1, columns = right0 - left0 + 1;
  return rows > 0 && columns > 0 ? rows * columns : 0;
}

}  // namespace

void RetraceCopy(const std::string& text, uint16_t offset, int attribute, uint16_t status_port) {
  for (char ch : text) {
    WaitRetrace(status_port);
    pc::Poke(0xB800, offset++, uint8_t(ch));
    WaitRetrace(status_port);
    pc::Poke(0xB800, offset++, uint8_t(attribute));
  }
}

// Takes the row length from the BIOS, unlike the window routines with their fixed 80. Text too
// long for its row runs on into the next.
void FastPrint(const std::string& text, int row, int column, int attribute) {
  if (text.empty()) return;
  const uint16_t columns = pc::PeekWord(kBda, pc::bda::kColumns);
  uint16_t offset = uint16_t(((row - 1) * columns + column - 1) * 2);
  const uint16_t equipment = pc::PeekWord(kBda, pc::bda::kEquipment);
  if ((equipment & 0x30) == 0x30) {
    // A monochrome card shows no snow: no need to wait.
    for (char ch : text) {
      pc::Poke(0xB000, offset++, uint8_t(ch));
      pc::Poke(0xB000, offset++, uint8_t(attribute));
    }
    return;
  }
  RetraceCopy(text, offset, attribute, uint16_t(pc::PeekWord(kBda, pc::bda::kCrtPort) + 6));
}

VideoAdapter DetectVideoAdapter() {
  VideoAdapter a;
  const uint16_t equipment = pc::PeekWord(kBda, pc::bda::kEquipment);
  if ((equipment & 0x30) == 0x30) {
    a.segment = 0xB000;
    a.code = kAdapterMda;
    // A Hercules card's vertical sync shows in bit 7 of its status port; an MDA keeps it still.
    for (int i = 0; i < 32768; ++i) {
      if (pc::In(0x3BA) & 0x80) {
        a.code = kAdapterHercules;
        break;
      }
    }
    return a;
  }
  a.segment = 0xB800;
  if (pc::Peek(kBda, pc::bda::kEgaInfo) == 0) {
    a.code = kAdapterCga;
    return a;
  }
  // The VGA's bit mask register reads back; the EGA's registers are write-only.
  pc::Out(0x3CE, 8);
  pc::Out(0x3CF, 1);
  pc::Out(0x3CE, 8);
  const uint8_t back = pc::In(0x3CF);
  // Opens the bit mask again; the 1 written by the test would let writes through for bit 0 alone.
  pc::Out(0x3CF, 0xFF);
  pc::Out(0x3CE, 8);
  a.code = back == 1 ? kAdapterVga : kAdapterEga;
  return a;
}

void GetVideoType(int& code) { code = DetectVideoAdapter().code; }

// Both results count from 0, so an 80 by 25 screen gives 79 and 24. The BIOS byte holds the row
// count less one; a value below 24, or above 127 and so read as negative, becomes 24.
void GetScreenSize(int& lastRow, int& lastColumn) {
  lastColumn = pc::Peek(kBda, pc::bda::kColumns) - 1;
  lastRow = int8_t(pc::Peek(kBda, pc::bda::kRows));
  if (lastRow < 24) lastRow = 24;
}

// Appends a record: the cells row by row, two corner words, then the sound flag. Word 0 holds the
// bytes in use after it and must be 0 before the first save. Saving 3 rows of 10 columns adds 30 *
// 2 + 6 = 66 bytes.
void SaveScreenArea(int top, int left, int bottom, int right, int soundFlag, ScreenSaveStack& stack) {
  for (int v : {top, left, bottom, right}) CheckCorner(v);
  const int t = top - 1, l = left - 1, b = bottom - 1, r = right - 1;
  const size_t cells = size_t(CellsOf(t, l, b, r));
  // Word 0 counts bytes in 16 bits, which bounds the usable part of a larger buffer.
  const size_t capacity = stack.size() < 32768 ? stack.size() : 32768;
  if (capacity == 0) pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  const size_t used_words = stack[0] / 2;
  if (1 + used_words + cells + 3 > capacity) pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  const uint16_t seg = DetectVideoAdapter().segment;
  size_t w = 1 + used_words;
  for (int row = t; row <= b; ++row)
    for (int col = l; col <= r; ++col) stack[w++] = pc::PeekWord(seg, uint16_t(row * kRowBytes + col * 2));
  stack[w++] = uint16_t(t * 256 + l);
  stack[w++] = uint16_t(b * 256 + r);
  stack[w++] = uint16_t(soundFlag);
  stack[0] = uint16_t(stack[0] + cells * 2 + 6);
}

// Reads the newest record from its end, where the corners tell how many cells lie before them.
// With one record of 30 cells, 33 words are used, end is 34, begin is 34 - 3 - 30 = 1, and word 0
// returns to 0. An empty stack is left alone.
void RestoreScreenArea(ScreenSaveStack& stack) {
  if (stack.empty() || stack[0] == 0) return;
  const size_t used_words = stack[0] / 2;
  if ((stack[0] & 1) || used_words < 3 || 1 + used_words > stack.size())
    pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  const size_t end = 1 + used_words;
  const uint16_t corner1 = stack[end - 3], corner2 = stack[end - 2], sound = stack[end - 1];
  const int t = corner1 >> 8, l = corner1 & 0xFF, b = corner2 >> 8, r = corner2 & 0xFF;
  const size_t cells = size_t(CellsOf(t, l, b, r));
  if (cells + 3 > used_words) pc::Fail(pc::ErrorCode::SubscriptOutOfRange);
  const size_t begin = end - 3 - cells;
  const uint16_t seg = DetectVideoAdapter().segment;
  size_t w = begin;
  for (int row = t; row <= b; ++row)
    for (int col = l; col <= r; ++col) pc::PokeWord(seg, uint16_t(row * kRowBytes + col * 2), stack[w++]);
  stack[0] = uint16_t((begin - 1) * 2);
  if (sound == 1) {
    // The closing sweep: the pitch falls from about 11932 Hz to about 1193 Hz.
    const uint8_t gate = pc::In(0x61);
    for (int divisor = 100; divisor <= 1000; divisor += 100) {
      SpeakerTone(divisor);
      pc::Idle(2560);
    }
    pc::Out(0x61, gate);
  }
}

// The save must come before the drawing. Shadow 4 on a box in rows 5 to 9 and columns 10 to 20
// extends the saved area to row 10 and column 22. The closing sweep is requested only for an
// exploding box with sound 1.
void OpenWindowBox(const std::string& title, int titlePosition, int top, int left, int bottom,
                   int right, int attribute, int frame, int shadow, int sound,
                   ScreenSaveStack& stack, std::string_view frameChars) {
  int t = top, l = left, b = bottom, r = right;
  switch (std::abs(shadow)) {
    case 2: t -= 1, l -= 2; break;
    case 3: t -= 1, r += 2; break;
    case 4: b += 1, r += 2; break;
    case 5: b += 1, l -= 2; break;
    default: break;
  }
  // A shadow above or left of a box at the screen edge would give a corner below 1, which
  // CheckCorner rejects.
  if (t < 1) t = 1;
  if (l < 1) l = 1;
  SaveScreenArea(t, l, b, r, sound == 1 && shadow < 0 ? 1 : 0, stack);
  WindowBox(title, titlePosition, top, left, bottom, right, attribute, frame, shadow, sound, frameChars);
}

void WindowBox(const std::string& title, int titlePosition, int top, int left, int bottom,
               int right, int attribute, int frame, int shadow, int sound,
               std::string_view frameChars) {
  Box box;
  box.segment = DetectVideoAdapter().segment;
  box.attribute = attribute;
  box.frame = frame;
  box.sound = sound;
  if (frame >= 0 && frame <= 5) {
    for (size_t i = 0; i < 8; ++i) box.chars[i] = kFrameCharSets[frame][i];
  } else {
    for (size_t i = 0; i < 8; ++i) box.chars[i] = i < frameChars.size() ? uint8_t(frameChars[i]) : ' ';
  }
  const int t = top - 1, l = left - 1, b = bottom - 1, r = right - 1;
  const int rows = b - t + 1, columns = r - l + 1;
  int titleAttribute = attribute;
  // A negative position asks for the title in reversed colours: 0x1F becomes 7 * 16 + 1 = 0x71.
  if (titlePosition < 0) {
    titlePosition = -titlePosition;
    // The two colours exchanged; the foreground's intensity is dropped and the blink bit
    // becomes the new foreground's intensity.
    titleAttribute = (attribute & 7) * 16 + (attribute & 0xFF) / 16;
  }
  if (shadow < 0) {
    shadow = -shadow;
    box.exploding = true;
    box.divisor = 800;
    int ct = (t + b) / 2, cl = (l + r) / 2, cb = ct, cr = cl;
    const int rowStep = rows / 6 > 1 ? rows / 6 : 1;
    const int colStep = columns / 6 > 1 ? columns / 6 : 1;
    BoxFillStep(box, ct, cl, cb, cr);
    // Grows the rectangle until one side would reach its final edge; that unfinished pass is not
    // drawn. Rows 4 to 15 and columns 10 to 39 start at cell (9, 24) with steps of 2 and 5,
    // showing rows 7 to 11, then 5 to 13, before 5 - 2 passes row 4.
    for (;;) {
      if (ct - rowStep <= t) break;
      ct -= rowStep;
      if (cl - colStep <= l) break;
      cl -= colStep;
      if (cb + rowStep >= b) break;
      cb += rowStep;
      if (cr + colStep >= r) break;
      cr += colStep;
      BoxFillStep(box, ct, cl, cb, cr);
    }
  }
  BoxFillStep(box, t, l, b, r);
  BoxShadow(box, shadow, t, l, b, r);
  // The title must follow the fill and the frame, which write over the same cells.
  BoxTitle(box, title, titlePosition, titleAttribute, t, l, b, r);
  if (sound == 2) BoxBeep();
  if (sound == 3) BoxBell();
  // Each BoxFillStep has taken 200 off divisor. Two fills leave 400 and the loop carries on until
  // it is negative; four leave exactly 0 and the loop is skipped.
  if (box.exploding && sound == 1 && box.divisor != 0) {
    do {
      ExplodeToneStep(box);
    } while (box.divisor >= 0);
  }
}

// Sets timer channel 2 to a square wave of about 1193182 / divisor Hz, sending the low byte first
// as mode 0xB6 requires. The tone lasts until the caller writes back the port 0x61 value it read
// beforehand.
void SpeakerTone(int divisor) {
  pc::Out(0x43, 0xB6);
  pc::Out(0x42, uint8_t(divisor & 0xFF));
  pc::Out(0x42, uint8_t((divisor >> 8) & 0xFF));
  pc::Out(0x61, uint8_t(pc::In(0x61) | 3));
}

}  // namespace kvy
