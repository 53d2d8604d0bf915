// Named cells of the BIOS data area (segment 0040h) and the print-screen status byte (0050h:0000h).
#pragma once
#include <cstdint>

namespace pc::bda {

constexpr uint16_t kSegment = 0x0040;

constexpr uint16_t kPrinterTable = 0x0008;   // four words: LPT1..LPT4 base ports
constexpr uint16_t kEquipment = 0x0010;      // equipment word; bits 4-5 = initial video mode
constexpr uint16_t kKbdFlags = 0x0017;       // shift flags: bit 3 Alt, bit 2 Ctrl, bits 1/0 shifts
constexpr uint16_t kKbdFlags2 = 0x0018;      // bit 1 left Alt down, bit 0 left Ctrl down
constexpr uint16_t kKbdHead = 0x001A;        // offset in segment 0040h of the next key to read
constexpr uint16_t kKbdTail = 0x001C;        // offset where the next key is stored
constexpr uint16_t kKbdBuffer = 0x001E;      // ring buffer 001Eh..003Dh, 16 words
constexpr uint16_t kKbdBufferEnd = 0x003E;
constexpr uint16_t kVideoMode = 0x0049;
constexpr uint16_t kColumns = 0x004A;        // word: columns on screen
constexpr uint16_t kPageSize = 0x004C;
constexpr uint16_t kPageStart = 0x004E;
constexpr uint16_t kCursorPos = 0x0050;      // page 0: column byte, then row byte (0-based)
constexpr uint16_t kCursorShape = 0x0060;    // end line byte, then start line byte (bit 5: hidden)
constexpr uint16_t kActivePage = 0x0062;
constexpr uint16_t kCrtPort = 0x0063;        // word: CRT controller index port (3B4h or 3D4h)
constexpr uint16_t kTicks = 0x006C;          // dword: clock ticks since midnight
constexpr uint16_t kMidnight = 0x0070;       // midnight passed since last read
constexpr uint16_t kKbdBufStart = 0x0080;    // word: ring buffer start offset
constexpr uint16_t kKbdBufEnd = 0x0082;      // word: ring buffer end offset
constexpr uint16_t kRows = 0x0084;           // rows on screen minus 1
constexpr uint16_t kCharHeight = 0x0085;     // word: scan lines per character
constexpr uint16_t kEgaInfo = 0x0087;        // 0 on CGA and MDA

constexpr uint16_t kPrtScSegment = 0x0050;   // 0050h:0000h print-screen status
constexpr uint16_t kPrtScStatus = 0x0000;

constexpr uint8_t kAltBit = 0x08;

}  // namespace pc::bda
