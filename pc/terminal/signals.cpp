#include "pc/terminal/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc::terminal_signals {

namespace {

constexpr int kSignals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT, SIGSEGV, SIGBUS,  SIGFPE,
                            SIGILL,  SIGABRT, SIGTSTP, SIGCONT, SIGWINCH};
constexpr int kMaxSignal = 64;

struct sigaction g_old[kMaxSignal];
bool g_installed = false;

char g_restore[512];
volatile sig_atomic_t g_restore_len = 0;
volatile sig_atomic_t g_armed = 0;
termios g_modes;

volatile sig_atomic_t g_termination = 0;
volatile sig_atomic_t g_stop = 0;
volatile sig_atomic_t g_continue = 0;
volatile sig_atomic_t g_resize = 0;
volatile sig_atomic_t g_child = 0;

void Restore() {
  if (!g_armed) return;
  // Cleared before writing, so a fatal signal that arrives during the restore, or a later
  // RestoreNow, does not start it again.
  g_armed = 0;
  size_t done = 0, len = size_t(g_restore_len);
  while (done < len) {
    ssize_t n = write(STDOUT_FILENO, g_restore + done, len - done);
    // A failed write ends the loop, but the modes are still put back.
    if (n <= 0) break;
    done += size_t(n);
  }
  tcsetattr(STDIN_FILENO, TCSANOW, &g_modes);
}

// The terminal back first, then the signal does what it did before we came.
void Fatal(int sig) {
  Restore();
  // The signal is blocked while its own handler runs, so the raised one is delivered under the old
  // action after the handler returns.
  sigaction(sig, &g_old[sig], nullptr);
  raise(sig);
}

void Handler(int sig) {
  int saved_errno = errno;
  switch (sig) {
    case SIGINT:
      if (g_child) break;
      [[fallthrough]];
    case SIGTERM:
      // A second one means the program did not stop at the first: stop it now.
      if (g_termination) Fatal(sig);
      else g_termination = sig;
      break;
    case SIGHUP:
      // A hang-up often comes twice (the shell passes it on, and the system sends it again as
      // the shell goes): the second is no one insisting, and the program still ends its jobs.
      if (!g_termination) g_termination = sig;
      break;
    case SIGQUIT:
    case SIGSEGV:
    case SIGBUS:
    case SIGFPE:
    case SIGILL:
    case SIGABRT: Fatal(sig); break;
    case SIGTSTP:
      if (!g_child) g_stop = 1;
      break;
    case SIGCONT: g_continue = 1; break;
    case SIGWINCH: g_resize = 1; break;
    default: break;
  }
  errno = saved_errno;
}

}  // namespace

void Install() {
  if (g_installed) return;
  for (int sig : kSignals) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = Handler;
    sigemptyset(&sa.sa_mask);
    // Reads and waits go on after a resize or a continue rather than failing.
    sa.sa_flags = SA_RESTART;
    sigaction(sig, &sa, &g_old[sig]);
  }
  g_termination = 0;
  g_stop = 0;
  g_continue = 0;
  g_resize = 0;
  g_installed = true;
}

void Uninstall() {
  if (!g_installed) return;
  for (int sig : kSignals) sigaction(sig, &g_old[sig], nullptr);
  g_installed = false;
}

void Arm(std::string_view restore_bytes, const termios& saved_modes) {
  g_armed = 0;
  // Anything past the buffer's 512 bytes is cut off.
  size_t n = restore_bytes.size() < sizeof g_restore ? restore_bytes.size() : sizeof g_restore;
  std::memcpy(g_restore, restore_bytes.data(), n);
  g_restore_len = sig_atomic_t(n);
  g_modes = saved_modes;
  g_armed = 1;
}

void Disarm() { g_armed = 0; }

void SetChildHasTerminal(bool on) { g_child = on; }

void RestoreNow() { Restore(); }

int PendingTermination() { return g_termination; }

bool TakeStop() {
  // Several stops between two polls count as one.
  bool s = g_stop;
  g_stop = 0;
  return s;
}

bool TakeContinue() {
  bool s = g_continue;
  g_continue = 0;
  return s;
}

bool TakeResize() {
  bool s = g_resize;
  g_resize = 0;
  return s;
}

}  // namespace pc::terminal_signals
