#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <ctime>

#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace fs = std::filesystem;

namespace pc {

struct Dos::Handle {
  Device device = Device::None;
  int fd = -1;
  bool read = false, write = false, written = false;
  fs::path host, dir;
  std::string name;

  ~Handle() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

constexpr size_t kHandles = 20;
constexpr size_t kFirstFileHandle = 5;
constexpr uint8_t kFindMagic0 = 'K', kFindMagic1 = 'V';

uint16_t ErrnoCode(int e) {
  switch (e) {
    case ENOENT: return doserr::kFileNotFound;
    case ENOTDIR: return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE: return doserr::kTooManyOpenFiles;
    default: return doserr::kAccessDenied;
  }
}

// DOS keeps times in local time, two seconds to the unit, from 1980 on.
void DosTimeWords(time_t t, uint16_t& time_word, uint16_t& date_word) {
  struct tm tm {};
  localtime_r(&t, &tm);
  int year = tm.tm_year + 1900;
  if (year < 1980) {
    time_word = 0;
    date_word = (1 << 5) | 1;
    return;
  }
  if (year > 2107) year = 2107;
  time_word = uint16_t((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  date_word = uint16_t(((year - 1980) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

int64_t FloorMod(int64_t a, int64_t b) {
  int64_t r = a % b;
  return r < 0 ? r + b : r;
}

bool ValidDate(int y, int mo, int d) {
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1) return false;
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= kDays[mo - 1] + (mo == 2 && leap ? 1 : 0);
}

}  // namespace

Dos::Dos(Machine& m)
    : m_(m),
      drives_(m.config().drives, m.root()),
      dta_{Machine::kPspSegment, 0x80} {
  handles_.resize(kHandles);
  auto con = [] {
    auto h = std::make_unique<Handle>();
    h->device = Device::Con;
    h->read = h->write = true;
    return h;
  };
  handles_[0] = con();
  handles_[1] = con();
  handles_[2] = con();
  handles_[3] = std::make_unique<Handle>();
  handles_[3]->device = Device::Aux;
  handles_[3]->read = handles_[3]->write = true;
  handles_[4] = std::make_unique<Handle>();
  handles_[4]->device = Device::Prn;
  handles_[4]->write = true;
}

Dos::~Dos() = default;

uint16_t Dos::Locate(std::string_view path, DosPath& p, fs::path& dir, std::optional<HostEntry>& entry,
                     bool wildcards) {
  entry.reset();
  if (uint16_t err = drives_.Parse(path, p, wildcards)) return err;
  if (uint16_t err = drives_.HostDir(p.drive, p.dirs, dir)) return err;
  if (!p.name.empty() && p.device == Device::None) entry = drives_.Lookup(p.drive, dir, p.name);
  return 0;
}

std::optional<fs::path> Dos::HostFile(const std::string& dos_path) {
  DosPath p;
  fs::path dir;
  std::optional<HostEntry> e;
  if (Locate(dos_path, p, dir, e) || !e || e->directory) return std::nullopt;
  return e->target;
}

fs::path Dos::HandleHost(uint16_t handle) const {
  if (handle >= handles_.size() || !handles_[handle]) return {};
  return handles_[handle]->host;
}

// ---- Handles ----

uint16_t Dos::OpenEntry(const DosPath& p, uint8_t access, bool create, uint16_t attributes,
                        uint16_t& handle) {
  size_t slot = kFirstFileHandle;
  while (slot < handles_.size() && handles_[slot]) ++slot;
  if (slot == handles_.size()) return doserr::kTooManyOpenFiles;
  auto h = std::make_unique<Handle>();
  h->read = access == 0 || access == 2;
  h->write = access == 1 || access == 2;
  if (p.device != Device::None) {
    h->device = p.device;
    handles_[slot] = std::move(h);
    handle = uint16_t(slot);
    return 0;
  }
  fs::path dir;
  if (uint16_t err = drives_.HostDir(p.drive, p.dirs, dir)) return err;
  if (p.name.empty()) return create ? doserr::kPathNotFound : doserr::kFileNotFound;
  auto e = drives_.Lookup(p.drive, dir, p.name);
  int flags = O_CLOEXEC | O_NOFOLLOW | (access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR);
  fs::path target;
  if (e) {
    if (e->directory) return doserr::kAccessDenied;
    if (h->write && (drives_.Attributes(*e) & dosattr::kReadOnly)) return doserr::kAccessDenied;
    target = e->target;
    if (create) {
      flags |= O_TRUNC;
      ++changes_;
    }
  } else {
    if (!create) return doserr::kFileNotFound;
    target = dir / p.name;
    flags |= O_CREAT | O_EXCL;
  }
  int fd = ::open(target.c_str(), flags, 0666);
  if (fd < 0) return ErrnoCode(errno);
  h->fd = fd;
  h->host = target;
  h->dir = e ? e->path.parent_path() : dir;
  h->name = p.name;
  if (create) {
    // A new file is archived; hidden and system come from the caller. Read-only takes hold
    // once the file is written: the handle that made it may still write.
    drives_.SetKeptBits(h->dir, h->name, uint8_t(dosattr::kArchive | (attributes & 0x06)), false);
    if (attributes & dosattr::kReadOnly) {
      struct stat st {};
      if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
    }
    h->written = true;
  }
  handles_[slot] = std::move(h);
  handle = uint16_t(slot);
  return 0;
}

uint16_t Dos::Open(std::string_view path, uint8_t access, uint16_t& handle) {
  access &= 0x07;  // the sharing bits mean nothing to a single program
  if (access > 2) return doserr::kInvalidAccess;
  DosPath p;
  if (uint16_t err = drives_.Parse(path, p)) return err;
  return OpenEntry(p, access, false, 0, handle);
}

uint16_t Dos::Create(std::string_view path, uint16_t attributes, uint16_t& handle) {
  if (attributes & (dosattr::kVolume | dosattr::kDirectory)) return doserr::kAccessDenied;
  DosPath p;
  if (uint16_t err = drives_.Parse(path, p)) return err;
  return OpenEntry(p, 2, true, attributes, handle);
}

void StampWithMachineTime(int fd, const DateTime& d) {
  struct tm tm {};
  tm.tm_year = d.year - 1900;
  tm.tm_mon = d.month - 1;
  tm.tm_mday = d.day;
  tm.tm_hour = d.hour;
  tm.tm_min = d.minute;
  tm.tm_sec = d.second;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  if (t == time_t(-1)) return;
  struct timespec times[2] = {{t, 0}, {t, 0}};
  ::futimens(fd, times);
}

void Dos::StampWritten(Handle& h) {
  // The file takes the machine's date and time, as DOS stamps it, not the host's.
  StampWithMachineTime(h.fd, m_.Now());
  uint8_t kept = drives_.KeptBits(h.dir, h.name, false);
  drives_.SetKeptBits(h.dir, h.name, uint8_t(kept | dosattr::kArchive), false);
}

uint16_t Dos::Close(uint16_t handle) {
  if (handle >= handles_.size() || !handles_[handle]) return doserr::kInvalidHandle;
  Handle& h = *handles_[handle];
  if (h.fd >= 0 && h.written) StampWritten(h);
  handles_[handle].reset();
  return 0;
}

std::string Dos::ConsoleReadLine() {
  std::string line;
  for (;;) {
    uint16_t w = m_.keyboard().WaitWord();
    char c = char(w & 0xFF);
    if (c == '\r') {
      ConsoleWriteRaw("\r\n");
      return line + "\r\n";
    }
    if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        ConsoleWriteRaw("\b \b");
      }
    } else if (c != 0 && line.size() < 127) {
      line.push_back(c);
      ConsoleWriteRaw(std::string(1, c));
    }
  }
}

uint16_t Dos::Read(uint16_t handle, size_t count, std::string& bytes) {
  bytes.clear();
  if (handle >= handles_.size() || !handles_[handle]) return doserr::kInvalidHandle;
  Handle& h = *handles_[handle];
  if (!h.read) return doserr::kAccessDenied;
  if (h.device == Device::Con) {
    if (con_pending_.empty() && count > 0) con_pending_ = ConsoleReadLine();
    bytes = con_pending_.substr(0, count);
    con_pending_.erase(0, bytes.size());
    return 0;
  }
  if (h.device != Device::None) return 0;  // the other devices have nothing to give
  bytes.resize(count);
  size_t got = 0;
  while (got < count) {
    ssize_t n = ::read(h.fd, bytes.data() + got, count - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      bytes.resize(got);
      return got ? 0 : doserr::kAccessDenied;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  bytes.resize(got);
  return 0;
}

void Dos::DeviceWrite(Device d, std::string_view bytes, size_t& written, uint16_t& err) {
  written = 0;
  err = 0;
  switch (d) {
    case Device::Con:
      ConsoleWriteRaw(bytes);
      written = bytes.size();
      return;
    case Device::Prn:
    case Device::Lpt2:
    case Device::Lpt3: {
      uint16_t unit = d == Device::Prn ? 0 : d == Device::Lpt2 ? 1 : 2;
      for (char c : bytes) {
        Regs r;
        r.ax = uint8_t(c);
        r.dx = unit;
        m_.Interrupt(0x17, r);
        uint8_t status = r.ah();
        if (status & 0x20) err = doserr::kOutOfPaper;
        else if (status & 0x08) err = doserr::kWriteFault;
        else if (status & 0x01) err = doserr::kGeneralFailure;
        if (err) return;
        ++written;
      }
      return;
    }
    default: written = bytes.size(); return;
  }
}

uint16_t Dos::Write(uint16_t handle, std::string_view bytes, size_t& written) {
  written = 0;
  if (handle >= handles_.size() || !handles_[handle]) return doserr::kInvalidHandle;
  Handle& h = *handles_[handle];
  if (!h.write) return doserr::kAccessDenied;
  if (h.device != Device::None) {
    uint16_t err;
    DeviceWrite(h.device, bytes, written, err);
    // A printer that fails part of the way is the printer's error, not a short count, which
    // callers take for a full disk.
    return err;
  }
  h.written = true;
  ++changes_;
  if (bytes.empty()) {
    // A write of nothing sets the file's end at the current position.
    off_t pos = ::lseek(h.fd, 0, SEEK_CUR);
    if (pos < 0 || ::ftruncate(h.fd, pos) != 0) return doserr::kAccessDenied;
    return 0;
  }
  while (written < bytes.size()) {
    ssize_t n = ::write(h.fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A full disk is told by a short count, as DOS tells it.
      if (n < 0 && errno != ENOSPC && errno != EFBIG && written == 0) return doserr::kWriteFault;
      break;
    }
    written += size_t(n);
  }
  return 0;
}

uint16_t Dos::Seek(uint16_t handle, uint8_t whence, int64_t offset, uint32_t& position) {
  position = 0;
  if (handle >= handles_.size() || !handles_[handle]) return doserr::kInvalidHandle;
  if (whence > 2) return doserr::kInvalidFunction;
  Handle& h = *handles_[handle];
  if (h.device != Device::None) return 0;
  off_t base = 0;
  if (whence == 1) base = ::lseek(h.fd, 0, SEEK_CUR);
  if (whence == 2) base = ::lseek(h.fd, 0, SEEK_END);
  if (base < 0) return doserr::kSeekError;
  int64_t to = int64_t(base) + offset;
  if (to < 0 || to > int64_t(0xFFFFFFFFu)) return doserr::kSeekError;
  if (::lseek(h.fd, off_t(to), SEEK_SET) < 0) return doserr::kSeekError;
  position = uint32_t(to);
  return 0;
}

// ---- Names ----

uint16_t Dos::Delete(std::string_view path) {
  DosPath p;
  fs::path dir;
  std::optional<HostEntry> e;
  if (uint16_t err = Locate(path, p, dir, e)) return err;
  if (p.device != Device::None) return doserr::kAccessDenied;
  if (!e) return doserr::kFileNotFound;
  if (e->directory || (drives_.Attributes(*e) & dosattr::kReadOnly)) return doserr::kAccessDenied;
  if (::unlink(e->path.c_str()) != 0) return ErrnoCode(errno);
  drives_.ForgetKeptBits(dir, e->name);
  return 0;
}

uint16_t Dos::Rename(std::string_view from, std::string_view to) {
  DosPath pf, pt;
  fs::path df, dt;
  std::optional<HostEntry> ef, et;
  if (uint16_t err = Locate(from, pf, df, ef)) return err;
  if (pf.device != Device::None) return doserr::kAccessDenied;
  if (!ef) return doserr::kFileNotFound;
  if (uint16_t err = drives_.Parse(to, pt)) return err;
  if (pt.drive != pf.drive) return doserr::kNotSameDevice;
  if (uint16_t err = Locate(to, pt, dt, et)) return err;
  if (pt.name.empty()) return doserr::kPathNotFound;
  if (pt.device != Device::None) return doserr::kAccessDenied;
  if (et && et->name != ef->name) return doserr::kAccessDenied;
  if (et && dt != df) return doserr::kAccessDenied;
  if (ef->directory) {
    // A directory keeps its place; and the current directory cannot move from under DOS.
    if (pt.dirs != pf.dirs) return doserr::kAccessDenied;
    std::vector<std::string> self = pf.dirs;
    self.push_back(pf.name);
    const auto& cwd = drives_.CurrentDir(pf.drive);
    if (cwd.size() >= self.size() && std::equal(self.begin(), self.end(), cwd.begin()))
      return doserr::kAccessDenied;
  }
  uint8_t kept = drives_.KeptBits(df, ef->name, ef->directory);
  std::error_code ec;
  fs::rename(ef->path, dt / pt.name, ec);
  if (ec) return ErrnoCode(ec.value());
  drives_.ForgetKeptBits(df, ef->name);
  drives_.SetKeptBits(dt, pt.name, kept, ef->directory);
  return 0;
}

uint16_t Dos::MakeDir(std::string_view path) {
  DosPath p;
  fs::path dir;
  std::optional<HostEntry> e;
  if (uint16_t err = Locate(path, p, dir, e)) return err;
  if (p.name.empty() || p.device != Device::None || e) return doserr::kAccessDenied;
  if (::mkdir((dir / p.name).c_str(), 0777) != 0) return ErrnoCode(errno);
  return 0;
}

uint16_t Dos::RemoveDir(std::string_view path) {
  DosPath p;
  fs::path dir;
  std::optional<HostEntry> e;
  if (uint16_t err = Locate(path, p, dir, e)) return err;
  if (p.name.empty()) return doserr::kAccessDenied;
  if (!e || !e->directory) return doserr::kPathNotFound;
  std::vector<std::string> self = p.dirs;
  self.push_back(p.name);
  const auto& cwd = drives_.CurrentDir(p.drive);
  if (cwd.size() >= self.size() && std::equal(self.begin(), self.end(), cwd.begin()))
    return doserr::kCurrentDirectory;
  // Only a directory that holds nothing at all may go, not even host files DOS cannot see.
  std::error_code ec;
  for (const auto& x : fs::directory_iterator(e->target, ec))
    if (x.path().filename() != DriveMap::kAttributeList) return doserr::kAccessDenied;
  if (ec) return doserr::kAccessDenied;
  fs::remove(e->target / DriveMap::kAttributeList, ec);
  if (::rmdir(e->path.c_str()) != 0) return ErrnoCode(errno);
  drives_.ForgetKeptBits(dir, e->name);
  return 0;
}

uint16_t Dos::ChangeDir(std::string_view path) {
  DosPath p;
  if (uint16_t err = drives_.Parse(path, p)) return err;
  if (p.device != Device::None) return doserr::kPathNotFound;
  return drives_.ChangeDir(p);
}

uint16_t Dos::GetAttributes(std::string_view path, uint16_t& attributes) {
  DosPath p;
  fs::path dir;
  std::optional<HostEntry> e;
  if (uint16_t err = Locate(path, p, dir, e)) return err;
  if (p.name.empty()) return doserr::kPathNotFound;
  if (!e) return doserr::kFileNotFound;
  attributes = drives_.Attributes(*e);
  return 0;
}

uint16_t Dos::SetAttributes(std::string_view path, uint16_t attributes) {
  DosPath p;
  fs::path dir;
  std::optional<HostEntry> e;
  if (uint16_t err = Locate(path, p, dir, e)) return err;
  if (p.name.empty()) return doserr::kPathNotFound;
  if (!e) return doserr::kFileNotFound;
  constexpr uint16_t kSettable =
      dosattr::kReadOnly | dosattr::kHidden | dosattr::kSystem | dosattr::kArchive;
  if ((attributes & ~kSettable) || e->directory) return doserr::kAccessDenied;
  return drives_.SetAttributes(*e, uint8_t(attributes)) ? 0 : doserr::kAccessDenied;
}

// ---- Find first and next ----
// The search state in bytes 0-20 of the find result: 0 the drive (1 = A), 1-11 the pattern
// in directory-entry form, 12 the attributes asked for, 13-14 which directory, 15-16 a mark
// that the state is ours. The search goes on after the name the last call returned (bytes
// 30-42), in name order, so files that come or go between the calls never upset it.

uint16_t Dos::FindFirst(std::string_view spec, uint16_t attributes, uint8_t* dta) {
  DosPath p;
  if (uint16_t err = drives_.Parse(spec, p, true)) return err;
  fs::path dir;
  if (uint16_t err = drives_.HostDir(p.drive, p.dirs, dir)) return err;
  if (p.name.empty()) return doserr::kPathNotFound;
  if (p.device != Device::None) return doserr::kNoMoreFiles;
  size_t id = 0;
  while (id < search_dirs_.size() &&
         !(search_dirs_[id].drive == p.drive && search_dirs_[id].dirs == p.dirs))
    ++id;
  if (id == search_dirs_.size()) {
    if (id >= 0xFFFF) return doserr::kNoMoreFiles;
    search_dirs_.push_back({p.drive, p.dirs});
  }
  std::fill(dta, dta + kFindSize, 0);
  dta[0] = uint8_t(p.drive - 'A' + 1);
  std::string pattern = FcbName(p.name);
  std::copy(pattern.begin(), pattern.end(), dta + 1);
  dta[12] = uint8_t(attributes);
  dta[13] = uint8_t(id);
  dta[14] = uint8_t(id >> 8);
  dta[15] = kFindMagic0;
  dta[16] = kFindMagic1;
  return FindFrom(dta, "");
}

uint16_t Dos::FindNext(uint8_t* dta) {
  if (dta[15] != kFindMagic0 || dta[16] != kFindMagic1) return doserr::kNoMoreFiles;
  std::string after;
  for (size_t i = 30; i < kFindSize && dta[i]; ++i) after.push_back(char(dta[i]));
  if (after.empty()) return doserr::kNoMoreFiles;
  return FindFrom(dta, after);
}

uint16_t Dos::FindFrom(uint8_t* dta, const std::string& after) {
  size_t id = size_t(dta[13] | (dta[14] << 8));
  if (id >= search_dirs_.size()) return doserr::kNoMoreFiles;
  const SearchDir sd = search_dirs_[id];
  if (char(dta[0] + 'A' - 1) != sd.drive) return doserr::kNoMoreFiles;
  // The walk from the drive's root is made again at every call, so that a directory taken away
  // or a link put in its place between two calls is seen as it would be at the first.
  fs::path dir, parent;
  if (drives_.HostDir(sd.drive, sd.dirs, dir, &parent)) return doserr::kNoMoreFiles;
  std::string pattern(reinterpret_cast<const char*>(dta + 1), 11);
  uint8_t wanted = dta[12];
  // Volume labels only: this machine's drives carry none.
  if (wanted == dosattr::kVolume) return doserr::kNoMoreFiles;

  const auto listing = drives_.List(sd.drive, dir);

  auto key = [](const std::string& n) -> std::string {
    if (n == ".") return std::string(1, '\x01');
    if (n == "..") return std::string(1, '\x02');
    return n;
  };
  const std::string after_key = after.empty() ? std::string() : key(after);
  auto offer = [&](const HostEntry& e) {
    if (!FcbMatch(pattern, FcbName(e.name))) return false;
    // One look at the host's entry serves the attributes, the time and the size.
    struct stat st {};
    if (::stat(e.target.c_str(), &st) != 0) return false;
    uint8_t a = (e.name == "." || e.name == "..") ? dosattr::kDirectory
                                                  : drives_.ListedAttributes(e, st);
    constexpr uint8_t kSelective = dosattr::kHidden | dosattr::kSystem | dosattr::kDirectory;
    if (a & kSelective & ~wanted) return false;
    uint16_t tw = 0, dw = 0;
    DosTimeWords(st.st_mtime, tw, dw);
    uint32_t size = e.directory ? 0 : uint32_t(std::min<uint64_t>(uint64_t(st.st_size), 0xFFFFFFFFu));
    dta[21] = a;
    dta[22] = uint8_t(tw);
    dta[23] = uint8_t(tw >> 8);
    dta[24] = uint8_t(dw);
    dta[25] = uint8_t(dw >> 8);
    for (int i = 0; i < 4; ++i) dta[26 + i] = uint8_t(size >> (8 * i));
    std::fill(dta + 30, dta + kFindSize, 0);
    std::copy(e.name.begin(), e.name.end(), dta + 30);
    return true;
  };
  // A subdirectory begins with its "." and "..": only the first calls of a search need them.
  if (!sd.dirs.empty() && (after.empty() || after_key < key("..")))
    for (const HostEntry& e : {HostEntry{".", dir, dir, true}, HostEntry{"..", parent, parent, true}})
      if ((after.empty() || after_key < key(e.name)) && offer(e)) return 0;
  // The listing is in name order: the search goes on at the first name after the last one given.
  auto from = std::upper_bound(listing->begin(), listing->end(), after_key,
                               [](const std::string& k, const HostEntry& e) { return k < e.name; });
  for (auto it = from; it != listing->end(); ++it)
    if (offer(*it)) return 0;
  return doserr::kNoMoreFiles;
}

// ---- INT 21h ----

void Dos::Interrupt21(Regs& r) {
  Keyboard& kb = m_.keyboard();
  Memory& mem = m_.memory();
  auto done = [&](uint16_t err) {
    if (err) r.Fail(err);
    else r.Ok();
  };
  auto path_at = [&](uint16_t seg, uint16_t off) { return mem.ReadUntil(seg, off, '\0', 128); };
  switch (r.ah()) {
    case 0x02: ConsoleWriteRaw(std::string(1, char(r.dl()))); break;
    case 0x06:
      if (r.dl() != 0xFF) {
        ConsoleWriteRaw(std::string(1, char(r.dl())));
      } else if (con_scan_) {
        r.set_al(*con_scan_);
        con_scan_.reset();
        r.set_zero(false);
      } else if (auto w = kb.PopWord()) {
        r.set_al(uint8_t(*w));
        if (uint8_t(*w) == 0) con_scan_ = uint8_t(*w >> 8);  // the scan code follows
        r.set_zero(false);
      } else {
        r.set_al(0);
        r.set_zero(true);
        m_.IdlePoll();
      }
      break;
    case 0x07:
    case 0x08: {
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
      ConsoleWriteRaw(s);
      break;
    }
    case 0x0B:
      if (kb.Empty() && !con_scan_) {
        r.set_al(0x00);
        m_.IdlePoll();
      } else {
        r.set_al(0xFF);
        m_.Activity();
      }
      break;
    case 0x0C:
      kb.Flush();
      con_scan_.reset();
      if (r.al() == 0x01 || r.al() == 0x06 || r.al() == 0x07 || r.al() == 0x08 || r.al() == 0x0A) {
        uint16_t keep = r.ax;
        r.set_ah(r.al());
        Interrupt21(r);
        r.ax = uint16_t((keep & 0xFF00) | r.al());
      }
      break;
    case 0x0E:
      drives_.SelectDrive(char('A' + r.dl()));
      r.set_al(uint8_t(drives_.LastDrive()));
      break;
    case 0x19: r.set_al(uint8_t(drives_.current_drive() - 'A')); break;
    case 0x1A: dta_ = {r.ds, r.dx}; break;
    case 0x2A: {
      m_.NoteClockReading(Machine::ClockReading::Date);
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
      int64_t target = DaysFromCivil(r.cx, r.dh(), r.dl()) * kMicrosPerDay + FloorMod(now, kMicrosPerDay);
      m_.SetDateTimeOffset(m_.date_time_offset() + (target - now));
      r.set_al(0);
      break;
    }
    case 0x2C: {
      m_.NoteClockReading(Machine::ClockReading::Hundredths);
      DateTime d = m_.Now();
      r.set_ch(uint8_t(d.hour));
      r.set_cl(uint8_t(d.minute));
      r.set_dh(uint8_t(d.second));
      r.set_dl(uint8_t(d.hundredths));
      break;
    }
    case 0x2D: {
      if (r.ch() > 23 || r.cl() > 59 || r.dh() > 59 || r.dl() > 99) {
        r.set_al(0xFF);
        break;
      }
      int64_t now = m_.NowMicros();
      int64_t target = now - FloorMod(now, kMicrosPerDay) +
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
      if (r.dl() > 26 || !drives_.HasDrive(drive)) {
        r.Fail(doserr::kInvalidDrive);
        break;
      }
      DosPath p;
      p.drive = drive;
      p.dirs = drives_.CurrentDir(drive);
      std::string text = p.DirText().substr(0, 63);
      mem.WriteBytes(r.ds, r.si, text + std::string(1, '\0'));
      r.ax = 0x0100;
      r.Ok();
      break;
    }
    case 0x4E:
    case 0x4F: {
      uint8_t dta[kFindSize];
      for (size_t i = 0; i < kFindSize; ++i) dta[i] = mem.Get8(dta_.seg, uint16_t(dta_.off + i));
      uint16_t err = r.ah() == 0x4E ? FindFirst(path_at(r.ds, r.dx), r.cx, dta) : FindNext(dta);
      for (size_t i = 0; i < kFindSize; ++i) mem.Set8(dta_.seg, uint16_t(dta_.off + i), dta[i]);
      done(err);
      if (!err) r.ax = 0;
      break;
    }
    case 0x56: done(Rename(path_at(r.ds, r.dx), path_at(r.es, r.di))); break;
    default: r.Fail(doserr::kInvalidFunction); break;
  }
}

}  // namespace pc
