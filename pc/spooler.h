// The resident print spooler on the multiplex interrupt 2Fh, AH = 01h: a queue of files that
// prints on LPT1 in the background while programs run, kept in the machine state.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "pc/types.h"

namespace pc {

class Machine;

class Spooler {
 public:
  explicit Spooler(Machine& m);
  ~Spooler();
  void Interrupt2F(Regs& r);
  // Called as the machine's time goes on: prints queued files at a printer's pace.
  void Background();
  // While a queue prints, the moment (steady clock) at which Background has more to do, so that
  // a waiting machine keeps the printer fed; -1 while nothing prints.
  int64_t WakeAt() const;
  // Reads the queue again from the machine state, as another program may have left it.
  void Reload();
  // Puts the place printed to on record now, before another program has the machine.
  void SavePlace();

  struct Job {
    std::string name;            // as submitted; the queue image shows it
    std::string path;            // the full DOS path it named then, resolved again at every start
    std::filesystem::path host;  // the regular file that path names now
  };
  const std::vector<Job>& queue() const { return queue_; }
  bool frozen() const { return frozen_; }
  int errors() const { return errors_; }

  // The queue image function 04h points to: 64-byte entries, an empty one at the end. It lies
  // above the data area the programs use.
  static constexpr uint16_t kImageSegment = 0x9000;
  static constexpr size_t kEntrySize = 64;
  static constexpr int64_t kRetryMicros = 1000000;
  // The place in the printing job is kept in the machine state this often at most, and when
  // the job or the program ends: a program killed leaves at most this much to print again.
  static constexpr int64_t kSaveEveryMicros = 1000000;
  // How soon a busy printer is offered the rest again.
  static constexpr int64_t kBusyRetryMicros = 2000;
  // The most one call prints, so that the program stays quick while the queue prints.
  static constexpr int64_t kMaxBytesPerCall = 65536;
  // The error count function 04h reports fits DX.
  static constexpr int kMaxErrors = 0xFFFF;
  // A file longer than this is not what a printer of the time was ever handed.
  static constexpr int64_t kMaxOffset = int64_t(1) << 40;

 private:
  uint16_t Submit(const std::string& name);
  uint16_t Remove(const std::string& pattern);
  void Load();
  // The queue as it is to be: kept only when it is on disk first. Answers 0 or the code the
  // spooler refuses with.
  uint16_t Commit(std::vector<Job> queue, bool frozen, int64_t offset);
  std::string Record(const std::vector<Job>& queue, bool frozen, int64_t offset) const;
  void Save();
  void WriteImage();
  std::optional<std::filesystem::path> Resolve(const std::string& dos_path);

  Machine& m_;
  bool resident_;
  size_t capacity_;
  int cps_;
  std::vector<Job> queue_;
  bool frozen_ = false;
  int errors_ = 0;       // printer faults in a row
  int64_t offset_ = 0;   // bytes of the first job printed
  int64_t last_micros_ = -1;
  int64_t credit_ = 0;   // microseconds of printing owed, times the pace
  int64_t retry_at_ = 0;
  int64_t print_at_ = 0;  // steady clock: the tick at which what the pace allows is printed
  int64_t saved_at_ = 0;  // steady clock: the last save
  bool unsaved_ = false;  // printed further than the machine state says
};

// A DOS file pattern with the wildcards * and ? against a name, as the spooler matches names to
// remove: the directory parts must agree when the pattern has one.
bool SpoolNameMatches(const std::string& pattern, const std::string& name);

}  // namespace pc
