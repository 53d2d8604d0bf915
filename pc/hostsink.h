// The host end of a printer: where its paper goes, a file (appended) or a command fed on
// standard input. It opens at the first byte, takes what it can without ever waiting, and for a
// command runs one job at a time and finds how each ended. It knows nothing of the printer: it
// says what became of what it was given, and the adapter decides what that means.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pc/config.h"

namespace pc {

// What became of opening the sink or of bytes handed to it.
struct SinkOutcome {
  enum class Kind {
    Taken,   // all of it
    Busy,    // `taken` of it; the rest may go once the sink reads again
    Failed,  // `taken` of it, and the sink fails on the rest for `reason`
  };
  Kind kind = Kind::Taken;
  size_t taken = 0;
  std::string reason;
};

// Commands found to have ended without doing their job, each with why, in the order found.
using FailedJobs = std::vector<std::string>;

// A command's job ends when its input does (`Close`); the command then finishes on its own and
// is looked at until it has gone. What it writes is kept in its log, and a job that ended with a
// status other than 0, by a signal, or with bytes on its input it never read has failed.
class HostSink {
 public:
  // A command's log grown past this is cut to its last kLogKeepBytes before the next job.
  static constexpr int64_t kLogMaxBytes = 256 * 1024;
  static constexpr int64_t kLogKeepBytes = 64 * 1024;
  // What the host holds between the printer and a command.
  static constexpr int kPipeBytes = 256 * 1024;

  // `root` resolves a relative file; with no root a relative file is nowhere, so a test machine
  // never writes into the working directory. `log`: where a command's words go; empty for none.
  HostSink(PrinterSink sink, std::filesystem::path root, std::filesystem::path log);
  // Our ends are closed; a command still running finishes on its own.
  ~HostSink();
  HostSink(const HostSink&) = delete;
  HostSink& operator=(const HostSink&) = delete;

  // Opens the file, or starts the command for a job: Taken, or Failed and why. Open already:
  // Taken.
  SinkOutcome Open();
  bool is_open() const { return open_; }
  bool is_command() const { return sink_.kind == PrinterSink::Kind::Command; }
  // As much of `bytes` as the open sink takes now. `one_write`: no more than one write, even
  // when it was short. A sink that goes nowhere takes everything.
  SinkOutcome Write(std::string_view bytes, bool one_write = false);
  // Waits at most `micros` (host time) for the sink to take bytes again.
  void Await(int64_t micros) const;

  // Whether the live command has ended on its own: nullopt while it runs (or there is none),
  // else its job is over and the sink closed, with why it failed, or empty when it did it.
  std::optional<std::string> JobOver();
  // The job ends: the command has its end of input, to finish and go.
  FailedJobs Close();
  // Looks at the commands finishing their jobs; with `until` (host time, HostClock's steady
  // reading) it waits for them until then, but gives back as soon as one is found failed, so
  // that it is heard when it was found. Commands still running then finish on their own.
  FailedJobs Reap(int64_t until = 0);
  bool finishing() const { return !finishing_.empty(); }
  // A command still running after its end wait gets a line: to `failed` when it has not taken
  // all it was given yet (`held`: what the printer still holds for the latest job), with the
  // count, else to `running`, its job may still succeed. `name` names the printer.
  void NameStillRunning(const std::string& name, int64_t held, std::string& failed,
                        std::string& running) const;

  // The command running the live job; -1 for none.
  pid_t command_pid() const { return child_; }
  // The sink as the user wrote it: "none", "file PATH" or "command WORDS" (as they stand).
  std::string Describe() const;

 private:
  // A command started for a job, and our own end of its input, which keeps what it did not
  // read countable once it has gone.
  struct Job {
    pid_t pid = -1;
    int reader = -1;
    int64_t log_start = 0;
  };

  SinkOutcome StartCommand();
  // Whether the job's command has ended; if so its input is closed, and `failed` gets why it
  // failed (empty when it did its job).
  bool JobEnded(const Job& job, std::string& failed) const;
  // How a command that ended did its job: empty when it did it, else why not.
  std::string Outcome(int wait_status, const Job& job) const;

  PrinterSink sink_;
  std::filesystem::path root_;
  std::filesystem::path log_;
  bool open_ = false;
  int fd_ = -1;
  pid_t child_ = -1;
  Job job_;                     // the live command's job, while child_ runs
  std::vector<Job> finishing_;  // commands that have their end of input and may still run
};

}  // namespace pc
