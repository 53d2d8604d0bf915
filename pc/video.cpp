/*
 * Keeps the text screen in the virtual PC's own memory: mode, size and cursor in the BIOS data
 * area, cells as character and attribute pairs in the adapter's segment. SetTextMode writes the
 * row count that Scroll and Teletype later read back through rows(), so memory, not this object,
 * decides where the screen ends. Teletype is built from PutCell, Scroll and SetCursor, and screen
 * changes made here bump the generation. The port handlers keep their toggles and graphics
 * registers in the object.
 */
#include "pc/video.h"

#include "pc/bda.h"
#include "pc/memory.h"

namespace pc {

namespace {
constexpr uint16_t kSeg = bda::kSegment;
}

Video::Video(Memory& memory, Adapter adapter) : memory_(memory), adapter_(adapter) {}

bool Video::Supports(int rows) const {
  switch (rows) {
    case 25: return true;
    case 43: return adapter_ == Adapter::Ega || adapter_ == Adapter::Vga;
    case 50: return adapter_ == Adapter::Vga;
    default: return false;
  }
}

bool Video::SetTextMode(int rows) {
  if (!Supports(rows)) return false;
  Memory& mem = memory_;
  mem.Set8(kSeg, bda::kVideoMode, monochrome() ? 7 : 3);
  mem.Set16(kSeg, bda::kColumns, 80);
  mem.Set8(kSeg, bda::kRows, uint8_t(rows - 1));
  // A 25-row page takes 4096 bytes though its cells fill 4000; 43 rows give 6880 and 50 give 8000.
  mem.Set16(kSeg, bda::kPageSize, uint16_t(rows == 25 ? 4096 : 80 * rows * 2));
  mem.Set16(kSeg, bda::kPageStart, 0);
  mem.Set8(kSeg, bda::kActivePage, 0);
  int height = rows == 25 ? (adapter_ == Adapter::Vga ? 16 : adapter_ == Adapter::Cga ? 8 : 14) : 8;
  mem.Set16(kSeg, bda::kCharHeight, uint16_t(height));
  // The usual underline cursor: the two lines above the bottom of the cell.
  SetCursorShape(uint8_t(height - 2), uint8_t(height - 1));
  for (int p = 0; p < 8; ++p) mem.Set16(kSeg, uint16_t(bda::kCursorPos + 2 * p), 0);
  // Blanks (20h in attribute 07h) go into all 50 rows whatever the mode, so no old text is left
  // below a shorter screen.
  for (int i = 0; i < 80 * 50; ++i) mem.Set16(segment(), uint16_t(2 * i), 0x0720);
  Touch();
  return true;
}

int Video::rows() const { return memory_.Get8(kSeg, bda::kRows) + 1; }
int Video::columns() const {
  int c = memory_.Get16(kSeg, bda::kColumns);
  // A program can store any word here; a width outside 1 to 80 reads as 80, the stride the cell
  // offsets use.
  return c < 1 || c > 80 ? 80 : c;
}

int Video::cursor_row() const { return memory_.Get8(kSeg, bda::kCursorPos + 1); }
int Video::cursor_col() const { return memory_.Get8(kSeg, bda::kCursorPos); }
void Video::SetCursor(int row, int col) {
  if (row == cursor_row() && col == cursor_col()) return;
  memory_.Set8(kSeg, bda::kCursorPos, uint8_t(col));
  memory_.Set8(kSeg, bda::kCursorPos + 1, uint8_t(row));
  Touch();
}
uint8_t Video::cursor_start() const { return memory_.Get8(kSeg, bda::kCursorShape + 1); }
uint8_t Video::cursor_end() const { return memory_.Get8(kSeg, bda::kCursorShape); }
// Bits 5 and 6 of the start line holding 01 hide the cursor.
bool Video::cursor_visible() const { return (cursor_start() & 0x60) != 0x20; }
void Video::SetCursorShape(uint8_t start, uint8_t end) {
  if (start == cursor_start() && end == cursor_end()) return;
  memory_.Set8(kSeg, bda::kCursorShape, end);
  memory_.Set8(kSeg, bda::kCursorShape + 1, start);
  Touch();
}

uint8_t Video::CharAt(int row, int col) const {
  return memory_.Get8(segment(), uint16_t((row * 80 + col) * 2));
}
uint8_t Video::AttrAt(int row, int col) const {
  return memory_.Get8(segment(), uint16_t((row * 80 + col) * 2 + 1));
}
void Video::PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  // The limit is the 50 rows that SetTextMode clears, not rows(), so cells below a 25-row screen
  // can be written.
  if (row < 0 || row >= 50 || col < 0 || col >= 80) return;
  const uint16_t offset = uint16_t((row * 80 + col) * 2);
  const uint16_t cell = uint16_t(ch | (attr << 8));
  if (memory_.Get16(segment(), offset) == cell) return;
  memory_.Set16(segment(), offset, cell);
  Touch();
}

void Video::Scroll(int lines, int top, int left, int bottom, int right, uint8_t fill_attr) {
  int last_row = rows() - 1;
  if (bottom > last_row) bottom = last_row;
  if (right > 79) right = 79;
  if (top < 0) top = 0;
  if (left < 0) left = 0;
  if (top > bottom || left > right) return;
  int height = bottom - top + 1;
  int n = lines < 0 ? -lines : lines;
  // With n equal to the height, every source row falls outside the window and the whole window is
  // filled.
  if (n == 0 || n >= height) n = height;
  Memory& mem = memory_;
  auto cell = [&](int r, int c) { return uint16_t((r * 80 + c) * 2); };
  if (lines >= 0) {
    // Going from the top down reads each source row before it is overwritten. Rows 0 to 3 moved up
    // by 2: row 0 takes row 2, row 1 takes row 3, and rows 2 and 3 are filled.
    for (int r = top; r <= bottom; ++r)
      for (int c = left; c <= right; ++c) {
        int src = r + n;
        uint16_t v = src <= bottom ? mem.Get16(segment(), cell(src, c)) : uint16_t(0x20 | (fill_attr << 8));
        mem.Set16(segment(), cell(r, c), v);
      }
  } else {
    // Moving down needs the opposite order, for the same reason.
    for (int r = bottom; r >= top; --r)
      for (int c = left; c <= right; ++c) {
        int src = r - n;
        uint16_t v = src >= top ? mem.Get16(segment(), cell(src, c)) : uint16_t(0x20 | (fill_attr << 8));
        mem.Set16(segment(), cell(r, c), v);
      }
  }
  Touch();
}

void Video::Teletype(uint8_t ch, std::optional<uint8_t> fill) {
  int row = cursor_row(), col = cursor_col();
  if (ch == 0x0D) {
    col = 0;
  } else if (ch == 0x0A) {
    ++row;
  } else if (ch == 0x08) {
    if (col > 0) --col;
  } else if (ch != 0x07) {
    PutCell(row, col, ch, AttrAt(row, col));
    if (++col >= 80) {
      col = 0;
      ++row;
    }
  }
  if (row >= rows()) {
    // The default fill is read before the rows move, while the bottom-right cell still holds its
    // own attribute.
    Scroll(1, 0, 0, rows() - 1, 79, fill ? *fill : AttrAt(rows() - 1, 79));
    row = rows() - 1;
  }
  SetCursor(row, col);
}

bool Video::PortIn(uint16_t port, uint8_t& value) {
  // The status port lies 6 above the CRT port stored in the BIOS data area: 3B4h gives 3BAh, 3D4h
  // gives 3DAh.
  const uint16_t status = uint16_t(memory_.Get16(kSeg, bda::kCrtPort) + 6);
  if (port == status || port == 0x3DA || port == 0x3BA) {
    // Bit 0 (display enable off, the retrace) toggles on every read, so a wait for either
    // level ends at once. On a Hercules card bit 7 (vertical sync) toggles as well; an MDA
    // keeps it still, which is how the two are told apart.
    status_toggle_ ^= 1;
    value = status_toggle_;
    if (port == 0x3BA && adapter_ == Adapter::Hercules) {
      herc_toggle_ ^= 0x80;
      value |= herc_toggle_;
    }
    // The status port of the other display family reads FFh, although the read has still flipped
    // the toggle.
    if (port == 0x3BA && !monochrome()) value = 0xFF;
    if (port == 0x3DA && monochrome()) value = 0xFF;
    return true;
  }
  if (port == 0x3CE) {
    value = (adapter_ == Adapter::Vga) ? gc_index_ : 0xFF;
    return true;
  }
  if (port == 0x3CF) {
    // The VGA's graphics controller reads back what was written; the EGA's registers are
    // write-only, and other adapters have none.
    value = adapter_ == Adapter::Vga ? gc_regs_[gc_index_ & 15] : 0xFF;
    return true;
  }
  return false;
}

bool Video::PortOut(uint16_t port, uint8_t value) {
  if (port == 0x3CE) {
    gc_index_ = value;
    return true;
  }
  if (port == 0x3CF) {
    // The mask keeps the index within the 16 registers: index 18h reaches register 8. Adapters
    // other than EGA and VGA accept the write and drop it.
    if (adapter_ == Adapter::Vga || adapter_ == Adapter::Ega) gc_regs_[gc_index_ & 15] = value;
    return true;
  }
  // These ports are answered but their values are dropped, so writing them changes neither cursor
  // nor mode.
  return port == 0x3D4 || port == 0x3D5 || port == 0x3B4 || port == 0x3B5 || port == 0x3D8 ||
         port == 0x3D9 || port == 0x3B8;
}

}  // namespace pc
