// Program starts. No text of the suite ever reaches a host shell: the command interpreter
// takes the line apart itself and starts the program's host executable directly.
#include "pc/program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <utility>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/files.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/root.h"
#include "pc/runtime.h"
#include "pc/spooler.h"
#include "pc/state.h"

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
    throw RuntimeError(ErrorCode::PermissionDenied, MachineLock::BusyMessage(lock->root(), lock->product()));
  m.ReloadState();
}

// `tied`: what runs ends when this program dies, however it dies (the DOS shell: left running,
// it would keep the terminal from the shell this program was started in).
int RunHost(Machine& m, const fs::path& program, const std::vector<std::string>& args,
            const fs::path& cwd, bool tied = false) {
  // Here this program hands the machine to another: whatever runs now may be a program of the
  // suite that takes it over, printing on the same printers after what this one printed.
  m.printers().Drain();
  m.spooler().SavePlace();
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
  // The terminal is taken back after the shell as a shell takes it back after a job: a shell
  // killed outright does not give it back, and this program would stop at its first write.
  const pid_t foreground = tied ? ::tcgetpgrp(STDIN_FILENO) : -1;
  int status = -1;
  const pid_t self = ::getpid();
  pid_t pid = ::fork();
  if (pid == 0) {
    // A hang-up, as when the terminal goes: a shell passes it on to its jobs and ends.
    if (tied && (::prctl(PR_SET_PDEATHSIG, SIGHUP) != 0 || ::getppid() != self)) ::_exit(129);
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
  if (foreground > 0 && foreground == ::getpgrp() && ::tcgetpgrp(STDIN_FILENO) != foreground) {
    struct sigaction old_ttou {};
    sigaction(SIGTTOU, &ignore, &old_ttou);
    ::tcsetpgrp(STDIN_FILENO, foreground);
    sigaction(SIGTTOU, &old_ttou, nullptr);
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

constexpr const char* kShellFolderPrefix = "kvy-shell-";
// Every file a shell folder of ours may hold.
constexpr const char* kShellFiles[] = {".bashrc", ".zshenv", ".zshrc", "env.sh"};

// A folder path that sh's expansion of ENV leaves as it is (only letters, digits and "/._-"),
// with room for our files below it.
bool PlainFolder(const fs::path& dir) {
  const std::string& p = dir.native();
  if (p.empty() || p[0] != '/' || p.size() + 64 >= PATH_MAX) return false;
  for (unsigned char c : p)
    if (!std::isalnum(c) && c != '/' && c != '.' && c != '_' && c != '-') return false;
  return true;
}

// Our own files and the folder `name` in `base`: nothing else in it and nothing through a link.
void RemoveShellFolder(const fs::path& base, const std::string& name) {
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return;
  int own = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  struct stat st {};
  if (own >= 0 && ::fstat(own, &st) == 0 && st.st_uid == ::geteuid()) {
    for (const char* file : kShellFiles) ::unlinkat(own, file, 0);
    ::unlinkat(dir, name.c_str(), AT_REMOVEDIR);
  }
  if (own >= 0) ::close(own);
  ::close(dir);
}

// The shell folders that programs which have ended left in `base` (killed while their DOS
// shell ran): their names carry the program's number.
void SweepShellFolders(const fs::path& base) {
  std::error_code ec;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const std::string prefix = kShellFolderPrefix;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const size_t dash = name.find('-', prefix.size());
    if (dash == std::string::npos || name.size() != dash + 7) continue;
    const auto pid = StateNumber(name.substr(prefix.size(), dash - prefix.size()), 1, 999999999);
    if (pid && ::kill(pid_t(*pid), 0) != 0 && errno == ESRCH) RemoveShellFolder(base, name);
  }
}

// The programs say "Type EXIT to reenter": the host shell of the DOS shell is started so that
// EXIT in any case ends it as exit does, the way DOS's command interpreter takes it. The user's
// own start-up files run as they always do and are left as they are: the words come from a
// start-up file of our own that runs the user's first, kept in a private directory of its own
// for as long as the shell runs. A shell of another kind starts as it is.
class HostShell {
 public:
  // `state`: the machine's state folder, a private place for our files when TMPDIR is not one.
  HostShell(fs::path shell, fs::path state) : program_(std::move(shell)), state_(std::move(state)) {
    const std::string name = program_.filename().string();
    if (name == "bash") {
      if (Write(".bashrc", "if [ -f ~/.bashrc ]; then . ~/.bashrc; fi\n" + ExitFunctions()))
        args_ = {"--rcfile", (dir_ / ".bashrc").string()};
    } else if (name == "zsh") {
      // zsh finds its start-up files through ZDOTDIR: ours hand it back to the user's before
      // each of the user's files runs.
      const std::string restore =
          "if [ \"${KVY_SHELL_ZDOTDIR+set}\" = set ]; then ZDOTDIR=$KVY_SHELL_ZDOTDIR; else unset ZDOTDIR; fi\n"
          "unset KVY_SHELL_ZDOTDIR\n";
      if (MakeDirectory() &&
          Write(".zshenv", restore +
                               "if [ -f \"${ZDOTDIR:-$HOME}/.zshenv\" ]; then . \"${ZDOTDIR:-$HOME}/.zshenv\"; fi\n"
                               "if [ \"${ZDOTDIR+set}\" = set ]; then export KVY_SHELL_ZDOTDIR=$ZDOTDIR; fi\n"
                               "ZDOTDIR=" + Quoted(dir_.string()) + "\n") &&
          Write(".zshrc", restore +
                              "if [ -f \"${ZDOTDIR:-$HOME}/.zshrc\" ]; then . \"${ZDOTDIR:-$HOME}/.zshrc\"; fi\n" +
                              ExitFunctions())) {
        Set("KVY_SHELL_ZDOTDIR", std::getenv("ZDOTDIR"));
        Set("ZDOTDIR", dir_.c_str());
      }
    } else if (ReadsEnv(name)) {
      // An interactive POSIX shell runs the file ENV names, ENV's value expanded as a here
      // document's text is (parameters, commands, arithmetic); a Korn shell runs a file of its
      // own when ENV is not set, and so it still does.
      const std::string env =
          "if [ \"${KVY_SHELL_ENV+set}\" = set ]; then ENV=$KVY_SHELL_ENV; else unset ENV; fi\n"
          "unset KVY_SHELL_ENV\n"
          "if [ -n \"${ENV-}\" ]; then eval \"IFS= read -r KVY_SHELL_ENV <<KVY_SHELL_ENV_END\n"
          "$ENV\n"
          "KVY_SHELL_ENV_END\n"
          "\"; fi\n"
          "if [ -n \"${KVY_SHELL_ENV-}\" ] && [ -r \"$KVY_SHELL_ENV\" ]; then . \"$KVY_SHELL_ENV\"; " +
          DefaultStartUp(name) + "fi\n" + "unset KVY_SHELL_ENV\n" + ExitFunctions();
      if (Write("env.sh", env)) {
        Set("KVY_SHELL_ENV", std::getenv("ENV"));
        Set("ENV", (dir_ / "env.sh").c_str());
      }
    }
  }
  ~HostShell() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
    if (!dir_.empty()) RemoveShellFolder(dir_.parent_path(), dir_.filename().string());
  }
  HostShell(const HostShell&) = delete;
  HostShell& operator=(const HostShell&) = delete;

  const fs::path& program() const { return program_; }
  const std::vector<std::string>& args() const { return args_; }

 private:
  // What the shell runs at start when ENV is not set, as a command for that case.
  static std::string DefaultStartUp(const std::string& name) {
    const char* file = name == "ksh" || name == "ksh93" ? ".kshrc"
                       : name == "mksh" || name == "lksh" ? ".mkshrc"
                                                          : nullptr;
    if (!file) return "";
    return std::string("elif [ \"${ENV+set}\" != set ] && [ -r \"$HOME/") + file + "\" ]; then . \"$HOME/" +
           file + "\"; ";
  }
  static bool ReadsEnv(const std::string& name) {
    for (const char* n : {"sh", "dash", "ash", "ksh", "ksh93", "mksh", "lksh", "pdksh", "oksh", "posh"})
      if (name == n) return true;
    return false;
  }

  // A function for each way of writing the word but the one the shell knows already.
  static std::string ExitFunctions() {
    std::string out;
    for (int upper = 1; upper < 16; ++upper) {
      std::string word = "exit";
      for (int i = 0; i < 4; ++i)
        if (upper & (1 << i)) word[size_t(i)] = char(std::toupper(uint8_t(word[size_t(i)])));
      out += word + "() { exit \"$@\"; }\n";
    }
    return out;
  }

  static std::string Quoted(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
  }

  // The directory is the user's alone, made afresh under a name no one can know beforehand
  // that carries this program's number, so that a later start can sweep it should this
  // program be killed. In TMPDIR, or the machine's state folder when TMPDIR is missing, cannot
  // be written or is not a path ENV keeps as it is, or /tmp.
  bool MakeDirectory() {
    if (!dir_.empty()) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::vector<fs::path> places{fs::path(tmp && *tmp == '/' ? tmp : "/tmp")};
    std::error_code ec;
    if (!state_.empty()) places.push_back(state_);
    places.push_back("/tmp");
    for (const fs::path& base : places) {
      if (!PlainFolder(base)) continue;
      if (base == state_) fs::create_directories(base, ec);
      SweepShellFolders(base);
      std::string pattern =
          (base / kShellFolderPrefix).string() + std::to_string(::getpid()) + "-XXXXXX";
      if (::mkdtemp(pattern.data())) {
        dir_ = pattern;
        return true;
      }
    }
    return false;
  }

  bool Write(const std::string& name, const std::string& text) {
    if (!MakeDirectory()) return false;
    const fs::path file = dir_ / name;
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    bool ok = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
    ok = ::close(fd) == 0 && ok;
    return ok;
  }

  // Sets a variable for the shell to inherit; the suite's own environment is put back after.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }

  fs::path program_;
  fs::path state_;
  fs::path dir_;
  std::vector<std::string> args_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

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
    const HostShell host_shell(shell, m.root().empty() ? fs::path() : fs::absolute(m.root()) / "state");
    RunHost(m, host_shell.program(), host_shell.args(), CurrentHostDir(dos), true);
    return;
  }
  std::optional<fs::path> host;
  if (parsed) host = FindProgram(dos, cl.program);
  if (!host) {
    dos.ConsoleWrite("Bad command or file name\r\n");
    return;
  }
  RunHost(m, *host, cl.args, CurrentHostDir(dos));
}

}  // namespace pc
