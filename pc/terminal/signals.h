// Signals while the terminal is ours. Fatal ones (SIGQUIT, the crashes SIGSEGV, SIGBUS, SIGFPE,
// SIGILL and SIGABRT, a SIGINT or SIGTERM after a termination was noted) give the terminal back
// at once from the handler; the rest, a repeated SIGHUP among them, only leave a note that
// the front end picks up at its next poll, so that the program can stop in good order.
#pragma once
#include <string_view>

#include <termios.h>

namespace pc::terminal_signals {

// Installs the handlers, remembering the ones they replace.
void Install();
// Puts the replaced handlers back.
void Uninstall();

// What the fatal path writes to the terminal and the modes it puts back. Only async-signal-safe
// calls use them: the bytes are copied into a fixed buffer here.
void Arm(std::string_view restore_bytes, const termios& saved_modes);
void Disarm();
// The same restore, done now (outside any handler).
void RestoreNow();

// While a child program has the terminal, the keys that signal (Ctrl+C, Ctrl+Z) are the
// child's: this program lets them pass.
void SetChildHasTerminal(bool on);

// Notes left by the handlers; taking one clears it.
// The signal number of a SIGINT, SIGTERM or SIGHUP, or 0. It stays noted, so that a SIGINT or
// SIGTERM after it ends the program at once.
int PendingTermination();
bool TakeStop();        // SIGTSTP
bool TakeContinue();    // SIGCONT
bool TakeResize();      // SIGWINCH

}  // namespace pc::terminal_signals
