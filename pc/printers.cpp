#include "pc/printers.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string>

#include "pc/bda.h"
#include "pc/machine.h"

namespace pc {

namespace {
constexpr const char* kTableState = "printers";
}  // namespace

Printers::Printers(Machine& m) : m_(m) {
  for (uint16_t base : kStandardPrinterBases) {
    auto it = m_.config().printers.find(base);
    PrinterConfig conf = it != m_.config().printers.end() ? it->second : PrinterConfig{};
    adapters_[base] = std::make_unique<ParallelPort>(base, conf, m_.root(), m_.clock());
  }
  for (const auto& [base, conf] : m_.config().printers)
    if (!adapters_.count(base))
      adapters_[base] = std::make_unique<ParallelPort>(base, conf, m_.root(), m_.clock());

  LoadTable();
}

void Printers::LoadTable() {
  // An exchange made by an earlier program holds until the machine restarts; a damaged record
  // leaves the table as it is.
  if (auto s = m_.state().Read(kTableState)) {
    std::istringstream in(*s);
    int64_t w[4];
    bool ok = true;
    for (int64_t& v : w) {
      std::string word;
      auto n = (in >> word) ? StateNumber(word, 0, 0xFFFF, 16) : std::nullopt;
      ok = ok && n;
      v = n.value_or(0);
    }
    if (ok)
      for (int i = 0; i < 4; ++i)
        m_.memory().Set16(bda::kSegment, uint16_t(bda::kPrinterTable + 2 * i), uint16_t(w[i]));
  }
}

Printers::~Printers() = default;

uint16_t Printers::TableWord(int unit) {
  return m_.memory().Get16(bda::kSegment, uint16_t(bda::kPrinterTable + 2 * unit));
}

void Printers::TableWritten() {
  std::string text;
  for (int i = 0; i < 4; ++i) {
    char buf[8];
    std::snprintf(buf, sizeof buf, i ? " %X" : "%X", unsigned(TableWord(i)));
    text += buf;
  }
  m_.state().Write(kTableState, text + "\n");
}

ParallelPort* Printers::adapter(uint16_t base) {
  auto it = adapters_.find(base);
  return it == adapters_.end() ? nullptr : it->second.get();
}

ParallelPort* Printers::AdapterOf(int unit) {
  if (unit < 0 || unit > 3) return nullptr;
  uint16_t base = TableWord(unit);
  return base ? adapter(base) : nullptr;
}

uint8_t Printers::BiosPrint(int unit, uint8_t byte) {
  size_t taken = 0;
  return BiosPrint(unit, std::string_view(reinterpret_cast<const char*>(&byte), 1), taken);
}

uint8_t Printers::BiosPrint(int unit, std::string_view bytes, size_t& taken) {
  taken = 0;
  m_.wait().Activity();
  // A slow printer can hold the program for long stretches without it looking for input: let
  // the screen keep up with what it shows meanwhile.
  if (m_.frontend()) m_.frontend()->Present(m_);
  ParallelPort* p = AdapterOf(unit);
  uint8_t s = lpt_status::kTimeout;
  if (!p) {
    if (!bytes.empty()) NoteFault(unit, nullptr);
    return s;
  }
  while (taken < bytes.size()) {
    size_t run = p->PrintRun(bytes.substr(taken));
    if (run > 0) {
      taken += run;
      s = p->Current();
      continue;
    }
    const uint8_t c = uint8_t(bytes[taken]);
    s = p->Print(c);
    if (p->Stalled() && !(s & (lpt_status::kNotBusy | lpt_status::kFailed)))
      s = AwaitPrinter(*p, c);
    if (s & lpt_status::kFailed) {
      NoteFault(unit, p);
      return s;
    }
    ++taken;
  }
  if (!fault_note_.empty()) fault_note_.clear();
  return s;
}

// The BIOS looks at the busy line until it clears or the time-out has passed. On the host's
// clock the sink is watched meanwhile and the front end keeps the program answering; on a
// virtual clock the time-out passes in a few steps, each giving the sink a moment to read.
uint8_t Printers::AwaitPrinter(ParallelPort& p, uint8_t byte) {
  Clock& clock = m_.clock();
  const int64_t deadline = clock.SteadyMicros() + kBusyTimeoutMicros;
  for (;;) {
    int64_t now = clock.SteadyMicros();
    if (now >= deadline) {
      p.NoteTimedOut();
      return uint8_t(p.Status() | lpt_status::kTimeout);
    }
    if (clock.IsVirtual()) {
      p.AwaitSink(kVirtualGraceMicros);
      clock.Advance(kVirtualBusyStepMicros);
    } else {
      if (FrontEnd* fe = m_.frontend()) {
        fe->Pump(m_);
        fe->Present(m_);
      }
      p.AwaitSink(std::min(deadline - now, kBusyStepMicros));
    }
    m_.SyncTicks();
    uint8_t s = p.Print(byte);
    if (!p.Stalled() || (s & (lpt_status::kNotBusy | lpt_status::kFailed))) return s;
  }
}

void Printers::NoteFault(int unit, ParallelPort* p) {
  if (p) {
    fault_note_ = p->FaultNote();
  } else {
    fault_note_ = unit < 0 ? std::string("no such printer")
                           : "LPT" + std::to_string(unit + 1) +
                                 ": no adapter in the BIOS printer table (lpt in machine.conf,"
                                 " or a port exchange kept in KVY_ROOT/state)";
  }
}

uint8_t Printers::PrintByte(int unit, uint8_t byte) {
  if (m_.frontend()) m_.frontend()->Present(m_);
  ParallelPort* p = AdapterOf(unit);
  return p ? p->Print(byte, true) : lpt_status::kTimeout;
}

size_t Printers::PrintThrough(int unit, std::string_view bytes) {
  if (m_.frontend()) m_.frontend()->Present(m_);
  ParallelPort* p = AdapterOf(unit);
  return p ? p->PrintThrough(bytes) : 0;
}

void Printers::Flush() { Tick(m_.clock().SteadyMicros()); }

void Printers::Tick(int64_t now) {
  for (auto& [base, p] : adapters_) p->Tick(now);
}

std::optional<int64_t> Printers::NextDeadline() const {
  std::optional<int64_t> first;
  for (const auto& [base, p] : adapters_)
    if (auto d = p->NextDeadline(); d && (!first || *d < *first)) first = d;
  return first;
}

int64_t Printers::WakeAt() const {
  int64_t at = -1;
  for (const auto& [base, p] : adapters_)
    if (int64_t a = p->WakeAt(); a >= 0 && (at < 0 || a < at)) at = a;
  return at;
}

void Printers::Drain() {
  for (auto& [base, p] : adapters_) p->EndJobs();
}

Printers::EndLines Printers::Finish() {
  Drain();
  EndLines end;
  // An earlier program's lines come first, as their faults did. The record is shown on the
  // terminal: whatever it holds is shown as text.
  std::istringstream handed(m_.state().Read(kHandedOnState).value_or(""));
  for (std::string line; std::getline(handed, line);)
    if (!line.empty()) end.failed += ShownValue(line, 1000) + "\n";
  for (auto& [base, p] : adapters_)
    if (std::string note = p->TakeUntoldFault(); !note.empty()) end.failed += note + "\n";
  for (auto& [base, p] : adapters_) p->NameStillRunning(end.failed, end.running);
  return end;
}

bool Printers::HandOn(const std::string& failed) {
  if (failed.empty()) {
    HandedOnNamed();
    return true;
  }
  if (m_.state().TryWrite(kHandedOnState, failed).empty()) return true;
  // Not there to be named twice: the caller names them now.
  HandedOnNamed();
  return false;
}

void Printers::HandedOnNamed() { m_.state().Remove(kHandedOnState); }

bool Printers::PortIn(uint16_t port, uint8_t& value) {
  for (auto& [base, p] : adapters_)
    if (p->PortIn(port, value)) return true;
  return false;
}

bool Printers::PortOut(uint16_t port, uint8_t value) {
  for (auto& [base, p] : adapters_) {
    if (p->PortOut(port, value)) {
      m_.wait().Activity();
      return true;
    }
  }
  return false;
}

}  // namespace pc
