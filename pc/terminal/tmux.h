// End-to-end tests of a program in a real terminal: the program runs in a tmux pane of its own
// server, the test types with send-keys and reads the screen with capture-pane, polling with a
// time limit. Skip the test when tmux is not there.
#pragma once
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace pc::testing {

// Single quotes for the shell: the text stays one word, whatever it holds.
inline std::string ShellQuote(const std::string& s) {
  std::string out = "'";
  for (char c : s) {
    if (c == '\'') out += "'\\''";
    else out += c;
  }
  return out + "'";
}

class TmuxSession {
 public:
  static bool Available() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

  // Starts `command` (a shell command line) in a detached pane of columns × rows, with a
  // terminal type every installation knows (or `term`, which tmux draws as best it can) and
  // UTF-8 characters. The pane stays after the command ends, so that its last screen can
  // still be read.
  explicit TmuxSession(const std::string& command, int columns = 80, int rows = 25,
                       const std::string& term = "screen-256color") {
    static int counter = 0;
    socket_ = "kvy-test-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
    std::string cmd = Tmux() + " new-session -d -s t -x " + std::to_string(columns) + " -y " +
                      std::to_string(rows) + " " +
                      ShellQuote("env TERM=" + term + " LC_ALL=C.UTF-8 sh -c " + ShellQuote(command) +
                                 "; exec sleep 3600") +
                      " >/dev/null 2>&1";
    started_ = std::system(cmd.c_str()) == 0;
  }
  ~TmuxSession() { Kill(); }
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Ends the session as closing its window does: the pane's terminal hangs up.
  void Kill() { std::system((Tmux() + " kill-server >/dev/null 2>&1").c_str()); }

  // Keys by tmux's names ("a", "Up", "M-f", "F10", "Enter").
  void SendKeys(const std::vector<std::string>& keys) {
    std::string cmd = Tmux() + " send-keys -t t";
    for (const auto& k : keys) cmd += " " + ShellQuote(k);
    std::system((cmd + " >/dev/null 2>&1").c_str());
  }
  // Bytes as they are, such as a mouse report.
  void SendLiteral(const std::string& text) {
    std::system((Tmux() + " send-keys -t t -l " + ShellQuote(text) + " >/dev/null 2>&1").c_str());
  }

  void Resize(int columns, int rows) {
    std::system((Tmux() + " resize-window -t t -x " + std::to_string(columns) + " -y " +
                 std::to_string(rows) + " >/dev/null 2>&1").c_str());
  }

  // The pane's text, one line per row.
  std::string Capture() { return Run(Tmux() + " capture-pane -p -t t 2>/dev/null"); }
  // The same with the colours and attributes as the pane's own SGR sequences.
  std::string CaptureWithAttributes() { return Run(Tmux() + " capture-pane -p -e -t t"); }

  // A pane format of tmux's own, such as "#{alternate_on}" or "#{mouse_any_flag}".
  std::string Format(const std::string& format) {
    return Run(Tmux() + " display-message -p -t t " + ShellQuote(format));
  }

  // Polls the pane until `done` holds for its text or `timeout_ms` has passed; returns whether
  // it held. `last` receives the last text read.
  bool WaitUntil(const std::function<bool(const std::string&)>& done, std::string* last = nullptr,
                 int timeout_ms = 15000) {
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    std::string screen;
    for (;;) {
      screen = Capture();
      if (done(screen)) break;
      if (std::chrono::steady_clock::now() >= limit) {
        if (last) *last = screen;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (last) *last = screen;
    return true;
  }
  bool WaitFor(const std::string& text, std::string* last = nullptr, int timeout_ms = 15000) {
    return WaitUntil([&](const std::string& s) { return s.find(text) != std::string::npos; }, last,
                     timeout_ms);
  }

 private:
  std::string Tmux() const { return "tmux -u -L " + socket_ + " -f /dev/null"; }

  static std::string Run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
  }

  std::string socket_;
  bool started_ = false;
};

}  // namespace pc::testing
