// What a program may do to the PC directly, as its original language let it: read and write
// memory, read and write ports, raise software interrupts, and keep buffers in its data area for
// the records it hands to DOS and the BIOS. The programs include this and the runtime's headers,
// never the machine itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "pc/types.h"

namespace pc {

// PEEK and POKE. Reads of the keyboard flags and the tick count are polls.
uint8_t Peek(uint16_t seg, uint16_t off);
void Poke(uint16_t seg, uint16_t off, uint8_t value);
uint16_t PeekWord(uint16_t seg, uint16_t off);
void PokeWord(uint16_t seg, uint16_t off, uint16_t value);
// Runs of bytes, as a program copies a record in or out of a buffer; none of these is a poll.
std::string PeekBytes(uint16_t seg, uint16_t off, size_t n);
// A text ending at the first byte `terminator` (not included), at most `limit` bytes.
std::string PeekUntil(uint16_t seg, uint16_t off, char terminator, size_t limit = 65536);
void PokeBytes(uint16_t seg, uint16_t off, std::string_view bytes);

// INP and OUT.
uint8_t In(uint16_t port);
void Out(uint16_t port, uint8_t value);

// Raises interrupt `number` with registers from `in`; all registers and the flags come back in
// `out` (which may be `in`). DS and ES are the program's data segment.
void CallInterrupt(int number, const InterruptRegisters& in, InterruptRegisters& out);
// The same with DS and ES; -1 keeps the current segment register.
void CallInterruptX(int number, const InterruptRegistersEx& in, InterruptRegistersEx& out);
// An idle loop of this many iterations.
void Idle(int64_t iterations);

// Room in the program's data area for a string or record handed to DOS or the BIOS. The area
// is used round and round, which is plenty for the short-lived buffers the suite hands over.
FarPtr AllocData(size_t bytes);
// A copy of bytes there, with a zero byte after them.
FarPtr StoreBytes(const std::string& bytes);

// Tells this run apart from every other one made in the process (tests run one program after
// another in one process, each on a new machine).
uint64_t RunSerial();

// A variable of a program that lives as long as one run of it: it starts afresh, as at program
// start, on every new machine.
template <class T>
class RunStatic {
 public:
  T& get() {
    const uint64_t serial = RunSerial();
    if (owner_ != serial) {
      value_ = T{};
      owner_ = serial;
    }
    return value_;
  }

 private:
  T value_{};
  uint64_t owner_ = 0;
};

}  // namespace pc
