// INT 10h, the video BIOS: the register interface of the adapter in video.cpp.
#include "pc/video.h"

#include "pc/bda.h"
#include "pc/memory.h"
#include "pc/printers.h"
#include "pc/speaker.h"

namespace pc {

void Video::Interrupt10(Regs& r, Speaker& speaker, Printers& printers) {
  switch (r.ah()) {
    case 0x00: {  // set mode: the text modes 2, 3 and 7 give 80 x 25
      uint8_t mode = r.al() & 0x7F;
      if (mode == 2 || mode == 3 || mode == 7) SetTextMode(25);
      break;
    }
    case 0x01: SetCursorShape(r.ch(), r.cl()); break;
    case 0x02:
      if (r.bh() == 0) SetCursor(r.dh(), r.dl());
      break;
    case 0x03:
      r.set_dh(uint8_t(cursor_row()));
      r.set_dl(uint8_t(cursor_col()));
      r.set_ch(cursor_start());
      r.set_cl(cursor_end());
      break;
    case 0x05: break;  // one page is all the suite uses
    case 0x06:
    case 0x07: {
      int lines = r.al();  // 0 blanks the window
      Scroll(r.ah() == 0x06 ? lines : -lines, r.ch(), r.cl(), r.dh(), r.dl(), r.bh());
      break;
    }
    case 0x08: {
      int row = cursor_row(), col = cursor_col();
      r.set_al(CharAt(row, col));
      r.set_ah(AttrAt(row, col));
      break;
    }
    case 0x09:
    case 0x0A: {
      int row = cursor_row(), col = cursor_col();
      for (int i = 0; i < r.cx && col + i < 80 * 50; ++i) {
        int cc = col + i, rr = row + cc / 80;
        cc %= 80;
        if (rr >= rows()) break;
        uint8_t attr = r.ah() == 0x09 ? r.bl() : AttrAt(rr, cc);
        PutCell(rr, cc, r.al(), attr);
      }
      break;
    }
    case 0x0E:
      if (r.al() == 0x07) speaker.Bell();
      Teletype(r.al());
      break;
    case 0x0F:
      r.set_al(memory_.Get8(bda::kSegment, bda::kVideoMode));
      r.set_ah(80);
      r.set_bh(0);
      break;
    case 0x11:
      // Character generator: the 8 x 8 font gives 43 rows on an EGA and 50 on a VGA.
      if (r.al() == 0x12 || r.al() == 0x02) {
        if (adapter_ == Adapter::Vga) SetTextMode(50);
        else if (adapter_ == Adapter::Ega) SetTextMode(43);
      } else if (r.al() == 0x11 || r.al() == 0x14 || r.al() == 0x01 || r.al() == 0x04) {
        if (adapter_ == Adapter::Vga || adapter_ == Adapter::Ega) SetTextMode(25);
      }
      break;
    case 0x12:
      if (r.bl() == 0x20) printers.SelectAltPrintScreen();
      else if (r.bl() == 0x10 && (adapter_ == Adapter::Ega || adapter_ == Adapter::Vga)) {
        r.set_bh(monochrome() ? 1 : 0);
        r.set_bl(3);  // 256 KiB
        r.cx = 0x0009;
      }
      break;
    case 0x1A:
      if (r.al() == 0 && adapter_ == Adapter::Vga) {
        r.set_al(0x1A);
        r.set_bl(0x08);
        r.set_bh(0x00);
      }
      break;
    default: break;
  }
}

}  // namespace pc
