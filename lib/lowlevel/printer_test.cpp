#include "lib/lowlevel/printer.h"

#include <gtest/gtest.h>

#include <array>

#include "pc/bda.h"
#include "pc/testing/harness.h"

namespace kvy {
namespace {

using pc::testing::TestMachine;

std::array<uint16_t, 4> Table() {
  std::array<uint16_t, 4> t{};
  for (int i = 0; i < 4; ++i)
    t[size_t(i)] = pc::PeekWord(pc::bda::kSegment, uint16_t(pc::bda::kPrinterTable + 2 * i));
  return t;
}

void SetTable(std::array<uint16_t, 4> t) {
  for (int i = 0; i < 4; ++i)
    pc::PokeWord(pc::bda::kSegment, uint16_t(pc::bda::kPrinterTable + 2 * i), t[size_t(i)]);
}

TEST(SwapPrinterPorts, ExchangesTableWordsAndWrapsPortNumbers) {
  TestMachine t;
  const std::array<uint16_t, 4> start{0x378, 0x278, 0x3BC, 0x2BC};
  struct Case {
    int a, b;
    std::array<uint16_t, 4> after;
  } cases[] = {
      {1, 2, {0x278, 0x378, 0x3BC, 0x2BC}},
      {2, 1, {0x278, 0x378, 0x3BC, 0x2BC}},
      {1, 4, {0x2BC, 0x278, 0x3BC, 0x378}},
      {5, 3, {0x3BC, 0x278, 0x378, 0x2BC}},  // 5 means LPT1
      {0, 2, {0x378, 0x2BC, 0x3BC, 0x278}},  // 0 means LPT4
      {3, 3, {0x378, 0x278, 0x3BC, 0x2BC}},
  };
  for (const Case& c : cases) {
    SetTable(start);
    SwapPrinterPorts(c.a, c.b);
    EXPECT_EQ(Table(), c.after) << c.a << "," << c.b;
    SwapPrinterPorts(c.a, c.b);
    EXPECT_EQ(Table(), start) << "twice restores, " << c.a << "," << c.b;
  }
}

TEST(PrintScreenStatus, DisableAndEnableSetTheBiosByte) {
  TestMachine t;
  DisablePrintScreen();
  EXPECT_EQ(pc::Peek(pc::bda::kPrtScSegment, pc::bda::kPrtScStatus), 1);
  EnablePrintScreen();
  EXPECT_EQ(pc::Peek(pc::bda::kPrtScSegment, pc::bda::kPrtScStatus), 0);
}

}  // namespace
}  // namespace kvy
