// The display adapter: text modes, the cursor, the adapter's ports and video memory.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "pc/config.h"
#include "pc/types.h"

namespace pc {

class Memory;
class Printers;
class Speaker;

class Video {
 public:
  Video(Memory& memory, Adapter adapter);

  Adapter adapter() const { return adapter_; }
  bool monochrome() const { return adapter_ == Adapter::Mda || adapter_ == Adapter::Hercules; }
  uint16_t segment() const { return monochrome() ? 0xB000 : 0xB800; }
  uint16_t crt_port() const { return monochrome() ? 0x3B4 : 0x3D4; }

  // 80 columns by rows (25, 43 or 50). False when the adapter lacks the mode.
  bool Supports(int rows) const;
  bool SetTextMode(int rows);
  int rows() const;     // from 0040h:0084h
  int columns() const;  // from 0040h:004Ah

  // The cursor of page 0, 0-based, from the BIOS data area.
  int cursor_row() const;
  int cursor_col() const;
  void SetCursor(int row, int col);
  bool cursor_visible() const;
  uint8_t cursor_start() const;
  uint8_t cursor_end() const;
  void SetCursorShape(uint8_t start, uint8_t end);

  // Cells of the text page (0-based).
  uint8_t CharAt(int row, int col) const;
  uint8_t AttrAt(int row, int col) const;
  void PutCell(int row, int col, uint8_t ch, uint8_t attr);
  // Moves the window's rows up (lines > 0) or down (lines < 0); lines 0 or more than the
  // window's height blanks it. Rows and columns 0-based, inclusive.
  void Scroll(int lines, int top, int left, int bottom, int right, uint8_t fill_attr);
  // The BIOS teletype. CR, LF and backspace move the cursor; any other byte goes into the cell
  // at the cursor in that cell's attribute, and the cursor moves on, to the next row as soon as
  // the last column is filled. Going below the last row scrolls the screen up, the new row in
  // `fill` (by default the attribute of the bottom-right cell). The bell is the caller's to
  // ring: it moves nothing here.
  void Teletype(uint8_t ch, std::optional<uint8_t> fill = std::nullopt);

  // Ports this adapter answers; false when the port is not the adapter's.
  bool PortIn(uint16_t port, uint8_t& value);
  bool PortOut(uint16_t port, uint8_t value);

  // INT 10h; the bell of the teletype rings the speaker, and the alternate print-screen routine
  // is the printers' to select.
  void Interrupt10(Regs& r, Speaker& speaker, Printers& printers);

  // Bumped on every change the front end must show (cells are compared by the front end).
  uint64_t generation() const { return generation_; }
  void Touch() { ++generation_; }

 private:
  Memory& memory_;
  Adapter adapter_;
  uint8_t status_toggle_ = 0;
  uint8_t herc_toggle_ = 0;
  uint8_t gc_index_ = 0;
  uint8_t gc_regs_[16] = {};
  uint64_t generation_ = 0;
};

}  // namespace pc
