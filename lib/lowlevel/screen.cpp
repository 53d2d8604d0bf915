#include "lib/lowlevel/screen.h"

#include "pc/bda.h"
#include "pc/machine.h"

namespace kvy {

namespace {

// Waits for the start of a horizontal retrace: bit 0 of the status port low, then high. Writing
// to a CGA's memory outside the retrace shows as snow.
void WaitRetrace(uint16_t status_port) {
  while (pc::In(status_port) & 1) {
  }
  while (!(pc::In(status_port) & 1)) {
  }
}

}  // namespace

void FastPrint(const std::string& text, int row, int column, int attribute) {
  if (text.empty()) return;
  const uint16_t columns = pc::PeekWord(pc::bda::kSegment, pc::bda::kColumns);
  uint16_t offset = uint16_t(((row - 1) * columns + column - 1) * 2);
  const uint16_t equipment = pc::PeekWord(pc::bda::kSegment, pc::bda::kEquipment);
  if ((equipment & 0x30) == 0x30) {
    for (char ch : text) {
      pc::Poke(0xB000, offset++, uint8_t(ch));
      pc::Poke(0xB000, offset++, uint8_t(attribute));
    }
    return;
  }
  const uint16_t status = uint16_t(pc::PeekWord(pc::bda::kSegment, pc::bda::kCrtPort) + 6);
  for (char ch : text) {
    WaitRetrace(status);
    pc::Poke(0xB800, offset++, uint8_t(ch));
    WaitRetrace(status);
    pc::Poke(0xB800, offset++, uint8_t(attribute));
  }
}

}  // namespace kvy
