#include "pc/state.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {

// The number of a process that has ended; false for anything else, a live process included.
bool EndedProcess(const std::string& digits) {
  // Nine digits at most: 999999999 overflows neither stol nor a 32-bit pid_t.
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos)
    return false;
  const pid_t pid = pid_t(std::stol(digits));
  // Signal 0 is not delivered and just tests for the process. EPERM would mean that it exists
  // under another user, so ESRCH alone counts as ended.
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace

void RemoveLeftoverCopies(const std::filesystem::path& dir, const std::string& prefix) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        EndedProcess(name.substr(prefix.size())))
      ::unlink(it->path().c_str());
  }
}

namespace {

constexpr const char* kCopiesItem = "copies";

// One line a copy: the number of the process that writes it, a blank, the copy's host path.
std::string CopyLine(const std::filesystem::path& copy) {
  return std::to_string(::getpid()) + " " + copy.string() + "\n";
}

// Whether `copy` may be what the recorded process left: a plain file of one of the drives,
// named as a copy aside of that process is ("." + the file's name + "." + the process number).
bool LeftoverCopy(const std::filesystem::path& copy, const std::string& pid,
                  const std::vector<std::filesystem::path>& drive_roots) {
  const std::string name = copy.filename().string();
  const std::string tail = "." + pid;
  if (name.size() <= tail.size() + 1 || name[0] != '.' ||
      name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
    return false;
  struct stat st {};
  if (::lstat(copy.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  std::error_code ec;
  const std::filesystem::path dir = std::filesystem::canonical(copy.parent_path(), ec);
  if (ec) return false;
  for (const auto& root : drive_roots) {
    const std::filesystem::path rel = dir.lexically_relative(root);
    if (!rel.empty() && *rel.begin() != "..") return true;
  }
  return false;
}

}  // namespace

void StateStore::NoteCopy(const std::filesystem::path& copy) const {
  // A path that would break its line is not recorded: the copy is still cleared by the next
  // replacement of the same file.
  if (dir_.empty() || copy.string().find('\n') != std::string::npos) return;
  TryWrite(kCopiesItem, Read(kCopiesItem).value_or("") + CopyLine(copy));
}

void StateStore::ForgetCopy(const std::filesystem::path& copy) const {
  if (dir_.empty()) return;
  // Seen from a line's start, so that no longer line that ends the same is taken for it.
  const std::string line = "\n" + CopyLine(copy);
  std::string record = "\n" + Read(kCopiesItem).value_or("");
  const size_t at = record.find(line);
  if (at == std::string::npos) return;
  record.erase(at, line.size() - 1);
  record.erase(0, 1);
  if (record.empty()) Remove(kCopiesItem);
  else TryWrite(kCopiesItem, record);
}

void StateStore::ClearLeftoverCopies(const std::vector<std::filesystem::path>& drive_roots) const {
  if (dir_.empty()) return;
  const auto record = Read(kCopiesItem);
  if (!record) return;
  std::string kept;
  size_t from = 0;
  while (from < record->size()) {
    size_t end = record->find('\n', from);
    if (end == std::string::npos) end = record->size();
    const std::string line = record->substr(from, end - from);
    from = end + 1;
    const size_t blank = line.find(' ');
    const std::string pid = line.substr(0, blank);
    // A damaged line goes, and nothing it names is touched.
    if (blank == std::string::npos || !StateNumber(pid, 1, 999999999)) continue;
    // A process still there may be writing its copy, or be another that got its number:
    // its line and its copy both stay.
    if (!EndedProcess(pid)) {
      kept += line + "\n";
      continue;
    }
    const std::filesystem::path copy = line.substr(blank + 1);
    if (LeftoverCopy(copy, pid, drive_roots)) ::unlink(copy.c_str());
  }
  if (kept == *record) return;
  if (kept.empty()) Remove(kCopiesItem);
  else TryWrite(kCopiesItem, kept);
}

StateStore::StateStore(std::filesystem::path dir) : dir_(std::move(dir)) {
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir_, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t at = name.rfind(".tmp");
    if (at != std::string::npos && EndedProcess(name.substr(at + 4))) ::unlink(it->path().c_str());
  }
}

std::optional<std::string> StateStore::Read(const std::string& name) const {
  if (dir_.empty()) return std::nullopt;
  // Only a plain file is read: a FIFO put in its place must not hold the machine up, and a link
  // is never one of ours (each item is written whole and renamed into place), so another file
  // is never read as the machine's state.
  int fd = ::open((dir_ / name).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  std::optional<std::string> out;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    out.emplace();
    char buf[4096];
    for (;;) {
      ssize_t n = ::read(fd, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.reset();
        break;
      }
      if (n == 0) break;
      out->append(buf, size_t(n));
    }
  }
  ::close(fd);
  return out;
}

std::string StateStore::TryWrite(const std::string& name, const std::string& bytes) const {
  if (dir_.empty()) return "";
  std::error_code ec;
  // When the folder cannot be made, the file below it cannot be opened either, and that
  // failure names the reason better.
  std::filesystem::create_directories(dir_, ec);
  auto final_path = dir_ / name;
  auto tmp = dir_ / (name + ".tmp" + std::to_string(::getpid()));
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return std::strerror(errno);
  const char* p = bytes.data();
  size_t left = bytes.size();
  int err = 0;
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      err = n < 0 ? errno : EIO;
      break;
    }
    p += n;
    left -= size_t(n);
  }
  // A close can report a write error that was held back. Either error stops the rename, so the old
  // record stays.
  if (::close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(tmp.c_str(), final_path.c_str()) != 0) err = errno;
  if (err != 0) {
    ::unlink(tmp.c_str());
    return std::strerror(err);
  }
  return "";
}

bool StateStore::Write(const std::string& name, const std::string& bytes) {
  std::string why = TryWrite(name, bytes);
  if (why.empty()) {
    failures_.erase(dir_ / name);
    return true;
  }
  // emplace leaves an existing entry alone, so the first reason stands until a write succeeds.
  failures_.emplace(dir_ / name, why);
  return false;
}

void StateStore::Remove(const std::string& name) const {
  if (dir_.empty()) return;
  std::error_code ec;
  std::filesystem::remove(dir_ / name, ec);
}

std::string StateStore::FailureReport() const {
  std::string out;
  for (const auto& [file, why] : failures_)
    out += "The machine state could not be saved: " + file.string() + ": " + why + "\n";
  return out;
}

std::optional<int64_t> StateNumber(std::string_view text, int64_t lo, int64_t hi, int base) {
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  if (text.empty() || text.size() > 20) return std::nullopt;
  // Gathered as a magnitude that stops growing past the bounds, so no record can overflow it.
  const uint64_t limit = negative ? uint64_t(0) - uint64_t(lo < 0 ? lo : 0) : uint64_t(hi < 0 ? 0 : hi);
  uint64_t v = 0;
  for (char c : text) {
    int d = c >= '0' && c <= '9' ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0 || d >= base) return std::nullopt;
    // Tests v * base + d <= limit without computing it. With limit 65535 and base 10, v = 6553
    // takes a 5, as 65530 / 10 is 6553, but not a 6, as 65529 / 10 is 6552.
    if (uint64_t(d) > limit || v > (limit - uint64_t(d)) / uint64_t(base)) return std::nullopt;
    v = v * uint64_t(base) + uint64_t(d);
  }
  // Negating v - 1 reaches INT64_MIN without overflow: v = 2^63 gives -(2^63 - 1) - 1.
  int64_t value = negative ? (v == 0 ? 0 : -int64_t(v - 1) - 1) : int64_t(v);
  // limit guards just the side of the sign: with lo = 5, "3" gets this far.
  if (value < lo || value > hi) return std::nullopt;
  return value;
}

}  // namespace pc
