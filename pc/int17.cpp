#include <cstdio>
#include <sstream>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/printers.h"

namespace pc {

namespace {
constexpr const char* kTableState = "printers";
constexpr uint16_t kStandardBases[] = {0x378, 0x278, 0x3BC};
}  // namespace

Printers::Printers(Machine& m) : m_(m) {
  for (uint16_t base : kStandardBases) {
    auto it = m_.config().printers.find(base);
    PrinterConfig conf = it != m_.config().printers.end() ? it->second : PrinterConfig{};
    adapters_[base] = std::make_unique<ParallelPort>(base, conf, m_.root());
  }
  for (const auto& [base, conf] : m_.config().printers)
    if (!adapters_.count(base)) adapters_[base] = std::make_unique<ParallelPort>(base, conf, m_.root());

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

uint8_t Printers::PrintByte(int unit, uint8_t byte) {
  // A slow printer can hold the program for long stretches without it looking for input: let
  // the screen keep up with what it shows meanwhile.
  if (m_.frontend()) m_.frontend()->Present(m_);
  ParallelPort* p = AdapterOf(unit);
  return p ? p->Print(byte) : lpt_status::kTimeout;
}

void Printers::Interrupt17(Regs& r) {
  ParallelPort* p = AdapterOf(r.dx > 3 ? -1 : r.dx);
  if (!p) {
    // As the BIOS does, a missing printer returns at once with AH as it came: a status query
    // then reads 02h, which no caller takes for ready. A byte to print times out.
    if (r.ah() == 0x00) r.set_ah(lpt_status::kTimeout);
    return;
  }
  switch (r.ah()) {
    case 0x00: r.set_ah(p->Print(r.al())); break;
    case 0x01: r.set_ah(p->Initialize()); break;
    case 0x02: r.set_ah(p->Status()); break;
    default: break;
  }
}

bool Printers::PortIn(uint16_t port, uint8_t& value) {
  for (auto& [base, p] : adapters_)
    if (p->PortIn(port, value)) return true;
  return false;
}

bool Printers::PortOut(uint16_t port, uint8_t value) {
  for (auto& [base, p] : adapters_)
    if (p->PortOut(port, value)) return true;
  return false;
}

}  // namespace pc
