/*
 * Keeps the BIOS keyboard buffer, a ring of 16-bit key words in segment 0040h of the emulated
 * memory, along with the shift flags beside it. A key goes through Press, which translates it
 * under the Alt flag and pushes it at the tail; PeekWord, PopWord and WaitWord read at the head.
 * Equal pointers mean empty, so one slot stays unused: 16 words hold 15 keys. Programs can change
 * these bytes themselves, so the pointers and bounds are read anew at each call, and the wait
 * policy is told of activity or idle polling.
 */
#include "pc/keyboard.h"

#include <cctype>

#include "pc/bda.h"
#include "pc/idle.h"
#include "pc/memory.h"

namespace pc {

namespace {
constexpr uint16_t kSeg = bda::kSegment;

// The scan codes of the main block of a US keyboard, by character.
struct CharScan {
  char c;
  uint8_t scan;
};
// Letters stand in lower case only, and shifted symbols carry the code of the key they share, as
// '!' and '1' do.
constexpr CharScan kCharScans[] = {
    {'1', 0x02}, {'2', 0x03}, {'3', 0x04}, {'4', 0x05}, {'5', 0x06}, {'6', 0x07}, {'7', 0x08},
    {'8', 0x09}, {'9', 0x0A}, {'0', 0x0B}, {'-', 0x0C}, {'=', 0x0D}, {'q', 0x10}, {'w', 0x11},
    {'e', 0x12}, {'r', 0x13}, {'t', 0x14}, {'y', 0x15}, {'u', 0x16}, {'i', 0x17}, {'o', 0x18},
    {'p', 0x19}, {'[', 0x1A}, {']', 0x1B}, {'a', 0x1E}, {'s', 0x1F}, {'d', 0x20}, {'f', 0x21},
    {'g', 0x22}, {'h', 0x23}, {'j', 0x24}, {'k', 0x25}, {'l', 0x26}, {';', 0x27}, {'\'', 0x28},
    {'`', 0x29}, {'\\', 0x2B}, {'z', 0x2C}, {'x', 0x2D}, {'c', 0x2E}, {'v', 0x2F}, {'b', 0x30},
    {'n', 0x31}, {'m', 0x32}, {',', 0x33}, {'.', 0x34}, {'/', 0x35}, {' ', 0x39},
    {'!', 0x02}, {'@', 0x03}, {'#', 0x04}, {'$', 0x05}, {'%', 0x06}, {'^', 0x07}, {'&', 0x08},
    {'*', 0x09}, {'(', 0x0A}, {')', 0x0B}, {'_', 0x0C}, {'+', 0x0D}, {'{', 0x1A}, {'}', 0x1B},
    {':', 0x27}, {'"', 0x28}, {'~', 0x29}, {'|', 0x2B}, {'<', 0x33}, {'>', 0x34}, {'?', 0x35},
    {'\r', 0x1C}, {'\x1b', 0x01}, {'\b', 0x0E}, {'\t', 0x0F},
};
}  // namespace

uint8_t ScanCodeOfChar(char c) {
  // The cast keeps characters above 7Fh from reaching tolower as negative numbers, which is
  // undefined.
  char lc = char(std::tolower(uint8_t(c)));
  for (const auto& cs : kCharScans)
    if (cs.c == lc || cs.c == c) return cs.scan;
  // 03h becomes 'c' and gives 2Eh. Backspace, Tab and Enter are also in this range but were found
  // in the table above, so they keep their own keys. 0 means that no key has the character.
  if (c >= 1 && c <= 26) return ScanCodeOfChar(char('a' + c - 1));  // Ctrl+letter
  return 0;
}

Keyboard::Keyboard(Memory& memory, WaitPolicy& wait) : memory_(memory), wait_(wait) {}

bool Keyboard::AltHeld() const { return memory_.Get8(kSeg, bda::kKbdFlags) & bda::kAltBit; }

void Keyboard::SetModifier(Modifier mod, bool down) {
  Memory& mem = memory_;
  uint8_t f1 = mem.Get8(kSeg, bda::kKbdFlags);
  uint8_t f2 = mem.Get8(kSeg, bda::kKbdFlags2);
  // Sets or clears a single bit, leaving the other flags alone. Alt and Ctrl are recorded in both
  // flag bytes, the shift keys in the first only.
  auto set = [&](uint8_t& f, uint8_t bit) { f = down ? uint8_t(f | bit) : uint8_t(f & ~bit); };
  switch (mod) {
    case Modifier::Alt: set(f1, 0x08); set(f2, 0x02); break;
    case Modifier::Ctrl: set(f1, 0x04); set(f2, 0x01); break;
    case Modifier::LeftShift: set(f1, 0x02); break;
    case Modifier::RightShift: set(f1, 0x01); break;
  }
  mem.Set8(kSeg, bda::kKbdFlags, f1);
  mem.Set8(kSeg, bda::kKbdFlags2, f2);
  wait_.Activity();
}

std::optional<uint16_t> Keyboard::Translate(uint8_t scan_code, uint8_t ascii) const {
  // The scan code goes in the high byte and the character in the low one: 'a' is 1E61h.
  if (!AltHeld()) return uint16_t((scan_code << 8) | ascii);
  // Alt with a key of the top row gives the codes 78h-83h; with any other key the key's own
  // scan code and no character. Alt with a function key moves it to 68h-71h.
  if (scan_code == scan::kEnter || scan_code == scan::kEsc || scan_code == scan::kBackspace)
    return std::nullopt;
  uint8_t s = scan_code;
  // Alt+1 turns 02h into 78h and gives 7800h, Alt+F1 gives 6800h, and Alt+A keeps its code as
  // 1E00h.
  if (s >= 0x02 && s <= 0x0D) s = uint8_t(s - 0x02 + 0x78);
  else if (s >= scan::kF1 && s <= scan::kF10) s = uint8_t(s - scan::kF1 + 0x68);
  return uint16_t(s << 8);
}

bool Keyboard::Press(uint8_t scan_code, uint8_t ascii) {
  std::optional<uint16_t> word = Translate(scan_code, ascii);
  // A combination that produces no key counts as handled; false is returned only when the buffer
  // is full.
  if (!word) return true;
  wait_.Activity();
  return PushWord(*word);
}

namespace {

// Where the next key goes: the tail as the BIOS would use it, and the tail after it.
struct TailSlot {
  uint16_t tail, next;
  bool full;
};

struct Bounds {
  uint16_t start, end;
};

// The buffer's bounds from 0080h/0082h, or the standard ones when a program spoiled them.
Bounds BufferBounds(const Memory& mem) {
  uint16_t start = mem.Get16(kSeg, bda::kKbdBufStart);
  uint16_t end = mem.Get16(kSeg, bda::kKbdBufEnd);
  // The ring must lie between the standard start and 0100h and hold at least two words, since a
  // single slot could never take a key. This also keeps the size in Count above zero.
  if (start < bda::kKbdBuffer || end > 0x100 || start + 2 >= end) {
    start = bda::kKbdBuffer;
    end = bda::kKbdBufferEnd;
  }
  return {start, end};
}

TailSlot NextSlot(const Memory& mem) {
  const auto [start, end] = BufferBounds(mem);
  uint16_t head = mem.Get16(kSeg, bda::kKbdHead);
  uint16_t tail = mem.Get16(kSeg, bda::kKbdTail);
  // A tail outside the ring, or an odd number of bytes from its start, falls back to the start.
  // Nothing is written here; PushWord stores the corrected pointer.
  if (tail < start || tail >= end || (tail & 1) != (start & 1)) tail = start;
  uint16_t next = uint16_t(tail + 2);
  if (next >= end) next = start;
  return {tail, next, next == head};
}

}  // namespace

bool Keyboard::HasRoom() const { return !NextSlot(memory_).full; }

int Keyboard::Count() const {
  const Memory& mem = memory_;
  const auto [start, end] = BufferBounds(mem);
  const int size = end - start;
  // The remainder keeps its sign in C++, so a wrapped ring needs the size added: head 3Ah, tail
  // 20h and size 32 give -26, then 6 bytes, which is 3 keys.
  const int used = (int(mem.Get16(kSeg, bda::kKbdTail)) - int(mem.Get16(kSeg, bda::kKbdHead))) % size;
  return (used < 0 ? used + size : used) / 2;
}

bool Keyboard::PushWord(uint16_t word) {
  Memory& mem = memory_;
  const auto [tail, next, full] = NextSlot(mem);
  if (full) return false;  // the BIOS beeps and drops the key
  // The word is in place before the tail moves past it and makes it visible to readers.
  mem.Set16(kSeg, tail, word);
  mem.Set16(kSeg, bda::kKbdTail, next);
  wait_.Activity();
  return true;
}

bool Keyboard::Empty() const {
  const Memory& mem = memory_;
  return mem.Get16(kSeg, bda::kKbdHead) == mem.Get16(kSeg, bda::kKbdTail);
}

std::optional<uint16_t> Keyboard::PeekWord() const {
  const Memory& mem = memory_;
  uint16_t head = mem.Get16(kSeg, bda::kKbdHead);
  if (head == mem.Get16(kSeg, bda::kKbdTail)) return std::nullopt;
  // Whatever a program poked into the pointer, the word is read inside segment 0040h.
  return mem.Get16(kSeg, head);
}

std::optional<uint16_t> Keyboard::PopWord() {
  Memory& mem = memory_;
  uint16_t head = mem.Get16(kSeg, bda::kKbdHead);
  if (head == mem.Get16(kSeg, bda::kKbdTail)) return std::nullopt;
  uint16_t word = mem.Get16(kSeg, head);
  uint16_t start = mem.Get16(kSeg, bda::kKbdBufStart);
  uint16_t end = mem.Get16(kSeg, bda::kKbdBufEnd);
  if (start < bda::kKbdBuffer || end > 0x100 || start + 2 >= end) {
    start = bda::kKbdBuffer;
    end = bda::kKbdBufferEnd;
  }
  uint16_t next = uint16_t(head + 2);
  // Covers both the normal wrap at the end and a head that a program moved out of the ring: after
  // this key, reading goes on at the start.
  if (next >= end || next < start) next = start;
  mem.Set16(kSeg, bda::kKbdHead, next);
  // Counts keys really taken; Flush drops keys without counting them.
  ++taken_;
  return word;
}

void Keyboard::Flush() {
  Memory& mem = memory_;
  // Moves the head up to the tail, so the buffer is empty while the old words stay in memory.
  mem.Set16(kSeg, bda::kKbdHead, mem.Get16(kSeg, bda::kKbdTail));
}

uint16_t Keyboard::WaitWord() {
  for (;;) {
    if (auto w = PopWord()) {
      wait_.Activity();
      return *w;
    }
    // There is no time limit: the loop ends only when a key arrives, so IdlePoll has to give the
    // source of keys a chance to run.
    wait_.IdlePoll();
  }
}

}  // namespace pc
