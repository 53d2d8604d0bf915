// The DOS of the machine: file handles on host files and devices, names, directories and the
// find first/next search, on the drives of dosfs.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "pc/dos.h"
#include "pc/console.h"
#include "pc/machine.h"
#include "pc/parallel.h"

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

uint16_t PrinterStatusError(uint8_t status) {
  // A printer out of paper also shows an I/O error: the paper is what the user must mend.
  if (status & lpt_status::kPaperOut) return doserr::kOutOfPaper;
  if (status & lpt_status::kIoError) return doserr::kWriteFault;
  if (status & lpt_status::kTimeout) return doserr::kGeneralFailure;
  return 0;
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

void Dos::ConsoleWrite(std::string_view bytes) {
  Video& video = m_.video();
  Console& console = m_.console();
  for (char c : bytes) {
    const uint8_t ch = uint8_t(c);
    if (ch == 0x07) {
      m_.speaker().Bell();
      continue;
    }
    // The program's own prints share the screen. One that filled the last column held its wrap
    // back: DOS takes it up as a move to the start of the next row before anything but a
    // return or a backspace (a line feed is that move itself).
    const uint8_t fill = console.attribute();
    if (console.wrap_pending) {
      console.wrap_pending = false;
      if (ch != '\r' && ch != '\b') {
        video.Teletype('\r', fill);
        if (ch != '\n') video.Teletype('\n', fill);
      }
    }
    video.Teletype(ch, fill);
  }
}

std::string Dos::ConsoleReadLine() {
  std::string line;
  for (;;) {
    uint16_t w = m_.keyboard().WaitWord();
    char c = char(w & 0xFF);
    if (c == '\r') {
      ConsoleWrite("\r\n");
      return line + "\r\n";
    }
    if (c == '\b') {
      if (!line.empty()) {
        line.pop_back();
        ConsoleWrite("\b \b");
      }
    } else if (c != 0 && line.size() < 127) {
      line.push_back(c);
      ConsoleWrite(std::string(1, c));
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
      ConsoleWrite(bytes);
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
        err = PrinterStatusError(r.ah());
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

uint16_t Dos::FindFirst(std::string_view pattern, uint16_t attributes, uint8_t* dta) {
  DosPath p;
  if (uint16_t err = drives_.Parse(pattern, p, true)) return err;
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
  std::string fcb_name = FcbName(p.name);
  std::copy(fcb_name.begin(), fcb_name.end(), dta + 1);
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

}  // namespace pc
