// The resident print spooler on the multiplex interrupt 2Fh, AH = 01h: a queue of files that
// prints on LPT1 in the background while programs run, kept in the machine state.
#pragma once
#include <cstdint>
#include <filesystem>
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

  struct Job {
    std::string name;             // as submitted; the queue image shows it
    std::filesystem::path host;   // the file it named then
  };
  const std::vector<Job>& queue() const { return queue_; }
  bool frozen() const { return frozen_; }
  int errors() const { return errors_; }

  // The queue image function 04h points to: 64-byte entries, an empty one at the end. It lies
  // above the data area the programs use.
  static constexpr uint16_t kImageSegment = 0x9000;
  static constexpr size_t kEntrySize = 64;
  // A dot-matrix printer of the time in draft mode.
  static constexpr int64_t kMicrosPerByte = 1000000 / 120;
  static constexpr int kMaxBytesPerCall = 256;
  static constexpr int64_t kRetryMicros = 1000000;

 private:
  uint16_t Submit(const std::string& name);
  uint16_t Remove(const std::string& spec);
  void Load();
  void Save();
  void WriteImage();

  Machine& m_;
  bool resident_;
  size_t capacity_;
  std::vector<Job> queue_;
  bool frozen_ = false;
  int errors_ = 0;       // printer faults in a row
  int64_t offset_ = 0;   // bytes of the first job printed
  int64_t last_micros_ = -1;
  int64_t credit_micros_ = 0;
  int64_t retry_at_ = 0;
};

// A DOS file pattern with the wildcards * and ? against a name, as the spooler matches names to
// remove: the directory parts must agree when the pattern has one.
bool SpoolNameMatches(const std::string& spec, const std::string& name);

}  // namespace pc
