#include "pc/spooler.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "pc/dos.h"
#include "pc/dosfs.h"
#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

namespace {

constexpr const char* kState = "spooler";

std::string Upper(std::string s) {
  for (char& c : s) c = char(std::toupper(uint8_t(c)));
  return s;
}

// The directory part (up to the last \ or :) and the file name.
std::pair<std::string, std::string> SplitName(const std::string& s) {
  size_t cut = s.find_last_of("\\:");
  if (cut == std::string::npos) return {"", s};
  return {s.substr(0, cut + 1), s.substr(cut + 1)};
}

// The eleven characters of a name as DOS compares them: eight of name, three of extension,
// blank-filled, with * turned into ? to the end of its field.
std::string ElevenChars(const std::string& name) {
  std::string out(11, ' ');
  size_t dot = name.find('.');
  std::string base = name.substr(0, dot);
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  auto fill = [&](const std::string& part, size_t at, size_t width) {
    for (size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + long(at + i), out.begin() + long(at + width), '?');
        return;
      }
      out[at + i] = char(std::toupper(uint8_t(part[i])));
    }
  };
  fill(base, 0, 8);
  fill(ext, 8, 3);
  return out;
}

}  // namespace

bool SpoolNameMatches(const std::string& pattern, const std::string& name) {
  auto [pattern_dir, pattern_file] = SplitName(pattern);
  auto [name_dir, name_file] = SplitName(name);
  if (!pattern_dir.empty() && Upper(pattern_dir) != Upper(name_dir)) return false;
  std::string p = ElevenChars(pattern_file), n = ElevenChars(name_file);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

Spooler::Spooler(Machine& m)
    : m_(m),
      resident_(m.config().spooler_resident),
      capacity_(size_t(std::clamp(m.config().spooler_capacity, 1, 32))),
      cps_(std::clamp(m.config().spooler_cps, 0, 1000000)) {
  Load();
  WriteImage();
  saved_at_ = m_.clock().SteadyMicros();
}

Spooler::~Spooler() {
  try {
    SavePlace();
  } catch (...) {
    // A program that ends keeps its place as far as the machine state takes it.
  }
}

void Spooler::SavePlace() {
  if (unsaved_) Save();
}

std::optional<std::filesystem::path> Spooler::Resolve(const std::string& dos_path) {
  // Through the drive map, as any file the programs name: nothing outside a drive, and only a
  // plain file, never a FIFO or a device that could hold the machine up.
  auto host = m_.dos().HostFile(dos_path);
  struct stat st {};
  if (!host || ::stat(host->c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return host;
}

void Spooler::Load() {
  queue_.clear();
  frozen_ = false;
  errors_ = 0;
  offset_ = 0;
  auto s = m_.state().Read(kState);
  if (!s) return;
  std::istringstream in(*s);
  std::string line;
  std::vector<Job> jobs;
  bool frozen = false;
  int64_t errors = 0, offset = 0;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    std::string key = line.substr(0, sp);
    std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
    std::optional<int64_t> n;
    if (key == "frozen") {
      n = StateNumber(value, 0, 1);
      frozen = n == 1;
    } else if (key == "errors") {
      n = StateNumber(value, 0, kMaxErrors);
      errors = n.value_or(0);
    } else if (key == "offset") {
      n = StateNumber(value, 0, kMaxOffset);
      offset = n.value_or(0);
    } else {
      if (key == "file") jobs.push_back({value, "", {}});
      // A job's full path belongs to the file line before it. The host file an older record
      // names is not taken: the path is resolved again.
      else if (key == "path" && !jobs.empty() && jobs.back().path.empty()) jobs.back().path = value;
      continue;
    }
    // A number out of its range: the record cannot be trusted, and the spooler starts afresh.
    if (!n) return;
  }
  frozen_ = frozen;
  errors_ = int(errors);
  auto text = [](const std::string& v, size_t limit) {
    return !v.empty() && v.size() < limit &&
           std::none_of(v.begin(), v.end(), [](char c) { return uint8_t(c) < 0x20; });
  };
  bool first_kept = false;
  for (size_t i = 0; i < jobs.size(); ++i) {
    Job& j = jobs[i];
    if (j.path.empty()) j.path = j.name;
    // Only what a submit would have taken: the name must fit its entry in the image.
    if (queue_.size() >= capacity_ || !text(j.name, kEntrySize) || !text(j.path, 256)) continue;
    auto host = Resolve(j.path);
    if (!host) continue;
    j.host = *host;
    if (i == 0) first_kept = true;
    queue_.push_back(std::move(j));
  }
  // The offset belongs to the job that was printing; a job that has gone takes it along.
  offset_ = first_kept ? offset : 0;
  if (queue_.empty()) errors_ = 0;
}

void Spooler::Reload() {
  Load();
  WriteImage();
  credit_ = 0;
  last_micros_ = -1;
  retry_at_ = 0;
  print_at_ = 0;
  unsaved_ = false;
}

std::string Spooler::Record(const std::vector<Job>& queue, bool frozen, int64_t offset) const {
  std::ostringstream out;
  out << "frozen " << (frozen ? 1 : 0) << "\nerrors " << errors_ << "\noffset " << offset << "\n";
  for (const Job& j : queue) out << "file " << j.name << "\npath " << j.path << "\n";
  return out.str();
}

void Spooler::Save() {
  m_.state().Write(kState, Record(queue_, frozen_, offset_));
  unsaved_ = false;
  saved_at_ = m_.clock().SteadyMicros();
}

uint16_t Spooler::Commit(std::vector<Job> queue, bool frozen, int64_t offset) {
  if (queue.empty()) offset = 0;
  std::string record = Record(queue, frozen, offset);
  if (record != Record(queue_, frozen_, offset_) && !m_.state().TryWrite(kState, record).empty())
    return doserr::kWriteFault;
  if (record != Record(queue_, frozen_, offset_)) unsaved_ = false;
  queue_ = std::move(queue);
  frozen_ = frozen;
  offset_ = offset;
  WriteImage();
  return 0;
}

void Spooler::WriteImage() {
  Memory& mem = m_.memory();
  for (size_t i = 0; i <= capacity_; ++i) {
    std::string entry(kEntrySize, '\0');
    if (i < queue_.size()) entry.replace(0, queue_[i].name.size(), queue_[i].name);
    mem.WriteBytes(kImageSegment, uint16_t(i * kEntrySize), entry);
  }
}

uint16_t Spooler::Submit(const std::string& name) {
  if (name.size() >= kEntrySize) return doserr::kInvalidAccess;  // name too long
  if (name.empty() ||
      std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x20; }))
    return doserr::kFileNotFound;
  if (queue_.size() >= capacity_) return 0x08;  // queue full
  DosPath p;
  if (m_.dos().drives().Parse(name, p)) return doserr::kFileNotFound;
  auto host = Resolve(p.FullText());
  if (!host) return doserr::kFileNotFound;
  std::vector<Job> q = queue_;
  q.push_back({name, p.FullText(), *host});
  return Commit(std::move(q), frozen_, offset_);
}

uint16_t Spooler::Remove(const std::string& pattern) {
  if (pattern.empty() || pattern.size() >= kEntrySize) return doserr::kFileNotFound;
  bool printing_gone = !queue_.empty() && SpoolNameMatches(pattern, queue_.front().name);
  std::vector<Job> q = queue_;
  std::erase_if(q, [&](const Job& j) { return SpoolNameMatches(pattern, j.name); });
  if (q.size() == queue_.size()) return doserr::kFileNotFound;
  return Commit(std::move(q), frozen_, printing_gone ? 0 : offset_);
}

void Spooler::Background() {
  int64_t now = m_.clock().SteadyMicros();
  int64_t elapsed = last_micros_ < 0 || now < last_micros_ ? 0 : now - last_micros_;
  last_micros_ = now;
  if (!resident_ || frozen_ || queue_.empty()) {
    credit_ = 0;
    return;
  }
  int64_t owed = kMaxBytesPerCall;
  if (cps_ > 0) {
    // A printer that fell behind catches up, but never by more than a minute's printing.
    constexpr int64_t kMinute = 60 * kMicrosPerSecond;
    credit_ = std::min(credit_ + std::min(elapsed, kMinute) * cps_, kMinute * cps_);
    if (now < retry_at_ || now < print_at_) return;
    owed = std::min(credit_ / kMicrosPerSecond, kMaxBytesPerCall);
  } else if (now < retry_at_ || now < print_at_) {
    return;
  }
  if (owed == 0) return;
  // What the printer's pace allows goes in one look at the file, on a tick, which the program
  // (and a machine waiting for it) wakes for anyway: once a tick when it prints as fast as the
  // printer takes, every second tick at a pace of its own, so that a queue printing in the
  // background wakes a waiting program about nine times a second.
  const int64_t of_day = MicrosOfDay(m_.NowMicros());
  int64_t to_tick = MicrosToNextTick(of_day);
  if (cps_ > 0) to_tick += MicrosToNextTick(MicrosOfDay(of_day + to_tick));
  print_at_ = now + to_tick;

  Job& job = queue_.front();
  std::string chunk;
  int fd = ::open(job.host.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    chunk.resize(size_t(owed));
    ssize_t n = ::pread(fd, chunk.data(), size_t(owed), offset_);
    chunk.resize(n > 0 ? size_t(n) : 0);
  }
  if (fd >= 0) ::close(fd);

  // The chunk goes to the sink in as few writes as it takes.
  auto printed = [&](size_t n) {
    if (n == 0) return;
    offset_ += int64_t(n);
    errors_ = 0;
    unsaved_ = true;
    if (cps_ > 0) credit_ -= int64_t(n) * kMicrosPerSecond;
  };
  size_t done = 0;
  while (done < chunk.size()) {
    size_t run = m_.printers().PrintThrough(0, std::string_view(chunk).substr(done));
    printed(run);
    done += run;
    if (done == chunk.size()) break;
    // The sink did not take all of it: the next byte alone says why.
    const uint8_t status = m_.printers().PrintByte(0, uint8_t(chunk[done]));
    if (status & lpt_status::kFailed) {
      errors_ = std::min(errors_ + 1, kMaxErrors);
      retry_at_ = now + kRetryMicros;
      Save();
      return;
    }
    if (!(status & lpt_status::kNotBusy)) {
      // A slow printer is no error: it is looked at again in a moment, the program going on.
      retry_at_ = now + kBusyRetryMicros;
      print_at_ = 0;
      break;
    }
    printed(1);
    ++done;
  }
  if (done == chunk.size() && int64_t(chunk.size()) < owed) {
    // The end of the file (or a file that has gone, or is no plain file now): the next job.
    queue_.erase(queue_.begin());
    offset_ = 0;
    WriteImage();
    Save();
    return;
  }
  // The place goes on record once a second: rewriting the state for every few characters
  // would cost more than printing them.
  if (unsaved_ && now - saved_at_ >= kSaveEveryMicros) Save();
}

int64_t Spooler::WakeAt() const {
  if (!resident_ || frozen_ || queue_.empty()) return -1;
  const int64_t now = m_.clock().SteadyMicros();
  if (now < retry_at_) return retry_at_;
  int64_t at = std::max(now, print_at_);
  // A slow printer is owed its next byte later than that.
  if (cps_ > 0 && credit_ < kMicrosPerSecond)
    at = std::max(at, now + (kMicrosPerSecond - credit_ + cps_ - 1) / cps_);
  return at;
}

}  // namespace pc
