/*
 * Copies runs of bytes between host strings and the emulated address space, one byte at a time
 * through the segment:offset accessors.
 */
#include "pc/memory.h"

namespace pc {

std::string Memory::ReadBytes(uint16_t seg, uint16_t off, size_t n) const {
  std::string out;
  out.reserve(n);
  // With off 0xFFFE and n 4, the offsets read are 0xFFFE, 0xFFFF, 0 and 1.
  for (size_t i = 0; i < n; ++i) out.push_back(char(Get8(seg, uint16_t(off + i))));
  return out;
}

void Memory::WriteBytes(uint16_t seg, uint16_t off, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size(); ++i) Set8(seg, uint16_t(off + i), uint8_t(bytes[i]));
}

std::string Memory::ReadUntil(uint16_t seg, uint16_t off, char terminator, size_t limit) const {
  std::string out;
  for (size_t i = 0; i < limit; ++i) {
    char c = char(Get8(seg, uint16_t(off + i)));
    if (c == terminator) break;
    out.push_back(c);
  }
  return out;
}

}  // namespace pc
