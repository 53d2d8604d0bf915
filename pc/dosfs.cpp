#include "pc/dosfs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace pc {

namespace {

// A path inside (or equal to) a root, both canonical.
bool Within(const fs::path& p, const fs::path& root) {
  // A common beginning is not enough: with the root /srv/c, the path /srv/cd must fail, so the
  // next byte has to be a slash. The root "/" already ends in one and is let through by itself.
  const std::string& ps = p.native();
  const std::string& rs = root.native();
  if (ps.size() < rs.size() || ps.compare(0, rs.size(), rs) != 0) return false;
  return ps.size() == rs.size() || ps[rs.size()] == '/' || rs == "/";
}

}  // namespace

std::string DosPath::DirText() const {
  std::string s;
  for (const auto& d : dirs) {
    if (!s.empty()) s += '\\';
    s += d;
  }
  return s;
}

// The root's backslash is already written, so another one is needed only when directories stand
// before the name.
std::string DosPath::FullText() const {
  std::string s = std::string(1, drive) + ":\\" + DirText();
  if (!name.empty()) {
    if (!dirs.empty()) s += '\\';
    s += name;
  }
  return s;
}

DriveMap::DriveMap(const std::map<char, std::string>& drives, const fs::path& root) {
  for (const auto& [letter, dir] : drives) {
    char l = char(std::toupper(uint8_t(letter)));
    if (l < 'A' || l > 'Z') continue;
    fs::path p = dir;
    if (p.is_relative()) {
      if (root.empty()) continue;  // a machine without a directory has no place for it
      p = root / p;
    }
    std::error_code ec;
    // Resolves the links in as much of the path as exists, so a folder that is not there yet still
    // gets a root. ReadDir compares the targets of links with this root and needs both in
    // canonical form.
    fs::path c = fs::weakly_canonical(p, ec);
    roots_[l] = ec ? p.lexically_normal() : c;
    cwd_[l] = {};
  }
  // Starts on C when it is mapped or when nothing is, otherwise on the lowest letter there is.
  current_ = roots_.count('C') || roots_.empty() ? 'C' : roots_.begin()->first;
}

// Asks the host on each call, so a drive whose folder disappears while the machine runs stops
// being a drive.
bool DriveMap::HasDrive(char letter) const {
  auto it = roots_.find(char(std::toupper(uint8_t(letter))));
  if (it == roots_.end()) return false;
  std::error_code ec;
  return fs::is_directory(it->second, ec);
}

bool DriveMap::SelectDrive(char letter) {
  letter = char(std::toupper(uint8_t(letter)));
  if (!HasDrive(letter)) return false;
  current_ = letter;
  return true;
}

// Letters count from A = 1. The answer is at least 5, for E, and a drive G makes it 7.
int DriveMap::LastDrive() const {
  int last = 5;
  for (const auto& r : roots_) last = std::max(last, r.first - 'A' + 1);
  return last;
}

// An unmapped drive answers with a shared empty list, the root. The reference to a mapped drive's
// list shows a later ChangeDir, so copy it to keep the old directory.
const std::vector<std::string>& DriveMap::CurrentDir(char drive) const {
  static const std::vector<std::string> kRoot;
  auto it = cwd_.find(char(std::toupper(uint8_t(drive))));
  return it == cwd_.end() ? kRoot : it->second;
}

fs::path DriveMap::DriveRoot(char drive) const {
  auto it = roots_.find(char(std::toupper(uint8_t(drive))));
  return it == roots_.end() ? fs::path() : it->second;
}

// Works on the text alone apart from the check that the drive exists: directories that do not
// exist still parse, and HostDir finds that out. Wildcards are accepted in the last component
// only. A failure can leave `out` partly filled.
uint16_t DriveMap::Parse(std::string_view s, DosPath& out, bool wildcards) const {
  out = DosPath();
  if (s.empty() || s.size() > 127) return doserr::kPathNotFound;
  out.drive = current_;
  if (s.size() >= 2 && s[1] == ':') {
    out.drive = char(std::toupper(uint8_t(s[0])));
    s.remove_prefix(2);
  }
  if (!HasDrive(out.drive)) return doserr::kPathNotFound;
  bool absolute = !s.empty() && (s[0] == '\\' || s[0] == '/');
  if (absolute) s.remove_prefix(1);
  // A relative path starts from the current directory of the drive it names, which need not be the
  // current drive: "D:X" uses D's.
  std::vector<std::string> parts = absolute ? std::vector<std::string>() : CurrentDir(out.drive);
  std::vector<std::string> comps;
  size_t i = 0;
  // Running up to and including the end of the text yields at least one component, even for "C:",
  // so that back() below is valid.
  while (i <= s.size()) {
    size_t j = s.find_first_of("\\/", i);
    if (j == std::string_view::npos) j = s.size();
    comps.push_back(WithoutPaddingBlanks(s.substr(i, j - i)));
    i = j + 1;
  }
  // A trailing separator leaves an empty last component: the path names a directory.
  bool names_dir = comps.back().empty();
  if (names_dir) comps.pop_back();
  for (size_t k = 0; k < comps.size(); ++k) {
    const std::string& c = comps[k];
    bool last = k + 1 == comps.size() && !names_dir;
    if (c == ".") continue;
    // Going up from the root stays at the root. The step is taken on the DOS names, so after a
    // directory that is a host link it leads back to the DOS parent and not to the parent of the
    // link's target.
    if (c == "..") {
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    // An empty component in the middle, as in "A\\\\B" with its separators doubled, is refused
    // here too.
    if (!ValidDosName(c, last && wildcards)) return doserr::kPathNotFound;
    std::string up = UpperAscii(c);
    // A bare dot at the end means no extension: "FILE." and "FILE" are the same file.
    if (up.back() == '.') up.pop_back();
    if (last) {
      out.name = up;
    } else {
      parts.push_back(up);
    }
  }
  out.dirs = std::move(parts);
  // A device name counts in whatever directory it is given, so C:\ANY\CON is the console as well.
  if (!out.name.empty()) out.device = DeviceOf(out.name);
  return 0;
}

namespace {
std::map<std::string, uint8_t> ReadKept(const fs::path& dir);
uint8_t KeptOf(const std::map<std::string, uint8_t>& kept, const std::string& name, bool directory);
}  // namespace

std::vector<HostEntry> DriveMap::ReadDir(char drive, const fs::path& host_dir, bool& links) const {
  links = false;
  fs::path root = DriveRoot(drive);
  // The list of kept bits is read with the directory, once: it is replaced whole whenever it
  // changes, which changes the directory too, so a listing known again has its bits still.
  const auto kept = ReadKept(host_dir);
  std::map<std::string, HostEntry> seen;
  std::error_code ec;
  for (fs::directory_iterator it(host_dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string host_name = it->path().filename().string();
    if (!ValidDosName(host_name) || DeviceOf(host_name) != Device::None) continue;
    if (host_name.back() == '.') continue;
    HostEntry e;
    e.name = UpperAscii(host_name);
    e.path = it->path();
    std::error_code ec2;
    const bool link = it->is_symlink(ec2);
    if (link) {
      links = true;
      fs::path t = fs::canonical(e.path, ec2);
      if (ec2 || !Within(t, root)) continue;  // a link that leads out of the drive is not there
      e.target = t;
    } else {
      e.target = e.path;
    }
    // What the entry is: for a link, what it leads to; for anything else, the type the
    // directory itself records, which spares a look at every entry.
    bool directory = false, regular = false;
    if (link) {
      const auto st = fs::status(e.target, ec2);
      directory = fs::is_directory(st);
      regular = fs::is_regular_file(st);
    } else {
      directory = it->is_directory(ec2);
      regular = !ec2 && it->is_regular_file(ec2);
    }
    if (ec2) continue;
    if (directory) {
      e.directory = true;
    } else if (!regular) {
      continue;  // pipes, sockets and host devices would hang or harm a DOS program
    }
    // Two host names that differ only in case: the first in byte order wins, so the choice
    // never changes from one listing to the next.
    e.kept = KeptOf(kept, e.name, e.directory);
    auto found = seen.find(e.name);
    if (found == seen.end() || host_name < found->second.path.filename().string())
      seen[e.name] = e;
  }
  std::vector<HostEntry> out;
  for (auto& kv : seen) out.push_back(std::move(kv.second));
  return out;
}

namespace {

constexpr size_t kKeptListings = 8;

int64_t Nanoseconds(const timespec& t) { return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool SameTime(const timespec& a, const timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Every change of a directory's entries stamps it with the file system's clock, which moves in
// ticks: a few milliseconds, or whole seconds (up to two) where the stamps keep no fraction. A
// change in the same tick as the one before leaves the stamp as it was, so a listing is known
// again by its stamp only when it was read a full tick after the last change.
bool SettledWhenRead(const timespec& modified, const timespec& read_at) {
  // A stamp with no fraction may come from a file system that counts whole seconds, so it gets two
  // seconds; others get 20 ms. A directory changed at 10.5 s counts as settled when read after
  // 10.52 s, one changed at 10 s sharp when read after 12 s.
  const int64_t tick = modified.tv_nsec == 0 ? 2'000'000'000 : 20'000'000;
  return Nanoseconds(modified) + tick < Nanoseconds(read_at);
}

}  // namespace

std::shared_ptr<const std::vector<HostEntry>> DriveMap::List(char drive,
                                                             const fs::path& host_dir) const {
  struct stat st {};
  const bool known = ::stat(host_dir.c_str(), &st) == 0;
  if (known) {
    for (size_t i = 0; i < listings_.size(); ++i) {
      const Listing& l = listings_[i];
      if (l.drive == drive && l.device == uint64_t(st.st_dev) && l.inode == uint64_t(st.st_ino) &&
          SameTime(l.modified, st.st_mtim) && SameTime(l.changed, st.st_ctim) &&
          l.dir.native() == host_dir.native()) {
        auto at = listings_.begin() + ptrdiff_t(i);
        std::rotate(listings_.begin(), at, at + 1);
        return listings_.front().entries;
      }
    }
  }
  timespec read_at {};
  ::clock_gettime(CLOCK_REALTIME, &read_at);
  bool links = false;
  auto entries = std::make_shared<const std::vector<HostEntry>>(ReadDir(drive, host_dir, links));
  std::erase_if(listings_, [&](const Listing& l) { return l.drive == drive && l.dir == host_dir; });
  // What a link shows depends on other directories, which the stamps of this one do not follow.
  if (known && !links && SettledWhenRead(st.st_mtim, read_at)) {
    listings_.insert(listings_.begin(), Listing{drive, host_dir, uint64_t(st.st_dev),
                                                uint64_t(st.st_ino), st.st_mtim, st.st_ctim, entries});
    if (listings_.size() > kKeptListings) listings_.resize(kKeptListings);
  }
  return entries;
}

namespace {

const HostEntry* Named(const std::vector<HostEntry>& listing, const std::string& want) {
  auto it = std::lower_bound(listing.begin(), listing.end(), want,
                             [](const HostEntry& e, const std::string& w) { return e.name < w; });
  return it != listing.end() && it->name == want ? &*it : nullptr;
}

}  // namespace

std::optional<HostEntry> DriveMap::Lookup(char drive, const fs::path& host_dir,
                                          std::string_view dos_name) const {
  const auto listing = List(drive, host_dir);
  if (const HostEntry* e = Named(*listing, UpperAscii(dos_name))) return *e;
  return std::nullopt;
}

uint16_t DriveMap::HostDir(char drive, const std::vector<std::string>& dirs, fs::path& out,
                           fs::path* parent) const {
  // Below the root, the walk's first look at the root's listing finds out whether it is there.
  if (dirs.empty() ? !HasDrive(drive) : !roots_.count(char(std::toupper(uint8_t(drive)))))
    return doserr::kPathNotFound;
  fs::path p = DriveRoot(drive);
  for (const auto& d : dirs) {
    const auto listing = List(drive, p);
    const HostEntry* e = Named(*listing, UpperAscii(d));
    if (!e || !e->directory) return doserr::kPathNotFound;
    if (parent) *parent = std::move(p);
    p = e->target;
  }
  out = std::move(p);
  return 0;
}

// Keeps the old directory when the new one cannot be reached. Each drive has its own, and the
// current drive does not change.
uint16_t DriveMap::ChangeDir(const DosPath& p) {
  std::vector<std::string> dirs = p.dirs;
  if (!p.name.empty()) dirs.push_back(p.name);
  fs::path host;
  if (uint16_t err = HostDir(p.drive, dirs, host)) return err;
  cwd_[p.drive] = dirs;
  return 0;
}

// Compares names as text, so `p` must hold them in upper case, as Parse leaves them.
bool DriveMap::IsCurrentDir(const DosPath& p) const {
  std::vector<std::string> dirs = p.dirs;
  if (!p.name.empty()) dirs.push_back(p.name);
  return CurrentDir(p.drive) == dirs;
}

// ---- Attributes ----

namespace {

// What an entry has when the list does not mention it. Just the deviations are stored, so changing
// these defaults would change what existing directories show.
uint8_t DefaultKept(bool directory) { return directory ? 0 : dosattr::kArchive; }

// Read-only is missing because the host's file mode holds it, and the directory bit because the
// host entry itself shows it.
constexpr uint8_t kKeptMask = dosattr::kHidden | dosattr::kSystem | dosattr::kArchive;

uint8_t KeptOf(const std::map<std::string, uint8_t>& kept, const std::string& name, bool directory) {
  auto it = kept.find(name);
  return it == kept.end() ? DefaultKept(directory) : uint8_t(it->second & kKeptMask);
}

// The file is pairs of a name and two hexadecimal digits. Reading them by blanks works because a
// DOS name here cannot contain one. A missing file means nothing is kept, and a pair whose bits
// are no number is skipped.
std::map<std::string, uint8_t> ReadKept(const fs::path& dir) {
  std::map<std::string, uint8_t> kept;
  std::ifstream in(dir / DriveMap::kAttributeList);
  std::string name, bits;
  while (in >> name >> bits) {
    unsigned v = 0;
    if (std::sscanf(bits.c_str(), "%x", &v) == 1) kept[name] = uint8_t(v);
  }
  return kept;
}

// Writes a new file and renames it over the old one, so a reader meets a complete list and a
// failed write leaves the old one in place. The process number keeps two writers from sharing a
// temporary file. With nothing to keep, the file is removed.
void WriteKept(const fs::path& dir, const std::map<std::string, uint8_t>& kept) {
  fs::path file = dir / DriveMap::kAttributeList;
  std::error_code ec;
  if (kept.empty()) {
    fs::remove(file, ec);
    return;
  }
  fs::path tmp = dir / (std::string(DriveMap::kAttributeList) + ".new" + std::to_string(::getpid()));
  {
    std::ofstream out(tmp, std::ios::trunc);
    for (const auto& [name, bits] : kept) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "%02X", bits);
      out << name << ' ' << hex << '\n';
    }
    if (!out.flush()) {
      fs::remove(tmp, ec);
      return;
    }
  }
  fs::rename(tmp, file, ec);
  if (ec) fs::remove(tmp, ec);
}

}  // namespace

uint8_t DriveMap::KeptBits(const fs::path& host_dir, const std::string& name, bool directory) const {
  return KeptOf(ReadKept(host_dir), name, directory);
}

void DriveMap::SetKeptBits(const fs::path& host_dir, const std::string& name, uint8_t bits,
                           bool directory) const {
  bits &= kKeptMask;
  auto kept = ReadKept(host_dir);
  auto it = kept.find(name);
  // Back at the default, the entry is taken out of the list. Hidden with archive on a file is
  // stored as 22; setting archive alone removes it again.
  if (bits == DefaultKept(directory)) {
    if (it == kept.end()) return;
    kept.erase(it);
  } else {
    if (it != kept.end() && it->second == bits) return;
    kept[name] = bits;
  }
  WriteKept(host_dir, kept);
}

// The list goes by name, so bits left behind would pass to the next file created under that name.
void DriveMap::ForgetKeptBits(const fs::path& host_dir, const std::string& name) const {
  auto kept = ReadKept(host_dir);
  if (kept.erase(name)) WriteKept(host_dir, kept);
}

namespace {

// Read-only is what the host says: no write permission for the owner, or none for us.
bool ReadOnly(const HostEntry& e, const struct stat& st) {
  return !(st.st_mode & S_IWUSR) || ::access(e.target.c_str(), W_OK) != 0;
}

}  // namespace

uint8_t DriveMap::Attributes(const HostEntry& e) const {
  uint8_t a = KeptBits(e.path.parent_path(), e.name, e.directory);
  if (e.directory) return uint8_t(a | dosattr::kDirectory);
  struct stat st {};
  if (::stat(e.target.c_str(), &st) == 0 && ReadOnly(e, st)) a |= dosattr::kReadOnly;
  return a;
}

uint8_t DriveMap::ListedAttributes(const HostEntry& e, const struct stat& st) const {
  if (e.directory) return uint8_t(e.kept | dosattr::kDirectory);
  return uint8_t(e.kept | (ReadOnly(e, st) ? dosattr::kReadOnly : 0));
}

// Setting read-only clears the write bits of owner, group and others; clearing it gives back the
// owner's alone, so mode 0664 becomes 0444 and then 0644. For a directory the read-only bit is
// ignored.
bool DriveMap::SetAttributes(const HostEntry& e, uint8_t attributes) const {
  if (!e.directory) {
    struct stat st {};
    if (::stat(e.target.c_str(), &st) != 0) return false;
    mode_t mode = st.st_mode & 07777;
    mode_t want = (attributes & dosattr::kReadOnly) ? mode_t(mode & ~(S_IWUSR | S_IWGRP | S_IWOTH))
                                                    : mode_t(mode | S_IWUSR);
    if (want != mode && ::chmod(e.target.c_str(), want) != 0) return false;
  }
  // Comes after the mode change, so a refused chmod leaves the kept bits untouched as well.
  SetKeptBits(e.path.parent_path(), e.name, attributes, e.directory);
  return true;
}

}  // namespace pc
