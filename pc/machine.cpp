#include "pc/machine.h"

#include <csignal>

#include "pc/bda.h"
#include "pc/console.h"
#include "pc/disk.h"
#include "pc/dos.h"
#include "pc/printers.h"
#include "pc/spooler.h"

namespace pc {

namespace {
Machine* g_current = nullptr;
uint64_t g_machines_made = 0;
constexpr uint32_t kTicksLinear = 0x400 + bda::kTicks;
constexpr uint32_t kFlagsLinear = 0x400 + bda::kKbdFlags;

// The offset a set date or time left in the machine state. DOS dates run from 1980 to 2099, so
// no offset a program set spans more than a few centuries; a damaged record that claims more
// would carry the clock past what it can count, and the machine keeps the host's time instead.
std::optional<int64_t> ParseOffset(const std::optional<std::string>& s) {
  if (!s) return std::nullopt;
  constexpr int64_t kLimit = int64_t(400) * 366 * kMicrosPerDay;
  try {
    int64_t v = std::stoll(*s);
    if (v < -kLimit || v > kLimit) return std::nullopt;
    return v;
  } catch (...) {
    return std::nullopt;
  }
}

// A printer sink or a file whose reader has gone must be an error the program sees, never a
// signal that ends it with the terminal left raw. Programs started from here get the usual
// disposition back before they run.
void IgnoreBrokenPipes() {
  static const bool done = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)done;
}
}  // namespace

Machine::Machine(MachineConfig config, std::filesystem::path root, std::unique_ptr<Clock> clock)
    : config_(std::move(config)),
      serial_(++g_machines_made),
      root_(std::move(root)),
      state_(root_.empty() ? StateStore() : StateStore(root_ / "state")),
      memory_(std::make_unique<Memory>()),
      clock_(clock ? std::move(clock) : std::make_unique<HostClock>()),
      wait_(*this),
      video_(*memory_, config_.adapter),
      keyboard_(*memory_, wait_),
      mouse_(*clock_, video_, wait_, config_.mouse),
      speaker_(*this) {
  IgnoreBrokenPipes();
  time_offset_ = ParseOffset(state_.Read("clock")).value_or(0);
  PowerOnBda();
  video_.SetTextMode(25);
  console_ = std::make_unique<Console>();
  dos_ = std::make_unique<Dos>(*this);
  printers_ = std::make_unique<Printers>(*this);
  spooler_ = std::make_unique<Spooler>(*this);
  disk_ = std::make_unique<Disk>(config_.disk, state_);
  SyncTicks();
  // What programs stopped while they replaced a file left aside on the drives goes now.
  std::vector<std::filesystem::path> drive_roots;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (auto r = dos_->drives().DriveRoot(letter); !r.empty()) drive_roots.push_back(r);
  state_.ClearLeftoverCopies(drive_roots);
}

Machine::~Machine() {
  if (g_current == this) g_current = nullptr;
}

void Machine::PowerOnBda() {
  Memory& mem = *memory_;
  const uint16_t seg = bda::kSegment;
  // Equipment word: bits 4-5 give the video mode at power-on (11 = monochrome, 10 = 80-column
  // colour); one diskette drive, a math-free 8088 as the suite expects nothing more.
  uint16_t equip = 0x0001 | (video_.monochrome() ? 0x0030 : 0x0020);
  uint16_t printers = 0;
  for (uint16_t p : config_.lpt) printers += p != 0;
  equip |= uint16_t((printers & 3) << 14);
  mem.Set16(seg, bda::kEquipment, equip);
  for (int i = 0; i < 4; ++i) mem.Set16(seg, uint16_t(bda::kPrinterTable + 2 * i), config_.lpt[i]);
  mem.Set16(seg, bda::kKbdHead, bda::kKbdBuffer);
  mem.Set16(seg, bda::kKbdTail, bda::kKbdBuffer);
  mem.Set16(seg, bda::kKbdBufStart, bda::kKbdBuffer);
  mem.Set16(seg, bda::kKbdBufEnd, bda::kKbdBufferEnd);
  mem.Set16(seg, bda::kCrtPort, video_.crt_port());
  // The EGA information byte: zero on CGA and MDA; an EGA or VGA with 256 KiB and the display
  // active otherwise.
  bool ega_class = video_.adapter() == Adapter::Ega || video_.adapter() == Adapter::Vga;
  mem.Set8(seg, bda::kEgaInfo, ega_class ? 0x60 : 0x00);
  mem.Set8(bda::kPrtScSegment, bda::kPrtScStatus, 0);
}

uint8_t Machine::Peek(uint16_t seg, uint16_t off) {
  uint32_t lin = Memory::Linear(seg, off);
  if (lin >= kTicksLinear && lin < kTicksLinear + 5) {
    SyncTicks();
    // The four bytes of the count change with every tick, the midnight flag once a day.
    wait_.NoteClockReading(lin < kTicksLinear + 4 ? WaitPolicy::ClockReading::Ticks
                                                  : WaitPolicy::ClockReading::Date);
    wait_.IdlePoll();
  } else if (lin == kFlagsLinear || lin == kFlagsLinear + 1) {
    wait_.IdlePoll();
  }
  return memory_->Read8(lin);
}

void Machine::Poke(uint16_t seg, uint16_t off, uint8_t value) {
  uint32_t lin = Memory::Linear(seg, off);
  const bool changed = memory_->Read8(lin) != value;
  memory_->Write8(lin, value);
  constexpr uint32_t kPrinterTableLinear = 0x400 + bda::kPrinterTable;
  if (lin >= kPrinterTableLinear && lin < kPrinterTableLinear + 8) printers_->TableWritten();
  // The screen counts as changed only when a byte of it does: the tools rewrite their clock line
  // on every pass, mostly with what is already there.
  if (changed && lin >= Memory::Linear(video_.segment(), 0) &&
      lin < Memory::Linear(video_.segment(), 0) + 0x8000)
    video_.Touch();
}

uint8_t Machine::In(uint16_t port) {
  uint8_t v = 0xFF;
  if (video_.PortIn(port, v)) return v;
  if (speaker_.PortIn(port, v)) return v;
  if (printers_->PortIn(port, v)) return v;
  return 0xFF;
}

void Machine::Out(uint16_t port, uint8_t value) {
  if (video_.PortOut(port, value)) return;
  if (speaker_.PortOut(port, value)) return;
  if (printers_->PortOut(port, value)) return;
}

void Machine::Interrupt(int number, Regs& r) {
  switch (number) {
    case 0x05: printers_->Interrupt05(r); break;
    case 0x10: video_.Interrupt10(r, speaker_, *printers_); break;
    case 0x13: disk_->Interrupt13(r); break;
    case 0x16: keyboard_.Interrupt16(r); break;
    case 0x17: printers_->Interrupt17(r); break;
    case 0x1A: Interrupt1A(r); break;
    case 0x21: dos_->Interrupt21(r); break;
    case 0x2F: spooler_->Interrupt2F(r); break;
    case 0x33: mouse_.Interrupt33(r); break;
    default: break;  // no handler: the interrupt returns at once
  }
}

int64_t Machine::NowMicros() { return clock_->LocalMicros() + time_offset_; }
DateTime Machine::Now() { return DateTimeFromMicros(NowMicros()); }

uint32_t Machine::TicksSinceMidnight() {
  uint32_t t = TicksFromMicrosOfDay(MicrosOfDay(NowMicros()));
  return t >= kTicksPerDay ? kTicksPerDay - 1 : t;
}

void Machine::SyncTicks() {
  int64_t now = NowMicros();
  int64_t day = now >= 0 ? now / kMicrosPerDay : (now - kMicrosPerDay + 1) / kMicrosPerDay;
  if (last_day_ != 0 && day > last_day_) memory_->Write8(0x400 + bda::kMidnight, 1);
  last_day_ = day;
  memory_->Write32(kTicksLinear, TicksSinceMidnight());
}

void Machine::SetDateTimeOffset(int64_t micros) {
  time_offset_ = micros;
  state_.Write("clock", std::to_string(micros) + "\n");
  last_day_ = 0;
  SyncTicks();
}

void Machine::ReloadDateTimeOffset() {
  auto offset = ParseOffset(state_.Read("clock"));
  if (offset && *offset != time_offset_) SetDateTimeOffset(*offset);
}

void Machine::ReloadState() {
  if (!state_.persistent()) return;
  ReloadDateTimeOffset();
  printers_->LoadTable();
  spooler_->Reload();
}

FarPtr Machine::AllocData(size_t bytes) {
  // The data area runs from 2000h:0000 to 8FFFh:FFFFh; it is used round and round, which is
  // plenty for the short-lived buffers the suite hands to DOS.
  constexpr uint32_t kStart = uint32_t(kDataSegment) * 16;
  constexpr uint32_t kEnd = 0x90000;
  bytes = (bytes + 15) & ~size_t(15);
  if (bytes > 0xFFF0) bytes = 0xFFF0;
  if (kStart + data_next_ + bytes > kEnd) data_next_ = 0;
  uint32_t lin = kStart + data_next_;
  data_next_ += uint32_t(bytes);
  return FarPtr{uint16_t(lin >> 4), uint16_t(lin & 15)};
}

FarPtr Machine::StoreBytes(const std::string& bytes) {
  FarPtr p = AllocData(bytes.size() + 1);
  memory_->WriteBytes(p.seg, p.off, bytes);
  memory_->Set8(p.seg, uint16_t(p.off + bytes.size()), 0);
  return p;
}

void Machine::set_command_tail(const std::string& tail) {
  command_tail_.clear();
  for (char c : tail) command_tail_.push_back(char(std::toupper(uint8_t(c))));
  // The PSP keeps the tail at 80h: its length, the text and CR.
  std::string t = command_tail_.substr(0, 126);
  memory_->Set8(kPspSegment, 0x80, uint8_t(t.size()));
  memory_->WriteBytes(kPspSegment, 0x81, t + "\r");
}

Machine& CurrentMachine() {
  if (!g_current) throw std::logic_error("no current machine");
  return *g_current;
}
bool HasCurrentMachine() { return g_current != nullptr; }
void SetCurrentMachine(Machine* m) { g_current = m; }

}  // namespace pc
