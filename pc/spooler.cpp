#include "pc/spooler.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "pc/dos.h"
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

bool SpoolNameMatches(const std::string& spec, const std::string& name) {
  auto [spec_dir, spec_file] = SplitName(spec);
  auto [name_dir, name_file] = SplitName(name);
  if (!spec_dir.empty() && Upper(spec_dir) != Upper(name_dir)) return false;
  std::string p = ElevenChars(spec_file), n = ElevenChars(name_file);
  for (size_t i = 0; i < 11; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

Spooler::Spooler(Machine& m)
    : m_(m),
      resident_(m.config().spooler_resident),
      capacity_(size_t(std::clamp(m.config().spooler_capacity, 1, 32))) {
  Load();
  WriteImage();
}

Spooler::~Spooler() = default;

void Spooler::Load() {
  auto s = m_.state().Read(kState);
  if (!s) return;
  std::istringstream in(*s);
  std::string line;
  // A host line belongs to the file line before it; when that one was not taken (the queue
  // got smaller, or the record was damaged), neither is its host.
  bool taken = false;
  while (std::getline(in, line)) {
    size_t sp = line.find(' ');
    std::string key = line.substr(0, sp);
    std::string value = sp == std::string::npos ? "" : line.substr(sp + 1);
    try {
      if (key == "frozen") frozen_ = value == "1";
      else if (key == "errors") errors_ = std::max(0, std::stoi(value));
      else if (key == "offset") offset_ = std::max<int64_t>(0, std::stoll(value));
      else if (key == "file") {
        // Only what a submit would have taken: the name must fit its entry in the image.
        taken = queue_.size() < capacity_ && !value.empty() && value.size() < kEntrySize &&
                std::none_of(value.begin(), value.end(), [](char c) { return uint8_t(c) < 0x20; });
        if (taken) queue_.push_back({value, {}});
      } else if (key == "host" && taken) {
        queue_.back().host = value;
      }
    } catch (...) {
      // A damaged number keeps its default; the rest of the record still counts.
    }
  }
  if (queue_.empty()) offset_ = 0;
}

void Spooler::Save() {
  std::ostringstream out;
  out << "frozen " << (frozen_ ? 1 : 0) << "\nerrors " << errors_ << "\noffset " << offset_ << "\n";
  for (const Job& j : queue_) out << "file " << j.name << "\nhost " << j.host.string() << "\n";
  m_.state().Write(kState, out.str());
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
  if (name.size() >= kEntrySize) return 0x0C;  // name too long
  if (name.empty() ||
      std::any_of(name.begin(), name.end(), [](char c) { return uint8_t(c) < 0x20; }))
    return 0x02;
  if (queue_.size() >= capacity_) return 0x08;  // queue full
  auto host = m_.dos().HostFile(name);
  if (!host) return 0x02;
  queue_.push_back({name, *host});
  return 0;
}

uint16_t Spooler::Remove(const std::string& spec) {
  if (spec.empty() || spec.size() >= kEntrySize) return 0x02;
  bool printing_gone = !queue_.empty() && SpoolNameMatches(spec, queue_.front().name);
  size_t before = queue_.size();
  std::erase_if(queue_, [&](const Job& j) { return SpoolNameMatches(spec, j.name); });
  if (queue_.size() == before) return 0x02;
  if (printing_gone) offset_ = 0;
  return 0;
}

void Spooler::Background() {
  int64_t now = m_.clock().LocalMicros();
  int64_t elapsed = last_micros_ < 0 || now < last_micros_ ? 0 : now - last_micros_;
  last_micros_ = now;
  if (!resident_ || frozen_ || queue_.empty()) {
    credit_micros_ = 0;
    return;
  }
  // A printer that fell behind catches up, but never by more than a minute's printing.
  credit_micros_ = std::min(credit_micros_ + elapsed, 60 * 1000000 / kMicrosPerByte * kMicrosPerByte);
  if (now < retry_at_) return;
  int64_t owed = std::min<int64_t>(credit_micros_ / kMicrosPerByte, kMaxBytesPerCall);
  if (owed == 0) return;

  Job& job = queue_.front();
  std::ifstream in(job.host, std::ios::binary);
  if (in) in.seekg(offset_);
  std::string chunk(size_t(owed), '\0');
  if (in) in.read(chunk.data(), owed);
  chunk.resize(in || in.eof() ? size_t(in.gcount()) : 0);

  bool changed = false;
  for (char c : chunk) {
    if (m_.printers().PrintByte(0, uint8_t(c)) & lpt_status::kFailed) {
      ++errors_;
      retry_at_ = now + kRetryMicros;
      Save();
      return;
    }
    ++offset_;
    errors_ = 0;
    credit_micros_ -= kMicrosPerByte;
    changed = true;
  }
  if (int64_t(chunk.size()) < owed) {
    // The end of the file (or a file that has gone): the next job starts.
    queue_.erase(queue_.begin());
    offset_ = 0;
    changed = true;
    WriteImage();
  }
  if (changed) Save();
}

}  // namespace pc
