/*
 * Forwards memory, port and interrupt access to the current machine, which is looked up on each
 * call, so nothing is kept here between runs.
 */
#include "pc/access.h"

#include "pc/machine.h"

namespace pc {

uint8_t Peek(uint16_t seg, uint16_t off) { return CurrentMachine().Peek(seg, off); }
void Poke(uint16_t seg, uint16_t off, uint8_t value) { CurrentMachine().Poke(seg, off, value); }
// The low byte comes first, and the offset wraps within the segment: a word at FFFFh takes its
// high byte from 0000h.
uint16_t PeekWord(uint16_t seg, uint16_t off) {
  return uint16_t(Peek(seg, off) | (Peek(seg, uint16_t(off + 1)) << 8));
}
void PokeWord(uint16_t seg, uint16_t off, uint16_t value) {
  Poke(seg, off, uint8_t(value));
  Poke(seg, uint16_t(off + 1), uint8_t(value >> 8));
}

// Reads the memory directly and not through the machine's Peek, so it does not count as a poll.
std::string PeekBytes(uint16_t seg, uint16_t off, size_t n) {
  return CurrentMachine().memory().ReadBytes(seg, off, n);
}
std::string PeekUntil(uint16_t seg, uint16_t off, char terminator, size_t limit) {
  return CurrentMachine().memory().ReadUntil(seg, off, terminator, limit);
}
void PokeBytes(uint16_t seg, uint16_t off, std::string_view bytes) {
  CurrentMachine().memory().WriteBytes(seg, off, bytes);
}

FarPtr AllocData(size_t bytes) { return CurrentMachine().AllocData(bytes); }
FarPtr StoreBytes(const std::string& bytes) { return CurrentMachine().StoreBytes(bytes); }

uint64_t RunSerial() { return CurrentMachine().serial(); }

uint8_t In(uint16_t port) { return CurrentMachine().In(port); }
void Out(uint16_t port, uint8_t value) { CurrentMachine().Out(port, value); }
void Idle(int64_t iterations) { CurrentMachine().wait().Idle(iterations); }

// Works on a copy with DS and ES left at their defaults, then copies back the registers this form
// has.
void CallInterrupt(int number, const InterruptRegisters& in, InterruptRegisters& out) {
  InterruptRegistersEx x;
  x.ax = in.ax, x.bx = in.bx, x.cx = in.cx, x.dx = in.dx;
  x.bp = in.bp, x.si = in.si, x.di = in.di, x.flags = in.flags;
  CallInterruptX(number, x, x);
  out.ax = x.ax, out.bx = x.bx, out.cx = x.cx, out.dx = x.dx;
  out.bp = x.bp, out.si = x.si, out.di = x.di, out.flags = x.flags;
}

// The inputs are copied to r before out is written, so both may be the same object. A number
// outside 0 to 255 raises nothing, and the input registers come back.
void CallInterruptX(int number, const InterruptRegistersEx& in, InterruptRegistersEx& out) {
  Machine& m = CurrentMachine();
  Regs r;
  r.ax = uint16_t(in.ax), r.bx = uint16_t(in.bx), r.cx = uint16_t(in.cx), r.dx = uint16_t(in.dx);
  r.bp = uint16_t(in.bp), r.si = uint16_t(in.si), r.di = uint16_t(in.di);
  r.flags = uint16_t(in.flags);
  // -1 has to be tested before the cast, which would turn it into segment FFFFh.
  r.ds = in.ds == -1 ? Machine::kDataSegment : uint16_t(in.ds);
  r.es = in.es == -1 ? Machine::kDataSegment : uint16_t(in.es);
  if (number >= 0 && number <= 255) m.Interrupt(number, r);
  out.ax = r.ax, out.bx = r.bx, out.cx = r.cx, out.dx = r.dx;
  out.bp = r.bp, out.si = r.si, out.di = r.di, out.flags = r.flags;
  out.ds = r.ds, out.es = r.es;
}

}  // namespace pc
