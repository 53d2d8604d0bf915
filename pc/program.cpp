// Program starts. No text of the suite ever reaches a host shell: the command interpreter
// takes the line apart itself and starts the program's host executable directly.
#include "pc/program.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/root.h"
#include "pc/runtime.h"

extern char** environ;

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr const char* kEntryMark = "KELVARY PROGRAM";

bool IsExecutableFile(const fs::path& p) {
  struct stat st {};
  return p.is_absolute() && ::stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         ::access(p.c_str(), X_OK) == 0;
}

// The DOS program file a name stands for: ".EXE" when its last component has no extension.
std::string WithExtension(const std::string& dos_path) {
  size_t cut = dos_path.find_last_of("\\/:");
  std::string last = cut == std::string::npos ? dos_path : dos_path.substr(cut + 1);
  return last.find('.') == std::string::npos ? dos_path + ".EXE" : dos_path;
}

// The program that ran meanwhile may have used the machine: this one takes its lend back and
// reads what that program left, or ends when a program it lent the machine to still has it.
void TakeMachineBack(Machine& m) {
  if (MachineLock* lock = m.lock(); lock && !lock->EndLend())
    throw RuntimeError(ErrorCode::PermissionDenied, MachineLock::BusyMessage(lock->root()));
  m.ReloadState();
}

int RunHost(Machine& m, const fs::path& program, const std::vector<std::string>& args,
            const fs::path& cwd) {
  // Here this program hands the machine to another: whatever runs now may be a program of the
  // suite that takes it over, printing on the same printers after what this one printed.
  m.printers().Drain();
  MachineLock* lock = m.lock();
  const std::string lend = lock ? lock->Lend() : "";
  if (const auto& hook = m.dos().start_hook()) {
    if (!lend.empty()) ::setenv(MachineLock::kLendVariable, lend.c_str(), 1);
    int status = hook(program, args);
    ::unsetenv(MachineLock::kLendVariable);
    TakeMachineBack(m);
    return status;
  }

  std::vector<std::string> argv_s{program.string()};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<std::string> env_s;
  // The machine's own variables are set for the child below, never passed on as they stand.
  auto ours = [](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    return name == "KVY_ROOT" || name == MachineLock::kHandOverVariable ||
           name == MachineLock::kLendVariable;
  };
  for (char** e = environ; e && *e; ++e)
    if (!ours(*e)) env_s.emplace_back(*e);
  if (!m.root().empty()) env_s.push_back("KVY_ROOT=" + fs::absolute(m.root()).string());
  if (!lend.empty()) env_s.push_back(std::string(MachineLock::kLendVariable) + "=" + lend);
  std::vector<char*> argv, envp;
  for (auto& s : argv_s) argv.push_back(s.data());
  argv.push_back(nullptr);
  for (auto& s : env_s) envp.push_back(s.data());
  envp.push_back(nullptr);

  FrontEnd* fe = m.frontend();
  if (fe) fe->Suspend(m);
  // While the child has the terminal, its Ctrl+C is its own.
  struct sigaction ignore {}, old_int {}, old_quit {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int);
  sigaction(SIGQUIT, &ignore, &old_quit);
  int status = -1;
  pid_t pid = ::fork();
  if (pid == 0) {
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    signal(SIGPIPE, SIG_DFL);
    if (lock) lock->PassLendOn();
    if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) {
      // stays where the suite was started
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  if (pid > 0) {
    int ws = 0;
    while (::waitpid(pid, &ws, 0) < 0 && errno == EINTR) {
    }
    status = WIFEXITED(ws) ? WEXITSTATUS(ws) : 128 + (WIFSIGNALED(ws) ? WTERMSIG(ws) : 0);
  }
  sigaction(SIGINT, &old_int, nullptr);
  sigaction(SIGQUIT, &old_quit, nullptr);
  if (fe) fe->Resume(m);
  TakeMachineBack(m);
  return status;
}

// The host directory of the current DOS directory, where a shell starts.
fs::path CurrentHostDir(Dos& dos) {
  DriveMap& d = dos.drives();
  fs::path dir;
  if (d.HostDir(d.current_drive(), d.CurrentDir(d.current_drive()), dir)) return {};
  return dir;
}

std::optional<fs::path> FindProgram(Dos& dos, const std::string& name) {
  std::vector<std::string> places;
  if (name.find_first_of("\\:") != std::string::npos) {
    places.push_back(name);
  } else {
    places.push_back(name);  // the current directory first, then the search path
    for (const auto& dir : dos.search_path) places.push_back(dir + "\\" + name);
  }
  size_t cut = name.find_last_of("\\:");
  std::string last = UpperAscii(cut == std::string::npos ? name : name.substr(cut + 1));
  size_t dot = last.find('.');
  for (const auto& base : places) {
    std::vector<std::string> tries;
    if (dot == std::string::npos) {
      tries = {base + ".COM", base + ".EXE"};
    } else {
      std::string ext = last.substr(dot + 1);
      if (ext != "COM" && ext != "EXE") return std::nullopt;
      tries = {base};
    }
    for (const auto& t : tries)
      if (auto file = dos.HostFile(t))
        if (auto host = ReadProgramEntry(*file)) return host;
  }
  return std::nullopt;
}

}  // namespace

std::string ProgramEntryText(const fs::path& host_program) {
  return std::string(kEntryMark) + "\r\n" + host_program.string() + "\r\n";
}

std::optional<fs::path> ReadProgramEntry(const fs::path& entry_file) {
  std::ifstream in(entry_file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string text(512, '\0');
  in.read(text.data(), std::streamsize(text.size()));
  text.resize(size_t(in.gcount()));
  std::istringstream lines(text);
  std::string mark, host;
  std::getline(lines, mark);
  std::getline(lines, host);
  auto chop = [](std::string& s) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
  };
  chop(mark);
  chop(host);
  if (mark != kEntryMark || host.empty() || host.find('\0') != std::string::npos) return std::nullopt;
  if (!IsExecutableFile(host)) return std::nullopt;
  return fs::path(host);
}

bool ParseCommandLine(const std::string& line, CommandLine& out) {
  out = CommandLine();
  // The line ends at CR, LF or NUL, as DOS ends a command line.
  std::string s = line.substr(0, line.find_first_of(std::string("\r\n\0", 3)));
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t i = 0;
  while (i < s.size() && blank(s[i])) ++i;
  size_t start = i;
  // The program's name ends at a blank or at a switch.
  while (i < s.size() && !blank(s[i]) && s[i] != '/') ++i;
  out.program = s.substr(start, i - start);
  while (i < s.size()) {
    while (i < s.size() && blank(s[i])) ++i;
    size_t a = i;
    while (i < s.size() && !blank(s[i])) ++i;
    if (i > a) out.args.push_back(s.substr(a, i - a));
  }
  if (out.program.empty()) return false;
  // What DOS could never hold as a file's name is no program.
  size_t cut = out.program.find_last_of("\\:");
  std::string last = cut == std::string::npos ? out.program : out.program.substr(cut + 1);
  if (!ValidDosName(last)) return false;
  for (unsigned char c : out.program)
    if (c < 0x20) return false;
  return true;
}

void RunInPlace(const std::string& dos_path) {
  Machine& m = CurrentMachine();
  std::string name = WithExtension(dos_path);
  auto file = m.dos().HostFile(name);
  if (!file) Fail(ErrorCode::FileNotFound);
  auto host = ReadProgramEntry(*file);
  if (!host) Fail(ErrorCode::FileNotFound);
  // Everything a later program reads is written through as it changes; what is left is the
  // files this program still has open.
  CloseAll();
  throw ProgramReplaced{name, host->string()};
}

void Shell(const std::string& command_line) {
  Machine& m = CurrentMachine();
  Dos& dos = m.dos();
  CommandLine cl;
  bool parsed = ParseCommandLine(command_line, cl);
  if (cl.program.empty() && cl.args.empty()) {
    const char* sh = std::getenv("SHELL");
    fs::path shell = sh && *sh ? fs::path(sh) : fs::path();
    if (!IsExecutableFile(shell)) shell = "/bin/sh";
    RunHost(m, shell, {}, CurrentHostDir(dos));
    return;
  }
  std::optional<fs::path> host;
  if (parsed) host = FindProgram(dos, cl.program);
  if (!host) {
    ConsoleWriteRaw("Bad command or file name\r\n");
    return;
  }
  RunHost(m, *host, cl.args, CurrentHostDir(dos));
}

}  // namespace pc
