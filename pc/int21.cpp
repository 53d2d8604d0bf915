// INT 21h, the DOS function calls: the register interface of the DOS in dos.cpp. Each function
// reads its registers, calls Dos and sets the registers and the carry flag DOS returns.
#include <sys/statvfs.h>

#include <algorithm>

#include "pc/dos.h"
#include "pc/machine.h"

namespace pc {

namespace {

// Checks a date for function 2Bh. The month is tested before it indexes kDays, so the table is not
// read out of range.
bool ValidDate(int y, int mo, int d) {
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  // February gains a day in leap years: 2000 passes through the 400 rule, so February 29 is
  // accepted there.
  return d <= kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
}

}  // namespace

// AH selects the function. File and directory calls report through done; the console, date and
// time calls set registers and leave the carry flag alone. con_scan_ outlives a call: it holds the
// second byte of a key whose first byte was 0, and functions 06h, 07h, 08h, 0Bh and 0Ch must agree
// on it.
void Dos::Interrupt21(Regs& r) {
  Keyboard& kb = m_.keyboard();
  Memory& mem = m_.memory();
  auto done = [&](uint16_t err) {
    if (err) r.Fail(err);
    else r.Ok();
  };
  auto path_at = [&](uint16_t seg, uint16_t off) { return mem.ReadUntil(seg, off, '\0', 128); };
  switch (r.ah()) {
    case 0x02: ConsoleWrite(std::string(1, char(r.dl()))); break;
    case 0x06:
      // DL = FFh asks for input, so this function cannot write character FFh.
      if (r.dl() != 0xFF) {
        ConsoleWrite(std::string(1, char(r.dl())));
      } else if (con_scan_) {
        // The held scan code goes out before a new key is taken, or the two bytes of one key would
        // be split by another.
        r.set_al(*con_scan_);
        con_scan_.reset();
        r.set_zero(false);
      } else if (auto w = kb.PopWord()) {
        r.set_al(uint8_t(*w));
        // For the word 4800h this call returns 0 and the next one 48h.
        if (uint8_t(*w) == 0) con_scan_ = uint8_t(*w >> 8);  // the scan code follows
        r.set_zero(false);
      } else {
        r.set_al(0);
        // The zero flag is what tells "no key" from the 0 that starts a two-byte key, as AL is 0
        // in both cases.
        r.set_zero(true);
        m_.wait().IdlePoll();
      }
      break;
    case 0x07:
    case 0x08: {
      // Without this test the program would wait for a new key while half of the last one is still
      // due.
      if (con_scan_) {
        r.set_al(*con_scan_);
        con_scan_.reset();
        break;
      }
      uint16_t w = kb.WaitWord();
      r.set_al(uint8_t(w));
      if (uint8_t(w) == 0) con_scan_ = uint8_t(w >> 8);
      break;
    }
    case 0x09: {
      std::string s = mem.ReadUntil(r.ds, r.dx, '$');
      ConsoleWrite(s);
      break;
    }
    case 0x0B:
      // A held scan code counts as input even when the keyboard buffer is empty.
      if (kb.Empty() && !con_scan_) {
        r.set_al(0x00);
        m_.wait().IdlePoll();
      } else {
        r.set_al(0xFF);
        m_.wait().Activity();
      }
      break;
    case 0x0C:
      kb.Flush();
      // The second half of a key read before the flush must go too, or the read that follows would
      // return it.
      con_scan_.reset();
      if (r.al() == 0x01 || r.al() == 0x06 || r.al() == 0x07 || r.al() == 0x08 || r.al() == 0x0A) {
        // The call runs again with the function from AL in AH, then AH is put back. AX = 0C08h
        // acts as function 08h and returns 0Ch in AH with the character in AL.
        uint16_t keep = r.ax;
        r.set_ah(r.al());
        Interrupt21(r);
        r.ax = uint16_t((keep & 0xFF00) | r.al());
      }
      break;
    case 0x0E:
      // Drives count from 0 = A here and in 19h; in 36h and 47h, 0 is the current drive and 1 is
      // A.
      drives_.SelectDrive(char('A' + r.dl()));
      r.set_al(uint8_t(drives_.LastDrive()));
      break;
    case 0x19: r.set_al(uint8_t(drives_.current_drive() - 'A')); break;
    // Only the address is kept. 4Eh and 4Fh read the bytes there when they are called.
    case 0x1A: dta_ = {r.ds, r.dx}; break;
    case 0x2A: {
      m_.wait().NoteClockReading(WaitPolicy::ClockReading::Date);
      DateTime d = m_.Now();
      r.cx = uint16_t(d.year);
      r.set_dh(uint8_t(d.month));
      r.set_dl(uint8_t(d.day));
      r.set_al(uint8_t(d.weekday));
      break;
    }
    case 0x2B: {
      if (!ValidDate(r.cx, r.dh(), r.dl())) {
        r.set_al(0xFF);
        break;
      }
      // The machine's date moves; the time of day and the host's clock stay as they are.
      int64_t now = m_.NowMicros();
      // Midnight of the new day plus the time of day now. The difference is added to the offset in
      // force, so an earlier change of date or time is kept.
      int64_t target = DaysFromCivil(r.cx, r.dh(), r.dl()) * kMicrosPerDay + MicrosOfDay(now);
      m_.SetDateTimeOffset(m_.date_time_offset() + (target - now));
      r.set_al(0);
      break;
    }
    case 0x2C: {
      m_.wait().NoteClockReading(WaitPolicy::ClockReading::Hundredths);
      DateTime d = m_.Now();
      r.set_ch(uint8_t(d.hour));
      r.set_cl(uint8_t(d.minute));
      r.set_dh(uint8_t(d.second));
      r.set_dl(uint8_t(d.hundredths));
      break;
    }
    case 0x2D: {
      // The fields are unsigned, so upper limits are enough.
      if (r.ch() > 23 || r.cl() > 59 || r.dh() > 59 || r.dl() > 99) {
        r.set_al(0xFF);
        break;
      }
      int64_t now = m_.NowMicros();
      // Today's midnight plus the new time: 01:02:03.04 adds 3723 seconds and 4 * 10000
      // microseconds.
      int64_t target = now - MicrosOfDay(now) +
                       ((int64_t(r.ch()) * 60 + r.cl()) * 60 + r.dh()) * kMicrosPerSecond +
                       int64_t(r.dl()) * 10000;
      m_.SetDateTimeOffset(m_.date_time_offset() + (target - now));
      r.set_al(0);
      break;
    }
    case 0x2F:
      r.es = dta_.seg;
      r.bx = dta_.off;
      break;
    case 0x36: {
      char drive = r.dl() == 0 ? drives_.current_drive() : char('A' + r.dl() - 1);
      struct statvfs sv {};
      if (!drives_.HasDrive(drive) || ::statvfs(drives_.DriveRoot(drive).c_str(), &sv) != 0) {
        r.ax = 0xFFFF;
        break;
      }
      // Clusters of up to 32 KiB and at most 65535 of them: what DOS's own fields can carry.
      uint64_t total = uint64_t(sv.f_blocks) * sv.f_frsize;
      uint64_t free_bytes = uint64_t(sv.f_bavail) * sv.f_frsize;
      // Sectors per cluster double until the cluster count fits 16 bits. A 1 GiB drive still has
      // 65536 clusters at 32 sectors, one too many, so it gets 64 sectors and 32768 clusters. From
      // 2 GiB up the count is capped at 65535.
      uint64_t spc = 1;
      while (spc < 64 && total / (512 * spc) > 0xFFFF) spc *= 2;
      r.ax = uint16_t(spc);
      r.bx = uint16_t(std::min<uint64_t>(free_bytes / (512 * spc), 0xFFFF));
      r.cx = 512;
      r.dx = uint16_t(std::min<uint64_t>(total / (512 * spc), 0xFFFF));
      break;
    }
    case 0x39: done(MakeDir(path_at(r.ds, r.dx))); break;
    case 0x3A: done(RemoveDir(path_at(r.ds, r.dx))); break;
    case 0x3B: done(ChangeDir(path_at(r.ds, r.dx))); break;
    case 0x3C:
    case 0x3D: {
      uint16_t h = 0;
      uint16_t err = r.ah() == 0x3C ? Create(path_at(r.ds, r.dx), r.cx, h)
                                    : Open(path_at(r.ds, r.dx), r.al(), h);
      done(err);
      // DOS returns error codes in AX, so the handle is stored only on success; the calls below
      // keep the same order.
      if (!err) r.ax = h;
      break;
    }
    case 0x3E: done(Close(r.bx)); break;
    case 0x3F: {
      std::string bytes;
      uint16_t err = Read(r.bx, r.cx, bytes);
      done(err);
      if (!err) {
        mem.WriteBytes(r.ds, r.dx, bytes);
        // AX gets the count read, which tells the caller of a read shorter than CX.
        r.ax = uint16_t(bytes.size());
      }
      break;
    }
    case 0x40: {
      size_t written = 0;
      uint16_t err = Write(r.bx, mem.ReadBytes(r.ds, r.dx, r.cx), written);
      done(err);
      if (!err) r.ax = uint16_t(written);
      break;
    }
    case 0x41: done(Delete(path_at(r.ds, r.dx))); break;
    case 0x42: {
      // CX:DX is a signed offset: FFFFh:FFF6h means 10 bytes back. Without the int32_t cast it
      // would widen to 4294967286.
      int64_t offset = int32_t((uint32_t(r.cx) << 16) | r.dx);
      uint32_t pos = 0;
      uint16_t err = Seek(r.bx, r.al(), offset, pos);
      done(err);
      if (!err) {
        r.dx = uint16_t(pos >> 16);
        r.ax = uint16_t(pos);
      }
      break;
    }
    case 0x43:
      if (r.al() == 0) {
        uint16_t a = 0;
        uint16_t err = GetAttributes(path_at(r.ds, r.dx), a);
        done(err);
        if (!err) r.cx = a;
      } else if (r.al() == 1) {
        done(SetAttributes(path_at(r.ds, r.dx), r.cx));
      } else {
        r.Fail(doserr::kInvalidFunction);
      }
      break;
    case 0x47: {
      char drive = r.dl() == 0 ? drives_.current_drive() : char('A' + r.dl() - 1);
      // DL above 26 would name a drive past Z.
      if (r.dl() > 26 || !drives_.HasDrive(drive)) {
        r.Fail(doserr::kInvalidDrive);
        break;
      }
      DosPath p;
      p.drive = drive;
      p.dirs = drives_.CurrentDir(drive);
      // 63 characters and the closing zero fill the 64-byte buffer that DOS callers provide.
      std::string text = p.DirText().substr(0, 63);
      mem.WriteBytes(r.ds, r.si, text + std::string(1, '\0'));
      r.ax = 0x0100;
      r.Ok();
      break;
    }
    case 0x4E:
    case 0x4F: {
      // The search state lives in the program's transfer area: it is copied in, updated by the
      // search and copied back, so FindNext resumes from whatever area is set. Offsets wrap within
      // the segment.
      uint8_t dta[kFindSize];
      for (size_t i = 0; i < kFindSize; ++i) dta[i] = mem.Get8(dta_.seg, uint16_t(dta_.off + i));
      uint16_t err = r.ah() == 0x4E ? FindFirst(path_at(r.ds, r.dx), r.cx, dta) : FindNext(dta);
      for (size_t i = 0; i < kFindSize; ++i) mem.Set8(dta_.seg, uint16_t(dta_.off + i), dta[i]);
      done(err);
      if (!err) r.ax = 0;
      break;
    }
    // The old name is at DS:DX and the new one at ES:DI.
    case 0x56: done(Rename(path_at(r.ds, r.dx), path_at(r.es, r.di))); break;
    default: r.Fail(doserr::kInvalidFunction); break;
  }
}

}  // namespace pc
