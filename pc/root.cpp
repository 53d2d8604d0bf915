#include "pc/root.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <utility>
#include <vector>

#include "pc/errors.h"
#include "pc/program.h"
#include "pc/state.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr const char* kDefaultKeys =
    "# adapter = vga              # vga, ega, cga, mda, hercules\n"
    "# mouse = yes                # yes, no\n"
    "# drive.C = c                # host directory, absolute or below this folder\n"
    "# lpt = 378 278 0 0          # the BIOS printer table at power-on, hex words\n"
    "# printer.378 = file printers/378.prn  # file PATH, command PROGRAM ARGUMENTS..., none\n"
    "# printer.378 = command lp -d QUEUE -o raw  # for example, in place of the line above\n"
    "# printer.278 = file printers/278.prn\n"
    "# printer.378.status = ready # ready, offline, paper-out, fault, timeout\n"
    "# printer.378.timeout = 5    # idle seconds that end a command's job; 0: the program's end\n"
    "# disk = 615 4 17            # cylinders heads sectors, or none\n"
    "# spooler = resident         # resident, absent\n"
    "# spooler.capacity = 10      # 1 to 32\n"
    "# spooler.cps = 120          # characters a second; 0: as fast as the printer takes them\n"
    "# sound = bell               # bell, off\n";

// " of NAME" after what belongs to the program set; nothing for a set with no name.
std::string OfProduct(const std::string& product) { return product.empty() ? "" : " of " + product; }

std::string DefaultConf(const std::string& product) {
  return "# The virtual PC" + OfProduct(product) +
         ". Every key has a default; remove the # to change one.\n" + kDefaultKeys;
}

void WriteFile(const fs::path& p, const std::string& bytes) {
  errno = 0;
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush())
    throw fs::filesystem_error("cannot write", p, std::error_code(errno ? errno : EIO, std::generic_category()));
}

// What a failure to make something in `folder` is told as: the folder and the host's reason,
// not the name of a piece made aside, which is gone by then.
std::string CannotWriteIn(const fs::path& folder, const std::exception& e) {
  const auto* failure = dynamic_cast<const fs::filesystem_error*>(&e);
  return "cannot write in " + folder.string() + ": " + (failure ? failure->code().message() : e.what());
}

// Writes a file whole: a program that reads it meanwhile finds the old one or the new one.
void ReplaceFile(const fs::path& p, const std::string& bytes) {
  fs::path tmp = p;
  tmp += ".new" + std::to_string(::getpid());
  try {
    WriteFile(tmp, bytes);
    fs::rename(tmp, p);
  } catch (...) {
    std::error_code ec;
    fs::remove(tmp, ec);
    throw;
  }
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

fs::path EntryOf(const fs::path& c, const Installation& installation, const std::string& program) {
  return c / installation.directory / (Upper(program) + ".EXE");
}

// On a drive C being made every file is new; on one that exists, nothing there is replaced.
void InstallDriveC(const fs::path& c, const Installation& installation, const fs::path& bin) {
  fs::create_directories(c);
  std::error_code ec;
  auto put = [&](const fs::path& p, const std::string& bytes) {
    if (!fs::exists(fs::symlink_status(p, ec))) WriteFile(p, bytes);
  };
  if (!installation.directory.empty()) fs::create_directories(c / installation.directory);
  for (const auto& folder : installation.folders) fs::create_directories(c / folder);
  for (const auto& [place, bytes] : installation.files) put(c / place, bytes);
  for (const auto& p : installation.programs)
    put(EntryOf(c, installation, p), ProgramEntryText(bin / p));
}

// Drive C made aside and moved into place whole, so that a second program starting at the same
// moment never sees half an installation. Throws what the host said.
void MakeDriveCAside(const fs::path& dir, const Installation& installation, const fs::path& bin) {
  fs::path parent = dir.parent_path().empty() ? fs::path(".") : dir.parent_path();
  fs::create_directories(parent);
  fs::path tmp = parent / ("." + dir.filename().string() + ".new" + std::to_string(::getpid()));
  std::error_code ec;
  fs::remove_all(tmp, ec);
  try {
    fs::create_directories(tmp);
    InstallDriveC(tmp, installation, bin);
    fs::rename(tmp, dir);
  } catch (...) {
    fs::remove_all(tmp, ec);
    if (fs::is_directory(dir, ec)) return;  // another program made it first
    throw;
  }
}

// The rest of a machine directory beside drive C. machine.conf comes last: until it is there a
// program reads the defaults it would hold.
void InstallBesideDriveC(const fs::path& root, const std::string& product) {
  fs::create_directories(root / "printers");
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(root / "machine.conf", ec)))
    ReplaceFile(root / "machine.conf", DefaultConf(product));
}

// The home folder: HOME, or, with none set, the one the password database gives the user.
fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size_t(size > 0 ? size : 4096));
  passwd entry{};
  passwd* found = nullptr;
  int err = 0;
  while ((err = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found)) == ERANGE &&
         buffer.size() < (size_t(1) << 20))
    buffer.resize(buffer.size() * 2);
  if (err == 0 && found && found->pw_dir && *found->pw_dir) return found->pw_dir;
  throw ConfigError(
      "No home folder is known: HOME is not set and the password database names none for this "
      "user. Set KVY_ROOT to the folder of the machine.");
}

}  // namespace

// The folder of the running program: the suite's programs are built side by side.
fs::path ProgramDirectory() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  // An unreadable link gives an empty path instead of an exception; RefreshEntries checks for it.
  return ec ? fs::path() : self.parent_path();
}

fs::path MachineRootFromEnvironment() {
  if (const char* r = std::getenv("KVY_ROOT"); r && *r) return r;
  // A relative XDG_DATA_HOME is no place, as the XDG rules have it: taken from whatever
  // folder a program was started in, it would make a new, empty machine there.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x == '/') return fs::path(x) / "kelvary";
  return HomeFolder() / ".local/share/kelvary";
}

void PrepareRoot(const fs::path& root, const Installation& installation, const fs::path& programs) {
  std::error_code ec;
  if (fs::exists(root, ec)) {
    if (!fs::is_directory(root, ec)) throw ConfigError(root.string() + " is not a directory");
    // A folder made for the machine beforehand gets what a new machine directory gets.
    if (fs::is_empty(root, ec) && !ec) {
      try {
        MakeDriveCAside(root / "c", installation, programs);
        InstallBesideDriveC(root, installation.product);
      } catch (const std::exception& e) {
        throw ConfigError(CannotWriteIn(root, e));
      }
      return;
    }
    const fs::path c = root / "c";
    if (!installation.directory.empty() && fs::is_directory(c, ec) &&
        !fs::exists(fs::symlink_status(c / installation.directory, ec))) {
      try {
        InstallDriveC(c, installation, programs);
      } catch (const std::exception& e) {
        throw ConfigError("cannot install on " + c.string() + ": " + e.what());
      }
    }
    return;
  }
  // Built aside and moved into place whole, so that a second program starting at the same
  // moment never sees half an installation.
  fs::path parent = root.parent_path().empty() ? fs::path(".") : root.parent_path();
  fs::create_directories(parent, ec);
  fs::path tmp = parent / ("." + root.filename().string() + ".new" + std::to_string(::getpid()));
  fs::remove_all(tmp, ec);
  try {
    fs::create_directories(tmp);
    InstallDriveC(tmp / "c", installation, programs);
    InstallBesideDriveC(tmp, installation.product);
  } catch (const fs::filesystem_error& e) {
    fs::remove_all(tmp, ec);
    throw ConfigError("cannot create " + root.string() + ": " + e.code().message());
  } catch (...) {
    fs::remove_all(tmp, ec);
    throw;
  }
  fs::rename(tmp, root, ec);
  if (ec) {
    fs::remove_all(tmp, ec);
    if (!fs::is_directory(root, ec)) throw ConfigError("cannot create " + root.string());
  }
}

void MakeDriveC(const fs::path& dir, const Installation& installation) {
  try {
    MakeDriveCAside(dir, installation, ProgramDirectory());
  } catch (const std::exception& e) {
    throw std::runtime_error(CannotWriteIn(dir.parent_path().empty() ? fs::path(".") : dir.parent_path(), e));
  }
}

void PointEntriesHere(const fs::path& root, const Installation& installation, const fs::path& programs) {
  if (programs.empty()) return;
  std::error_code ec;
  for (const auto& p : installation.programs) {
    const fs::path entry = EntryOf(root / "c", installation, p);
    if (!fs::is_regular_file(entry, ec) || !fs::is_regular_file(programs / p, ec)) continue;
    const std::string want = ProgramEntryText(programs / p);
    std::ifstream in(entry, std::ios::binary);
    std::string have(want.size() + 1, '\0');
    in.read(have.data(), std::streamsize(have.size()));
    have.resize(size_t(in.gcount()));
    in.close();
    if (have == want) continue;
    try {
      ReplaceFile(entry, want);
    } catch (const std::exception&) {
      // A drive C the user cannot write keeps its entries; they still start a program.
    }
  }
}

std::string MachineLock::BusyMessage(const fs::path& root, const std::string& product) {
  return "The machine in " + root.string() + " is in use by another program" + OfProduct(product) +
         "; set KVY_ROOT to choose another machine.";
}

namespace {

// The file a program's lend is found by while another program runs on its terminal.
fs::path LendFile(const fs::path& root, int64_t pid) {
  return root / (".lend." + std::to_string(pid));
}

// The file whose lock the lender holds, through the one open its children inherit, while it
// lends: what shows that a descriptor came down from the lender.
fs::path LendKeyFile(const fs::path& root, int64_t pid) {
  return root / (".lendkey." + std::to_string(pid));
}

// "descriptor" or "descriptor:process", as the hand-over and lend variables hold them.
bool ParseDescriptor(const std::string& text, int& fd, int64_t& pid) {
  const size_t colon = text.find(':');
  auto d = StateNumber(text.substr(0, colon), 3, 65535);
  auto p = colon == std::string::npos ? std::optional<int64_t>(0)
                                      : StateNumber(text.substr(colon + 1), 1, 999999999);
  if (!d || !p) return false;
  fd = int(*d);
  pid = *p;
  return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// False (errno set) when another open of the file holds it.
bool LockNow(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0)
    if (errno != EINTR) return false;
  return true;
}

// The descriptor's own open of `path` holds the file's lock: a fresh open of the file cannot
// be locked, and the descriptor can. A lock belongs to an open, shared by every descriptor
// inherited or duplicated from it, so an open made anywhere else never passes. (Should the
// holder let go between the two looks, the descriptor gets the lock as any open would.)
bool HoldsLock(int fd, const fs::path& path) {
  struct stat got {}, named {};
  if (::fstat(fd, &got) != 0) return false;
  const int fresh = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK |
                                             (S_ISDIR(got.st_mode) ? O_DIRECTORY : O_NOFOLLOW));
  if (fresh < 0) return false;
  const bool held = ::fstat(fresh, &named) == 0 && SameFile(got, named) && !LockNow(fresh) &&
                    errno == EWOULDBLOCK && LockNow(fd);
  ::close(fresh);
  return held;
}

// The descriptor is this machine's lock: the machine directory itself, or the lend file of
// the program that started the one the lock came from.
bool IsMachineLock(int fd, int64_t lender, const fs::path& root, const struct stat& root_st) {
  struct stat got {}, named {};
  if (::fstat(fd, &got) != 0) return false;
  if (lender == 0) return S_ISDIR(got.st_mode) && SameFile(got, root_st);
  return S_ISREG(got.st_mode) && ::lstat(LendFile(root, lender).c_str(), &named) == 0 &&
         SameFile(got, named);
}

// The program a lend's maker had borrowed the machine from, as the lend names it; 0 for none.
int64_t LenderOfLend(const fs::path& root, int64_t pid) {
  int fd = ::open(LendFile(root, pid).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  char text[16];
  const ssize_t n = ::read(fd, text, sizeof text);
  ::close(fd);
  return n > 0 ? StateNumber(std::string_view(text, size_t(n)), 1, 999999999).value_or(0) : 0;
}

// A lend of this machine is held by a program outside a chain of lends: `ours`, the lend of
// `from` and each lend those were made on in turn (each names the one before it).
bool LendHeldOutside(const fs::path& root, std::set<std::string> ours, int64_t from) {
  for (int64_t p = from, steps = 0; p != 0 && steps < 64; p = LenderOfLend(root, p), ++steps)
    ours.insert(LendFile(root, p).filename().string());
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(".lend.", 0) != 0 || ours.count(name)) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    const bool held = !LockNow(fd) && errno == EWOULDBLOCK;
    ::close(fd);
    if (held) return true;
  }
  return false;
}

// With the machine directory held: false when a program still runs on a lend, one it took
// over from a program that was stopped meanwhile. Otherwise the lends, all left by programs
// that were stopped, go, each held while it goes so that no program that found it late can
// take it over after, and their keys with them.
bool ClearLends(const fs::path& root) {
  std::vector<std::pair<int, fs::path>> held;
  std::vector<fs::path> keys;
  bool free = true;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.rfind(".lendkey.", 0) == 0) keys.push_back(it->path());
    if (name.rfind(".lend.", 0) != 0) continue;
    int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) continue;
    if (!LockNow(fd)) {
      const bool busy = errno == EWOULDBLOCK;
      ::close(fd);
      if (!busy) continue;
      free = false;
      break;
    }
    held.emplace_back(fd, it->path());
  }
  for (const auto& [fd, path] : held) {
    if (free) ::unlink(path.c_str());
    ::close(fd);
  }
  if (free)
    for (const auto& key : keys) ::unlink(key.c_str());
  return free;
}

}  // namespace

std::unique_ptr<MachineLock> MachineLock::Take(const fs::path& root, const std::string& product) {
  struct stat want {};
  bool have_root = ::stat(root.c_str(), &want) == 0;
  std::string lend;
  if (const char* v = std::getenv(kLendVariable)) {
    lend = v;
    ::unsetenv(kLendVariable);
  }
  // A replacing start hands its lock on in a descriptor that survives the exec. It is taken
  // only when it is this machine's and already holds the lock, so a stray variable changes
  // nothing, and an open of the machine or of a lend that no one holds through it (the
  // descriptor a lend is passed on in, for one) never becomes a lock.
  if (const char* v = std::getenv(kHandOverVariable)) {
    std::string text = v;
    ::unsetenv(kHandOverVariable);
    int fd = -1;
    int64_t lender = 0;
    if (have_root && ParseDescriptor(text, fd, lender) && IsMachineLock(fd, lender, root, want) &&
        HoldsLock(fd, lender == 0 ? root : LendFile(root, lender))) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      // The machine directory is looked at as at any start: should the look above have met
      // its holder's end, a lend still held means a program that has the machine yet.
      if (lender != 0 || ClearLends(root))
        return std::unique_ptr<MachineLock>(new MachineLock(root, product, fd, long(lender)));
      ::flock(fd, LOCK_UN);
      ::close(fd);
      throw MachineBusy(BusyMessage(root, product));
    }
  }
  int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throw MachineBusy("cannot open " + root.string() + ": " + std::strerror(errno));
  if (LockNow(fd)) {
    if (ClearLends(root)) return std::unique_ptr<MachineLock>(new MachineLock(root, product, fd, 0));
    // A program runs on a lend of one that was stopped: the program that started this one
    // may be that one, lending on.
    ::close(fd);
  } else {
    const int err = errno;
    ::close(fd);
    if (err != EWOULDBLOCK) throw MachineBusy("cannot lock " + root.string() + ": " + std::strerror(err));
  }

  // The program that has the machine may have lent it to the one it started on its terminal.
  // The variable names a descriptor through which the lend's key is held: only a process
  // that inherited it from the lender (its children, and theirs) has one.
  int proof = -1;
  int64_t lender = 0;
  if (have_root && ParseDescriptor(lend, proof, lender) && lender != 0 &&
      HoldsLock(proof, LendKeyFile(root, lender))) {
    int own = ::open(LendFile(root, lender).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    // One program at a time takes a lend over: its own open of the file holds it. The file
    // is looked at again once held: a lend that went meanwhile is taken by no one. A lend
    // held beyond the chain this one belongs to is a program that runs on the machine still
    // (one started further on from a program in the middle that was stopped).
    if (own >= 0 && IsMachineLock(own, lender, root, want) && LockNow(own) &&
        IsMachineLock(own, lender, root, want) && !LendHeldOutside(root, {}, lender)) {
      ::fcntl(proof, F_SETFD, FD_CLOEXEC);  // what this program starts gets a lend of its own
      return std::unique_ptr<MachineLock>(new MachineLock(root, product, own, long(lender)));
    }
    if (own >= 0) ::close(own);
  }
  throw MachineBusy(BusyMessage(root, product));
}

MachineLock::~MachineLock() {
  CloseLend();
  if (fd_ >= 0) ::close(fd_);
}

void MachineLock::CloseLend() {
  // A lend a program still has stays, so that it finds its file where it was.
  if (!lend_path_.empty() && LockNow(lend_fd_)) ::unlink(lend_path_.c_str());
  lend_path_.clear();
  if (lend_fd_ >= 0) ::close(lend_fd_);
  lend_fd_ = -1;
  CloseKey();
}

void MachineLock::CloseKey() {
  if (key_fd_ < 0) return;
  ::unlink(LendKeyFile(root_, ::getpid()).c_str());
  ::close(key_fd_);
  key_fd_ = -1;
}

std::string MachineLock::Lend() {
  CloseLend();
  const int64_t self = ::getpid();
  const fs::path file = LendFile(root_, self), key = LendKeyFile(root_, self);
  // Left by an earlier process of this number that was stopped.
  ::unlink(file.c_str());
  ::unlink(key.c_str());
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return "";
  // The lend names the one this program runs on, so that the chain of lends can be followed
  // up from any of them.
  if (lender_ != 0) {
    const std::string text = std::to_string(lender_);
    const ssize_t written = ::write(fd, text.data(), text.size());
    (void)written;
  }
  lend_fd_ = fd;
  lend_path_ = file;
  // The lend file itself goes to no child: this program's open of it is its own, so that
  // when it takes the lend back, no child can hold it through a descriptor the two share.
  key_fd_ = ::open(key.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (key_fd_ < 0 || !LockNow(key_fd_)) {
    CloseLend();
    return "";
  }
  return std::to_string(key_fd_) + ":" + std::to_string(self);
}

void MachineLock::PassLendOn() const {
  if (key_fd_ >= 0) ::fcntl(key_fd_, F_SETFD, 0);
}

bool MachineLock::EndLend() {
  if (lend_fd_ < 0) return true;
  // Held before it goes and kept open until the next lend, so that a program which found the
  // lend just before it went cannot take it over now.
  if (!LockNow(lend_fd_)) return false;
  if (LendHeldOutside(root_, {lend_path_.filename().string()}, lender_)) return false;
  if (!lend_path_.empty()) ::unlink(lend_path_.c_str());
  lend_path_.clear();
  CloseKey();
  return true;
}

void MachineLock::HandOver() {
  ::fcntl(fd_, F_SETFD, 0);
  std::string value = std::to_string(fd_);
  if (lender_ != 0) value += ":" + std::to_string(lender_);
  ::setenv(kHandOverVariable, value.c_str(), 1);
}

}  // namespace pc
