// The keyboard hardware and the BIOS keyboard service. Keys live in the ring buffer of the BIOS
// data area (head 001Ah, tail 001Ch, buffer 001Eh-003Dh): every read takes them from there, so a
// poke of head := tail empties it.
#pragma once
#include <cstdint>
#include <optional>

#include "pc/types.h"

namespace pc {

class Memory;
class WaitPolicy;

// Scan codes of the keys the suite names.
namespace scan {
constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39;
constexpr uint8_t kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40, kF7 = 0x41,
                  kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kF11 = 0x85, kF12 = 0x86;
constexpr uint8_t kHome = 0x47, kUp = 0x48, kPgUp = 0x49, kLeft = 0x4B, kCenter = 0x4C, kRight = 0x4D,
                  kEnd = 0x4F, kDown = 0x50, kPgDn = 0x51, kIns = 0x52, kDel = 0x53;
constexpr uint8_t kCtrlLeft = 0x73, kCtrlRight = 0x74, kCtrlEnd = 0x75, kCtrlPgDn = 0x76,
                  kCtrlHome = 0x77, kCtrlPgUp = 0x84;
}  // namespace scan

// The scan code of the key that types this character on a US keyboard (0 when none).
uint8_t ScanCodeOfChar(char c);

enum class Modifier { Alt, Ctrl, LeftShift, RightShift };

class Keyboard {
 public:
  Keyboard(Memory& memory, WaitPolicy& wait);

  // Hardware events from a front end. A key press is translated with the flag bytes as they
  // stand at this moment: with Alt held it becomes 00h + its (Alt) scan code, else the
  // character `ascii` (00h for extended keys) + its scan code. Returns false when the buffer
  // was full and the key was lost.
  bool Press(uint8_t scan_code, uint8_t ascii);
  // The BIOS word of a key pressed now; none for the keys the BIOS ignores with Alt held.
  std::optional<uint16_t> Translate(uint8_t scan_code, uint8_t ascii) const;
  // A BIOS key word straight into the buffer, untranslated.
  bool PushWord(uint16_t word);
  void SetModifier(Modifier mod, bool down);
  bool AltHeld() const;

  // The ring buffer.
  bool Empty() const;
  // Whether one more key fits; a front end keeps what does not in its own queue.
  bool HasRoom() const;
  // The keys in the buffer, and how many reads have taken one out so far: a buffer that holds
  // fewer keys than were put in minus those read was emptied by the program.
  int Count() const;
  uint64_t taken() const { return taken_; }
  std::optional<uint16_t> PeekWord() const;
  std::optional<uint16_t> PopWord();
  void Flush();

  // Waits (polling the machine) for a key word and takes it.
  uint16_t WaitWord();

  void Interrupt16(Regs& r);

 private:
  Memory& memory_;
  WaitPolicy& wait_;
  uint64_t taken_ = 0;
};

}  // namespace pc
