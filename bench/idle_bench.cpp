// An idle program: kvyom at its main menu in a tmux pane for ten seconds, against `less` showing
// a text file in a pane of the same size. Each side is started straight from tmux (no shell in
// between), and the process in the pane is measured from /proc: its voluntary context switches
// (each one a sleep it woke from) and the processor time it used.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "lib/installation.h"
#include "pc/root.h"
#include "pc/testing/harness.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr int kRuns = 5;
constexpr int kSeconds = 10;

// Runs a program by its argument list, no shell, and returns what it wrote on standard output.
// `capture` false: its output goes nowhere (a tmux server that starts keeps it open).
std::string Run(const std::vector<std::string>& args, int* status = nullptr, bool capture = true) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (capture) posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  else posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  if (rc == 0) {
    char buf[4096];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, size_t(n));
  }
  close(out[0]);
  int st = -1;
  if (rc == 0) waitpid(pid, &st, 0);
  if (status) *status = st;
  return text;
}

// A tmux server of its own with one 80 × 25 pane running `args` directly.
class Pane {
 public:
  explicit Pane(const std::vector<std::string>& args)
      : socket_("kvy-idle-" + std::to_string(getpid()) + "-" + std::to_string(++counter_)) {
    std::vector<std::string> cmd = Tmux({"new-session", "-d", "-s", "t", "-x", "80", "-y", "25", "--"});
    cmd.insert(cmd.end(), args.begin(), args.end());
    int status = -1;
    Run(cmd, &status, false);
    started_ = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  ~Pane() { Run(Tmux({"kill-server"})); }
  Pane(const Pane&) = delete;
  Pane& operator=(const Pane&) = delete;

  bool started() const { return started_; }
  std::string Capture() { return Run(Tmux({"capture-pane", "-p", "-t", "t"})); }
  pid_t Pid() { return pid_t(std::atol(Run(Tmux({"display-message", "-p", "-t", "t", "#{pane_pid}"})).c_str())); }

  bool WaitFor(const std::function<bool(const std::string&)>& done, std::string& screen) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (;;) {
      screen = Capture();
      if (done(screen)) return true;
      if (std::chrono::steady_clock::now() >= limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

 private:
  std::vector<std::string> Tmux(std::vector<std::string> rest) const {
    std::vector<std::string> cmd = {"tmux", "-u", "-L", socket_, "-f", "/dev/null"};
    cmd.insert(cmd.end(), rest.begin(), rest.end());
    return cmd;
  }

  static inline int counter_ = 0;
  std::string socket_;
  bool started_ = false;
};

struct Usage {
  long switches = 0;   // voluntary context switches
  double cpu = 0;      // seconds of processor time, user and system
};

Usage Measure(pid_t pid) {
  Usage u;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) u.switches = std::atol(line.c_str() + 24);
  // The scheduler's count in nanoseconds where the kernel keeps one, else the clock ticks of
  // the process's user and system time.
  std::ifstream sched("/proc/" + std::to_string(pid) + "/schedstat");
  long long nanos = -1;
  if (sched >> nanos && nanos >= 0) {
    u.cpu = double(nanos) / 1e9;
    return u;
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), {});
  // The fields after the command name, which is in parentheses and may hold blanks.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  long ticks = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i)
    if (i == 14 || i == 15) ticks += std::atol(field.c_str());
  u.cpu = double(ticks) / double(sysconf(_SC_CLK_TCK));
  return u;
}

struct Sample {
  double wakeups = 0;  // a second
  double cpu = 0;      // per cent of one core
  bool ok = false;
};

std::string Row(const std::string& screen, int row) {
  std::istringstream in(screen);
  std::string line;
  for (int r = 1; r <= row && std::getline(in, line); ++r) {
  }
  return line;
}

// One side: started, given a moment to settle at its first screen, measured for kSeconds, and
// checked: `ready` on the screen before, `still` holding between the first and the last screen.
Sample Side(const std::vector<std::string>& args, const std::function<bool(const std::string&)>& ready,
            const std::function<bool(const std::string&, const std::string&)>& still, std::string& why) {
  Sample s;
  Pane pane(args);
  std::string first, last;
  if (!pane.started() || !pane.WaitFor(ready, first)) {
    why = "did not come up:\n" + first;
    return s;
  }
  pid_t pid = pane.Pid();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  first = pane.Capture();
  Usage before = Measure(pid);
  auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(kSeconds));
  Usage after = Measure(pid);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  last = pane.Capture();
  s.wakeups = double(after.switches - before.switches) / seconds;
  s.cpu = (after.cpu - before.cpu) / seconds * 100;
  s.ok = ready(last) && still(first, last);
  if (!s.ok) why = "wrong screen:\n" + first + "---\n" + last;
  return s;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

// An argument names another kvyom to measure (an earlier build, say).
int main(int argc, char** argv) {
#ifndef KVYOM_PROGRAM
  std::fprintf(stderr, "idle_bench needs kvyom, which is built with the terminal front end\n");
  return 1;
#else
  if (Run({"tmux", "-V"}).empty()) {
    std::fprintf(stderr, "idle_bench needs tmux\n");
    return 1;
  }
  pc::testing::TempDir dir;
  const fs::path root = dir.path() / "root";
  pc::PrepareRoot(root, kvy::SuiteInstallation());
  const fs::path text = dir.path() / "idle.txt";
  {
    std::ofstream out(text);
    for (int i = 1; i <= 200; ++i) out << "line " << i << " of a text that less shows\n";
  }

  const std::vector<std::string> ours = {"env", "KVY_ROOT=" + root.string(), "LC_ALL=C.UTF-8",
                                         argc > 1 ? argv[1] : KVYOM_PROGRAM};
  const std::vector<std::string> peer = {"env", "LC_ALL=C.UTF-8", "LESS=", "LESSOPEN=", "less", text.string()};
  // kvyom at its menu: the bar and the identification line, and the clock on row 2 going on.
  auto menu = [](const std::string& s) {
    return s.find("Contactfile    Engagementdiary    Jotterly    Tagpressor") != std::string::npos &&
           s.find("Version 3.10") != std::string::npos;
  };
  auto clock_goes_on = [](const std::string& a, const std::string& b) {
    return Row(a, 2).find("m.") != std::string::npos && Row(a, 2) != Row(b, 2);
  };
  // less at the top of the file, where it stays.
  auto shown = [](const std::string& s) {
    return Row(s, 1) == "line 1 of a text that less shows" &&
           s.find("line 24 of a text that less shows") != std::string::npos;
  };
  auto same = [](const std::string& a, const std::string& b) { return a == b; };

  std::vector<double> our_wakeups, our_cpu, peer_wakeups, peer_cpu;
  bool ok = true;
  for (int run = 0; run < kRuns; ++run) {
    std::string why;
    Sample a = Side(ours, menu, clock_goes_on, why);
    if (!a.ok) std::fprintf(stderr, "kvyom, run %d: %s\n", run + 1, why.c_str());
    Sample b = Side(peer, shown, same, why);
    if (!b.ok) std::fprintf(stderr, "less, run %d: %s\n", run + 1, why.c_str());
    ok = ok && a.ok && b.ok;
    our_wakeups.push_back(a.wakeups), our_cpu.push_back(a.cpu);
    peer_wakeups.push_back(b.wakeups), peer_cpu.push_back(b.cpu);
    std::printf("run %d: kvyom %.1f wake-ups/s %.3f %% CPU, less %.1f wake-ups/s %.3f %% CPU\n",
                run + 1, a.wakeups, a.cpu, b.wakeups, b.cpu);
    std::fflush(stdout);
  }
  std::printf("idle for %d s, median of %d: kvyom %.1f wake-ups/s, %.3f %% of a core; "
              "less %.1f wake-ups/s, %.3f %% of a core (goal: kvyom at most 2 wake-ups/s)\n",
              kSeconds, kRuns, Median(our_wakeups), Median(our_cpu), Median(peer_wakeups),
              Median(peer_cpu));
  if (!ok) {
    std::fprintf(stderr, "a screen was not what it should have been: the figures do not count\n");
    return 1;
  }
  return 0;
#endif
}
