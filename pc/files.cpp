// The runtime's file channels, on top of the DOS handle services.
#include "pc/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <limits>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/state.h"

namespace pc {

namespace {

Dos& D() { return CurrentMachine().dos(); }

void Check(uint16_t err) {
  if (err) FailDos(err);
}

// The runtime refuses a name DOS could never hold before DOS sees it, so that the user hears
// "Bad file name" rather than a search that failed.
void CheckName(const std::string& path, bool wildcards) {
  std::string_view s = path;
  if (s.size() >= 2 && s[1] == ':') {
    if (!std::isalpha(uint8_t(s[0]))) Fail(ErrorCode::BadFileName);
    s.remove_prefix(2);
  }
  if (!s.empty() && (s[0] == '\\' || s[0] == '/')) s.remove_prefix(1);
  if (s.empty() || s.size() > 125) Fail(ErrorCode::BadFileName);
  size_t i = 0;
  while (i <= s.size()) {
    size_t j = s.find_first_of("\\/", i);
    bool last = j == std::string_view::npos;
    if (last) j = s.size();
    const std::string c = WithoutPaddingBlanks(s.substr(i, j - i));
    if (!(c == "." || c == "..") && !ValidDosName(c, last && wildcards)) Fail(ErrorCode::BadFileName);
    if (last && (c == "." || c == "..")) Fail(ErrorCode::BadFileName);
    i = j + 1;
  }
}

FileChannel& Channel(int n) {
  if (n < 1 || n > Dos::kChannels) Fail(ErrorCode::BadFileNameOrNumber);
  FileChannel& c = D().channel(n);
  if (!c.open) Fail(ErrorCode::BadFileNameOrNumber);
  return c;
}

FileMode ModeOf(const FileChannel& c) { return FileMode(c.mode); }

// Text input reads ahead in blocks; a 1Ah byte is the end of the text, whatever follows.
bool HasByte(FileChannel& c) {
  while (c.ahead_pos >= c.ahead.size()) {
    if (c.at_end) return false;
    // The block's room is kept from one block to the next.
    Check(D().Read(c.handle, 4096, c.ahead));
    c.ahead_pos = 0;
    c.ahead_lf = std::string::npos;
    if (c.ahead.empty()) {
      c.at_end = true;
      return false;
    }
    size_t eof = c.ahead.find('\x1A');
    if (eof != std::string::npos) {
      c.ahead.resize(eof);
      c.at_end = true;
    }
  }
  return true;
}

// Where the line that goes on at ahead_pos ends in the block: its CR or LF, or the block's end.
// The next LF is looked for once and kept, so that a text of CR-ended lines is not scanned to
// the block's end for every line; a CR is looked for only up to that LF.
size_t LineEnd(FileChannel& c) {
  const char* text = c.ahead.data();
  const size_t size = c.ahead.size();
  if (c.ahead_lf == std::string::npos || c.ahead_lf < c.ahead_pos) {
    const void* lf = std::memchr(text + c.ahead_pos, '\n', size - c.ahead_pos);
    c.ahead_lf = lf ? size_t(static_cast<const char*>(lf) - text) : size;
  }
  const void* cr = std::memchr(text + c.ahead_pos, '\r', c.ahead_lf - c.ahead_pos);
  return cr ? size_t(static_cast<const char*>(cr) - text) : c.ahead_lf;
}

// A write the disk cannot hold in full is taken back where it made the file longer, so that a
// line or a record is in the file whole or not at all.
void WriteAll(FileChannel& c, std::string_view bytes) {
  uint32_t start = 0, end = 0, at = 0;
  Check(D().Seek(c.handle, 1, 0, start));
  Check(D().Seek(c.handle, 2, 0, end));
  Check(D().Seek(c.handle, 0, start, at));
  size_t written = 0;
  Check(D().Write(c.handle, bytes, written));
  if (written < bytes.size()) {
    if (written > 0 && start + written > end) {
      size_t none = 0;
      D().Seek(c.handle, 0, std::max(start, end), at);
      D().Write(c.handle, {}, none);
    }
    Fail(ErrorCode::DiskFull);
  }
}

uint32_t RecordPosition(const FileChannel& c, long record) {
  if (record < 1) Fail(ErrorCode::BadRecordNumber);
  int64_t pos = (int64_t(record) - 1) * c.record_length;
  if (pos > int64_t(std::numeric_limits<int32_t>::max())) Fail(ErrorCode::BadRecordNumber);
  return uint32_t(pos);
}

// Record reads take the file a block at a time: a listing that reads every record in turn then
// asks DOS once for many records. The block holds whole records, from a multiple of its own
// length, so that reading backwards is served as well as reading forwards.
constexpr size_t kRecordBlockBytes = 32768;

size_t RecordBlockLength(const FileChannel& c) {
  const size_t length = size_t(c.record_length);
  return std::max<size_t>(1, kRecordBlockBytes / length) * length;
}

// Whether the block read ahead holds the whole of `length` bytes from `at`. It is dropped as
// soon as DOS has changed any file's bytes since it was read, so that what it gives is always
// what the file holds: a record written through this or any other channel or handle, a file
// cut short or made anew.
bool BlockHolds(FileChannel& c, uint32_t at, size_t length) {
  if (c.block_changes != D().changes()) c.block.clear();
  return at >= c.block_at && at - c.block_at + length <= c.block.size();
}

}  // namespace

void Open(const std::string& dos_path, FileMode mode, int channel, int record_length) {
  if (channel < 1 || channel > Dos::kChannels) Fail(ErrorCode::BadFileNameOrNumber);
  Dos& dos = D();
  FileChannel& c = dos.channel(channel);
  if (c.open) Fail(ErrorCode::FileAlreadyOpen);
  if (mode == FileMode::Random && (record_length < 1 || record_length > 32767))
    Fail(ErrorCode::IllegalFunctionCall);
  CheckName(dos_path, false);
  uint16_t h = 0;
  switch (mode) {
    case FileMode::Input: Check(dos.Open(dos_path, 0, h)); break;
    case FileMode::Output: Check(dos.Create(dos_path, 0, h)); break;
    case FileMode::Append: {
      uint16_t err = dos.Open(dos_path, 2, h);
      if (err == doserr::kFileNotFound) err = dos.Create(dos_path, 0, h);
      Check(err);
      uint32_t end = 0;
      dos.Seek(h, 2, 0, end);
      // A file that ends in the end-of-text mark gets its new lines in place of the mark;
      // after it they would never be read again.
      if (end > 0) {
        uint32_t at = 0;
        std::string last;
        dos.Seek(h, 0, int64_t(end) - 1, at);
        dos.Read(h, 1, last);
        if (last == "\x1A") {
          size_t none = 0;
          dos.Seek(h, 0, int64_t(end) - 1, at);
          dos.Write(h, "", none);
        }
      }
      break;
    }
    case FileMode::Random: {
      uint16_t err = dos.Open(dos_path, 2, h);
      // A read-only file can still be read by record; writing it is refused at PUT. A file
      // that could not be made is not there to read: the reason it could not is the answer.
      if (err == doserr::kAccessDenied) err = dos.Open(dos_path, 0, h);
      else if (err == doserr::kFileNotFound) err = dos.Create(dos_path, 0, h);
      Check(err);
      break;
    }
  }
  c = FileChannel();
  c.open = true;
  c.mode = int(mode);
  c.handle = h;
  c.record_length = record_length;
  c.host = dos.HandleHost(h);
}

void Close(int channel) {
  if (channel < 1 || channel > Dos::kChannels) Fail(ErrorCode::BadFileNameOrNumber);
  FileChannel& c = D().channel(channel);
  if (!c.open) return;
  D().Close(c.handle);
  c = FileChannel();
}

void CloseAll() {
  if (!HasCurrentMachine()) return;
  for (int n = 1; n <= Dos::kChannels; ++n) Close(n);
}

int FreeFile() {
  for (int n = 1; n <= Dos::kChannels; ++n)
    if (!D().channel(n).open) return n;
  Fail(ErrorCode::TooManyFiles);
}

bool ChannelGuard::HasOpenMachine() { return HasCurrentMachine(); }

std::string LineInputFile(int channel) {
  FileChannel& c = Channel(channel);
  if (ModeOf(c) != FileMode::Input) Fail(ErrorCode::BadFileMode);
  if (!HasByte(c)) Fail(ErrorCode::InputPastEnd);
  std::string line;
  while (HasByte(c)) {
    // The line's bytes up to its end in this block are taken in one piece.
    size_t stop = LineEnd(c);
    if (stop == c.ahead.size()) {
      line.append(c.ahead, c.ahead_pos, std::string::npos);
      c.ahead_pos = c.ahead.size();
      continue;
    }
    line.append(c.ahead, c.ahead_pos, stop - c.ahead_pos);
    c.ahead_pos = stop + 1;
    if (c.ahead[stop] == '\r' && HasByte(c) && c.ahead[c.ahead_pos] == '\n') ++c.ahead_pos;
    break;
  }
  return line;
}

bool Eof(int channel) {
  FileChannel& c = Channel(channel);
  switch (ModeOf(c)) {
    case FileMode::Input: return !HasByte(c);
    case FileMode::Random: {
      // Every record read or write seeks where it needs: the handle's place does not matter.
      uint32_t end = 0;
      Check(D().Seek(c.handle, 2, 0, end));
      return c.position >= end;
    }
    default: Fail(ErrorCode::BadFileMode);
  }
}

long Lof(int channel) {
  FileChannel& c = Channel(channel);
  uint32_t here = 0, end = 0;
  Check(D().Seek(c.handle, 1, 0, here));
  Check(D().Seek(c.handle, 2, 0, end));
  Check(D().Seek(c.handle, 0, here, here));
  return long(end);
}

void PrintFile(int channel, std::string_view text, bool newline) {
  FileChannel& c = Channel(channel);
  if (ModeOf(c) != FileMode::Output && ModeOf(c) != FileMode::Append) Fail(ErrorCode::BadFileMode);
  std::string bytes(text);
  if (newline) bytes += "\r\n";
  WriteAll(c, bytes);
}

void GetRecord(int channel, long record, std::string& bytes) {
  FileChannel& c = Channel(channel);
  if (ModeOf(c) != FileMode::Random) Fail(ErrorCode::BadFileMode);
  const uint32_t at = RecordPosition(c, record);
  const size_t length = size_t(c.record_length);
  if (!BlockHolds(c, at, length)) {
    const size_t block = RecordBlockLength(c);
    const uint32_t from = uint32_t(at - at % block);
    uint32_t moved = 0;
    Check(D().Seek(c.handle, 0, from, moved));
    c.block.clear();
    c.block_at = from;
    c.block_changes = D().changes();
    Check(D().Read(c.handle, block, c.block));
  }
  // What the file holds of the record; a record at or past the end is filled with NUL bytes.
  const size_t offset = std::min<size_t>(at - c.block_at, c.block.size());
  const size_t got = std::min(length, c.block.size() - offset);
  bytes.assign(c.block, offset, got);
  bytes.resize(length, '\0');
  c.position = uint32_t(at + got);
}

void PutRecord(int channel, long record, const std::string& bytes) {
  FileChannel& c = Channel(channel);
  if (ModeOf(c) != FileMode::Random) Fail(ErrorCode::BadFileMode);
  // More than a record holds would be cut off without a word: refused instead.
  if (bytes.size() > size_t(c.record_length)) Fail(ErrorCode::IllegalFunctionCall);
  const uint32_t at = RecordPosition(c, record);
  uint32_t moved = 0;
  Check(D().Seek(c.handle, 0, at, moved));
  std::string rec = bytes;
  rec.resize(size_t(c.record_length), ' ');
  WriteAll(c, rec);
  c.position = uint32_t(at + rec.size());
}

void Kill(const std::string& dos_path) {
  CheckName(dos_path, true);
  Dos& dos = D();
  size_t cut = dos_path.find_last_of("\\/:");
  std::string dir = cut == std::string::npos ? "" : dos_path.substr(0, cut + 1);
  uint8_t dta[Dos::kFindSize] = {};
  std::vector<std::string> names;
  uint16_t err = dos.FindFirst(dos_path, 0, dta);
  if (err == doserr::kNoMoreFiles || err == doserr::kFileNotFound) Fail(ErrorCode::FileNotFound);
  Check(err);
  do {
    std::string name;
    for (size_t i = 30; i < Dos::kFindSize && dta[i]; ++i) name.push_back(char(dta[i]));
    names.push_back(dir + name);
  } while (dos.FindNext(dta) == 0);
  // A file still open on a channel stays, as the runtime always kept it.
  for (const auto& n : names)
    if (auto host = dos.HostFile(n))
      for (int ch = 1; ch <= Dos::kChannels; ++ch)
        if (dos.channel(ch).open && dos.channel(ch).host == *host) Fail(ErrorCode::FileAlreadyOpen);
  for (const auto& n : names) Check(dos.Delete(n));
}

}  // namespace pc

namespace pc {

namespace {

std::function<void()>& ReplaceHook() {
  static std::function<void()> hook;
  return hook;
}

// Writes the copy aside in full and flushes it; false (errno set) when it did not get there.
bool WriteAside(int fd, std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = ENOSPC;
      return false;
    }
    done += size_t(n);
  }
  return ::fsync(fd) == 0;
}

}  // namespace

void SetReplaceFileHook(std::function<void()> hook) { ReplaceHook() = std::move(hook); }

void ReplaceFile(const std::string& dos_path, std::string_view bytes) {
  CheckName(dos_path, false);
  Dos& dos = D();
  DriveMap& drives = dos.drives();
  DosPath p;
  Check(drives.Parse(dos_path, p));
  if (p.name.empty()) FailDos(doserr::kPathNotFound);
  if (p.device != Device::None) FailDos(doserr::kAccessDenied);
  std::filesystem::path dir;
  Check(drives.HostDir(p.drive, p.dirs, dir));
  auto entry = drives.Lookup(p.drive, dir, p.name);
  std::filesystem::path target = dir / p.name;
  std::string name = p.name;
  mode_t mode = 0;
  if (entry) {
    if (entry->directory || (drives.Attributes(*entry) & dosattr::kReadOnly))
      FailDos(doserr::kAccessDenied);
    for (int ch = 1; ch <= Dos::kChannels; ++ch)
      if (dos.channel(ch).open && dos.channel(ch).host == entry->target) Fail(ErrorCode::FileAlreadyOpen);
    // A link within the drive stays a link: the file it leads to is the one replaced.
    target = entry->target;
    name = entry->name;
    struct stat st {};
    if (::stat(target.c_str(), &st) == 0) mode = st.st_mode & 07777;
  }
  // A leading dot makes a name no DOS program can see or open, so the copy can never clash
  // with a file of the drive nor show up in a listing while it is being written.
  const std::string aside_prefix = "." + target.filename().string() + ".";
  RemoveLeftoverCopies(target.parent_path(), aside_prefix);
  std::filesystem::path aside = target.parent_path() / (aside_prefix + std::to_string(::getpid()));
  ::unlink(aside.c_str());  // left behind by a program that was stopped
  // Recorded before it is made: should this program be stopped before the rename, the next
  // program's start finds the copy, whether or not this file is ever replaced again.
  const StateStore& state = CurrentMachine().state();
  state.NoteCopy(aside);
  int fd = ::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) {
    const int open_errno = errno;
    state.ForgetCopy(aside);
    Fail(open_errno == ENOSPC || open_errno == EDQUOT ? ErrorCode::DiskFull : ErrorCode::PermissionDenied);
  }
  if (mode) ::fchmod(fd, mode);
  StampWithMachineTime(fd, CurrentMachine().Now());
  bool written = WriteAside(fd, bytes);
  int write_errno = errno;
  StampWithMachineTime(fd, CurrentMachine().Now());
  ::close(fd);
  if (!written) {
    ::unlink(aside.c_str());
    state.ForgetCopy(aside);
    Fail(write_errno == ENOSPC || write_errno == EFBIG || write_errno == EDQUOT ? ErrorCode::DiskFull
                                                                                 : ErrorCode::DeviceIOError);
  }
  if (ReplaceHook()) ReplaceHook()();
  const bool renamed = ::rename(aside.c_str(), target.c_str()) == 0;
  if (!renamed) ::unlink(aside.c_str());
  state.ForgetCopy(aside);
  if (!renamed) Fail(ErrorCode::PermissionDenied);
  // The new name is on the disk only once the directory is.
  int dfd = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  uint8_t kept = entry ? drives.KeptBits(entry->path.parent_path(), name, false) : 0;
  drives.SetKeptBits(entry ? entry->path.parent_path() : dir, name, uint8_t(kept | dosattr::kArchive), false);
}

}  // namespace pc
