#include "pc/entry.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "pc/dos.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/printers.h"
#include "pc/root.h"
#include "pc/terminal/cp437.h"
#include "pc/terminal/plain.h"
#include "pc/terminal/terminal.h"

namespace pc {

namespace {

// Set across a program switch when a failure could not be kept in the machine state and was
// named on the way: the program that ends the run then does not end it as a success.
constexpr const char* kFailedAtSwitchVariable = "KVY_PRINTING_FAILED";

}  // namespace

int RunProgram(int argc, char** argv, const char* name, void (*program)(),
               const Installation& installation, ProgramUse use) {
  const char* failed_at_switch = std::getenv(kFailedAtSwitchVariable);
  bool failed_before = failed_at_switch && std::strcmp(failed_at_switch, "1") == 0;
  ::unsetenv(kFailedAtSwitchVariable);
  std::filesystem::path root;
  MachineConfig config;
  std::unique_ptr<MachineLock> lock;
  try {
    root = MachineRootFromEnvironment();
    PrepareRoot(root, installation);
    lock = MachineLock::Take(root, installation.product);
    PointEntriesHere(root, installation);
    config = LoadMachineConfig(root / "machine.conf");
    CheckDrives(config, root, (root / "machine.conf").string(),
                [&](const std::filesystem::path& dir) { MakeDriveC(dir, installation); });
  } catch (const MachineBusy& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  } catch (const ConfigError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }

  std::string tail;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) tail += ' ';
    tail += argv[i];
  }

  // `park > log` and shutdown scripts: a program that only writes needs no terminal.
  const bool plain = use == ProgramUse::OutputOnly && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO));
  TerminalFrontEnd terminal;
  PlainFrontEnd plain_frontend;
  std::unique_ptr<Machine> machine;
  int status = 0;
  bool leave_text = false;
  int signal_number = 0;
  std::string message, note;
  std::optional<ProgramReplaced> replaced;
  try {
    machine = std::make_unique<Machine>(config, root, std::make_unique<HostClock>());
    if (plain) machine->set_frontend(&plain_frontend);
    else machine->set_frontend(&terminal);
    machine->set_lock(lock.get());
    machine->set_command_tail(tail);
    machine->set_program_name(name);
    machine->dos().search_path = installation.search_path;
    MachineScope current(*machine);
    if (!plain) terminal.Start();
    try {
      program();
      leave_text = true;
    } catch (const ProgramEnd& e) {
      status = e.status;
      leave_text = true;
    }
  } catch (const RuntimeError& e) {
    message = e.what();
    status = 1;
    // Which sink failed and why, which the runtime's message cannot say.
    if (machine && IsPrinterFault(e.code())) note = machine->printers().fault_note();
  } catch (const ProgramReplaced& r) {
    replaced = r;
  } catch (const TerminalSignal& s) {
    signal_number = s.signal;
  } catch (const TerminalLeft& e) {
    message = e.message;
    status = 1;
  } catch (const ConfigError& e) {
    message = e.what();
    status = 2;
  } catch (const std::exception& e) {
    message = e.what();
    status = 1;
  }
  if (machine) terminal.Finish(*machine);
  else terminal.Shutdown();
  // A hang-up often comes again as the shell that passed it on goes: the print jobs are ended
  // first, so that what was printed still prints.
  if (signal_number == SIGHUP) std::signal(SIGHUP, SIG_IGN);
  if (machine) machine->set_frontend(nullptr);
  // Output that went nowhere is a failure, not a success: `park > /dev/full` says so.
  if (leave_text && machine && !terminal.keeps_screen() && !LeaveScreenText(*machine) && status == 0) {
    message = std::string("The program's output could not be written: ") + std::strerror(errno);
    status = 1;
  }
  // The last print jobs end now; one that failed unheard is named, and the run did not succeed.
  Printers::EndLines printing;
  if (machine) printing = machine->printers().Finish();
  // A program that hands the terminal to the next leaves its failures to the one that ends the
  // run, which names them once the terminal is back and ends with the status they give.
  std::string handed;
  if (replaced && machine && machine->printers().HandOn(printing.failed))
    handed = std::exchange(printing.failed, {});
  if (!printing.failed.empty() && status == 0) status = 1;
  // Named here, as they could not be handed on, but still no success for the run.
  if (replaced && !printing.failed.empty()) failed_before = true;
  if (failed_before && status == 0) status = 1;
  if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
  if (!note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
  std::fputs(printing.failed.c_str(), stderr);
  std::fputs(printing.running.c_str(), stderr);
  if (machine && !replaced) machine->printers().HandedOnNamed();
  if (machine) std::fputs(machine->state().FailureReport().c_str(), stderr);

  if (signal_number != 0) {
    machine.reset();
    std::signal(signal_number, SIG_DFL);
    raise(signal_number);
    return 128 + signal_number;
  }
  if (replaced) {
    // Files the program had open are closed before the next program has the terminal.
    machine.reset();
    setenv("KVY_ROOT", root.c_str(), 1);
    lock->HandOver();
    if (failed_before) setenv(kFailedAtSwitchVariable, "1", 1);
    std::string path = replaced->host_path;
    char* args[] = {path.data(), nullptr};
    execv(path.c_str(), args);
    std::fprintf(stderr, "%s\n", ErrorMessage(ErrorCode::FileNotFound));
    // No program comes to name them.
    std::fputs(handed.c_str(), stderr);
    if (!handed.empty()) StateStore(root / "state").Remove(Printers::kHandedOnState);
    return 1;
  }
  return status;
}

}  // namespace pc
