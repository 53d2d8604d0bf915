#include "pc/root.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "pc/errors.h"
#include "pc/program.h"
#include "pc/tables.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr const char* kDefaultConf =
    "# The virtual PC of Kelvary III. Every key has a default; remove the # to change one.\n"
    "# adapter = vga              # vga, ega, cga, mda, hercules\n"
    "# mouse = yes                # yes, no\n"
    "# drive.C = c                # host directory, absolute or below this folder\n"
    "# lpt = 378 278 0 0          # the BIOS printer table at power-on, hex words\n"
    "# printer.378 = file printers/378.prn\n"
    "# printer.278 = file printers/278.prn\n"
    "# printer.378.status = ready # ready, offline, paper-out, fault, timeout\n"
    "# disk = 615 4 17            # cylinders heads sectors, or none\n"
    "# spooler = resident         # resident, absent\n"
    "# spooler.capacity = 10      # 1 to 32\n"
    "# sound = bell               # bell, off\n";

constexpr const char* kPrograms[] = {"kvypr", "kvyom", "kvylm", "kvypa", "park"};

void WriteFile(const fs::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw ConfigError("cannot write " + p.string());
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// The folder of the running program: the suite's programs are built side by side.
fs::path ProgramDirectory() {
  std::error_code ec;
  fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::path() : self.parent_path();
}

void Install(const fs::path& root) {
  fs::path c = root / "c";
  fs::path inst = c / "KELV310";
  fs::create_directories(inst / "DATA");
  fs::create_directories(root / "printers");
  WriteFile(root / "machine.conf", kDefaultConf);
  WriteFile(c / "KVY.CFG", "C\r\n");
  WriteFile(inst / "BOX.TBL", BoxTable());
  WriteFile(inst / "ASCII.TBL", AsciiTable());
  WriteFile(inst / "KEYSCAN.TBL", KeyscanTable());
  fs::path bin = ProgramDirectory();
  for (const char* p : kPrograms) WriteFile(inst / (Upper(p) + ".EXE"), ProgramEntryText(bin / p));
}

// An installation made by a build that has since moved names programs that are gone: point
// those entries of the suite's own programs at the ones beside the running program. Entries
// the user changed to name something that exists are left alone.
void RefreshEntries(const fs::path& root) {
  std::error_code ec;
  fs::path inst = root / "c" / "KELV310";
  fs::path bin = ProgramDirectory();
  if (bin.empty()) return;
  for (const char* p : kPrograms) {
    fs::path entry = inst / (Upper(p) + ".EXE");
    if (!fs::is_regular_file(entry, ec) || !fs::exists(bin / p, ec)) continue;
    auto target = ReadProgramEntry(entry);
    if (target && fs::exists(*target, ec)) continue;
    fs::path tmp = entry;
    tmp += ".new";
    try {
      WriteFile(tmp, ProgramEntryText(bin / p));
      fs::rename(tmp, entry);
    } catch (const std::exception&) {
      fs::remove(tmp, ec);
    }
  }
}

}  // namespace

fs::path MachineRootFromEnvironment() {
  if (const char* r = std::getenv("KVY_ROOT"); r && *r) return r;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "kelvary";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : ".") / ".local/share/kelvary";
}

void PrepareRoot(const fs::path& root) {
  std::error_code ec;
  if (fs::exists(root, ec)) {
    if (!fs::is_directory(root, ec)) throw ConfigError(root.string() + " is not a directory");
    RefreshEntries(root);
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
    Install(tmp);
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

}  // namespace pc
