#include "printer/spoolmnu.h"

#include <cctype>

#include "lib/center.h"
#include "lib/kwutil5/boxes.h"
#include "lib/toolframe.h"
#include "lib/wipe.h"
#include "pc/access.h"
#include "pc/runtime.h"

namespace kvy {

// ---- The spooler calls ----

namespace {

constexpr int kMultiplex = 0x2F;
constexpr int kCarry = 0x0001;
// The spooler's name buffer: 63 characters and the NUL. The queue it hands back is made of
// entries of the same size.
constexpr size_t kNameBufferSize = 64;
constexpr size_t kQueueEntrySize = 64;
constexpr size_t kPacketSize = 5;

// What the routines keep for one run of the program: the name buffer and the submit packet in
// the program's data segment, the walk through a frozen queue, and whether this program froze it.
struct SpoolState {
  bool ready = false;  // the buffers are placed
  pc::FarPtr buffer;
  pc::FarPtr packet;
  pc::FarPtr position;
  bool held = false;
};

pc::RunStatic<SpoolState> spool;

std::string PacketBytes(const pc::FarPtr& buffer) {
  // Level 0, then the far pointer (offset first) to the name buffer.
  return {'\0', char(buffer.off & 0xFF), char(buffer.off >> 8), char(buffer.seg & 0xFF),
          char(buffer.seg >> 8)};
}

pc::FarPtr At(const pc::FarPtr& base, size_t offset) {
  return {base.seg, uint16_t(base.off + offset)};
}

SpoolState& State() {
  SpoolState& s = spool.get();
  if (!s.ready) {
    pc::FarPtr block = pc::AllocData(kNameBufferSize + kPacketSize);
    s.buffer = block;
    s.packet = At(block, kNameBufferSize);
    s.ready = true;
  }
  return s;
}

pc::InterruptRegistersEx Call(int function, const pc::FarPtr* dsdx = nullptr) {
  pc::InterruptRegistersEx r;
  r.ax = 0x0100 | function;
  if (dsdx) {
    r.ds = dsdx->seg;
    r.dx = dsdx->off;
  }
  pc::CallInterruptX(kMultiplex, r, r);
  return r;
}

bool Carry(const pc::InterruptRegistersEx& r) { return (r.flags & kCarry) != 0; }

// A name that does not fit the buffer is not sent at all: cut short it could name, or with
// wildcards remove, other files than the user meant.
bool CopyName(SpoolState& s, const std::string& text) {
  if (text.empty() || text.size() >= kNameBufferSize) return false;
  std::string bytes = text;
  bytes.push_back('\0');
  pc::PokeBytes(s.buffer.seg, s.buffer.off, bytes);
  return true;
}

}  // namespace

int16_t PrintInstalled() {
  State();
  pc::InterruptRegistersEx r = Call(0x00);
  const int al = r.ax & 0xFF;
  // FFh is the spooler's answer; 0 means nobody is there, 1 that it may not be installed.
  return (!Carry(r) && al != 0 && al != 1) ? -1 : 0;
}

int16_t PrintSubmitFile(const std::string& name) {
  SpoolState& s = State();
  if (!CopyName(s, name)) return 0;
  pc::PokeBytes(s.packet.seg, s.packet.off, PacketBytes(s.buffer));
  return Carry(Call(0x01, &s.packet)) ? 0 : -1;
}

int16_t PrintRemoveFile(const std::string& pattern) {
  SpoolState& s = State();
  if (!CopyName(s, pattern)) return 0;
  return Carry(Call(0x02, &s.buffer)) ? 0 : -1;
}

int16_t PrintCancelAll() {
  State();
  return Carry(Call(0x03)) ? 0 : -1;
}

int16_t PrintFreezeStatus() {
  SpoolState& s = State();
  pc::InterruptRegistersEx r = Call(0x04);
  if (Carry(r)) return int16_t(r.ax);
  s.position = {uint16_t(r.ds), uint16_t(r.si)};
  s.held = true;
  return 0;
}

int16_t PrintQueueNext(std::string& name) {
  SpoolState& s = State();
  if (name.size() >= kQueueEntrySize) name.assign(name.size(), ' ');
  if (!s.held || name.size() < kQueueEntrySize) return 0;
  std::string entry = pc::PeekUntil(s.position.seg, s.position.off, '\0', kQueueEntrySize);
  if (entry.empty()) return 0;
  name.replace(0, entry.size(), entry);
  s.position.off = uint16_t(s.position.off + kQueueEntrySize);
  return -1;
}

int16_t PrintRelease() {
  SpoolState& s = State();
  if (!s.held) return 0;
  return PrintResume();
}

int16_t PrintResume() {
  SpoolState& s = State();
  if (Carry(Call(0x05))) return 0;
  s.held = false;
  return -1;
}

// ---- The menu's operations ----

namespace {

constexpr double kMessageSeconds = 2;
constexpr double kExplanationSeconds = 3;
constexpr int kScreenColumns = 80;

const char* const kNoSpec = "A file spec must be entered.";
const char* const kDeleted = " has been deleted from the print queue.";
const char* const kNotQueued = " was not found in the print queue.";

void Begin() {
  MouseHide();
  pc::Color(14, 1);
  ClearWorkArea();
}

void Finish() {
  ClearWorkArea();
  MouseShow();
}

// The refusal every item but Spool Check gives when the spooler is not resident.
bool Resident(int left, int right) {
  if (PrintInstalled() != 0) return true;
  DrawBox(3, left, 5, right, 6, 14, 1, "");
  CenterText("PRINT.COM must be installed before using this option.", 4);
  pc::Pause(kMessageSeconds);
  return false;
}

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// A file pattern with its verdict on one row when they fit, else the pattern above the verdict.
// A pattern too long for a row is shown cut, with dots where it goes on.
void ShowVerdict(const std::string& pattern, const std::string& verdict) {
  std::string shown = pattern;
  if (shown.size() > size_t(kScreenColumns)) shown = shown.substr(0, kScreenColumns - 3) + "...";
  if (shown.size() + verdict.size() <= size_t(kScreenColumns)) {
    CenterText(shown + verdict, 5);
    return;
  }
  CenterText(shown, 5);
  CenterText(verdict.substr(verdict.find_first_not_of(' ')), 6);
}

void WaitForKey() {
  if (pc::OneKey() == std::string(1, '\0')) pc::OneKey();
}

}  // namespace

void SpoolAdd() {
  Begin();
  if (Resident(10, 70)) {
    DrawBox(3, 10, 7, 70, 6, 14, 1, "");
    CenterText("What is the full path\\filename of the file to add?", 4);
    pc::Locate(5, 13);
    std::string path = pc::InputValue();
    if (path.empty()) {
      WipeBox(3, 7, 10, 70, 1);
      CenterText(kNoSpec, 5);
      pc::Pause(kMessageSeconds);
    } else if (PrintSubmitFile(path) == 0) {
      WipeBox(3, 7, 10, 70, 1);
      CenterText("The print spooler did not accept that file.", 5);
      pc::Pause(kMessageSeconds);
    }
  }
  Finish();
}

void SpoolCheck() {
  Begin();
  DrawBox(3, 25, 5, 55, 6, 14, 1, "");
  if (PrintInstalled() != 0) {
    CenterText("PRINT.COM is installed.", 4);
    pc::Pause(kMessageSeconds);
  } else {
    CenterText("PRINT.COM is not installed.", 4);
    pc::Pause(kMessageSeconds);
    ClearWorkArea();
    DrawBox(3, 10, 7, 70, 6, 14, 1, "");
    CenterText("Exit Kelvary and type 'PRINT' if you wish to", 4);
    CenterText("install PRINT.COM.  Rerun Kelvary after you", 5);
    CenterText("have completed the installation.", 6);
    pc::Pause(kExplanationSeconds);
  }
  Finish();
}

void SpoolDelete() {
  Begin();
  if (Resident(15, 65)) {
    DrawBox(3, 10, 7, 70, 6, 14, 1, "");
    CenterText("Enter the filespec to delete.", 4);
    CenterText("(Wildcards may be used.)", 5);
    pc::Locate(6, 12);
    std::string pattern = pc::InputValue();
    WipeBox(3, 7, 10, 70, 1);
    if (pattern.empty()) {
      CenterText(kNoSpec, 5);
    } else {
      const bool removed = PrintRemoveFile(pattern) != 0;
      ShowVerdict(Upper(pattern), removed ? kDeleted : kNotQueued);
    }
    pc::Pause(kMessageSeconds);
  }
  Finish();
}

void SpoolFlush() {
  Begin();
  if (!Resident(10, 70)) {
    Finish();
    return;
  }
  PrintCancelAll();
  DrawBox(3, 10, 5, 70, 6, 14, 1, "");
  CenterText("All files have been flushed from the print queue.", 4);
  pc::Pause(kMessageSeconds);
  MouseShow();
  ClearWorkArea();
}

void SpoolList() {
  Begin();
  if (Resident(15, 65)) {
    DrawBox(3, 5, 18, 75, 6, 14, 1, "");
    std::string name(kQueueEntrySize, '*');
    PrintFreezeStatus();
    CenterText("PRINT SPOOLER SUSPENDED.", 4);
    CenterText("Files in print queue are:", 5);
    int row = 7;
    for (;;) {
      const bool more = PrintQueueNext(name) != 0;
      pc::Color(14, 1);
      pc::Locate(row, 10);
      pc::PrintLine(name);
      ++row;
      if (!more) break;
      if (row == 18) {
        // The box is full and more names follow: they stay until the user has read them.
        CenterText("Press any key to continue.", 20);
        WaitForKey();
        WipeBox(3, 18, 5, 75, 1);
        row = 7;
      }
    }
    CenterText("Press any key to continue.", 20);
    WaitForKey();
    PrintRelease();
  }
  Finish();
}

void SpoolStart() {
  Begin();
  if (Resident(15, 65)) {
    if (PrintResume() != 0) {
      DrawBox(3, 10, 5, 70, 6, 14, 1, "");
      CenterText("Printing has been restarted.", 4);
    } else {
      DrawBox(3, 10, 6, 70, 6, 14, 1, "");
      CenterText("There has been an error.", 4);
      CenterText("Please refer to the documentation.", 5);
    }
    pc::Pause(kMessageSeconds);
  }
  Finish();
}

void SpoolSuspend() {
  Begin();
  if (Resident(15, 65)) {
    const int16_t status = PrintFreezeStatus();
    DrawBox(3, 10, 7, 70, 6, 14, 1, "");
    pc::Locate(4, 29);
    pc::Print("Print spooler status: " + pc::NumberText(long(status)));
    if (status == 0) {
      CenterText("Printing has been suspended.", 6);
    } else {
      CenterText("There has been an error.", 6);
      CenterText("Please refer to the documentation.", 7);
    }
    pc::Pause(kMessageSeconds);
  }
  Finish();
}

}  // namespace kvy
