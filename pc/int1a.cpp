// INT 1Ah, the clock BIOS: function 00h reads the tick count the machine's clock keeps at
// 0040h:006Ch, and the midnight flag, which the read clears.
#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/memory.h"

namespace pc {

void Machine::Interrupt1A(Regs& r) {
  constexpr uint32_t kTicksLinear = 0x400 + bda::kTicks;
  if (r.ah() == 0x00) {
    SyncTicks();
    uint32_t t = memory_->Read32(kTicksLinear);
    r.cx = uint16_t(t >> 16);
    r.dx = uint16_t(t);
    r.set_al(memory_->Read8(0x400 + bda::kMidnight));
    memory_->Write8(0x400 + bda::kMidnight, 0);
    wait_.NoteClockReading(WaitPolicy::ClockReading::Ticks);
    wait_.IdlePoll();
  }
}

}  // namespace pc
