#include <gtest/gtest.h>

#include <random>

#include "pc/errors.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::TempDir;
using testing::TestMachine;

// Whatever a program pokes and whatever registers it hands to whichever interrupt, the machine
// answers or refuses; it never writes outside its memory or brings the process down. This is a
// crash search with a fixed seed, meant to run under the sanitizers (a KVY_SANITIZE build, as
// the CI makes one): there a stray write or an undefined operation fails it; a plain build only
// sees whether the process stays up.
TEST(Robustness, RandomPokesAndInterruptCallsStayInsideTheMachine) {
  TempDir root;
  std::filesystem::create_directories(root.path() / "c");
  std::mt19937 rng(12345);
  for (int round = 0; round < 4; ++round) {
    TestMachine t(MachineConfig{}, root.path());
    std::uniform_int_distribution<int> word(0, 0xFFFF), byte(0, 0xFF);
    const int interesting[] = {0x05, 0x10, 0x13, 0x16, 0x17, 0x1A, 0x21, 0x2F, 0x33};
    for (int i = 0; i < 3000; ++i) {
      // Cells the BIOS keeps its pointers in get hit more often than the rest of memory.
      uint16_t off = uint16_t(i % 3 == 0 ? 0x400 + byte(rng) : word(rng));
      Poke(uint16_t(i % 3 == 0 ? 0 : word(rng)), off, uint8_t(byte(rng)));
      InterruptRegistersEx r;
      r.ax = word(rng), r.bx = word(rng), r.cx = word(rng), r.dx = word(rng);
      r.si = word(rng), r.di = word(rng), r.bp = word(rng);
      r.ds = word(rng), r.es = word(rng);
      int n = i % 5 == 0 ? byte(rng) : interesting[size_t(i) % std::size(interesting)];
      auto res = t.Run([&] { CallInterruptX(n, r, r); });
      (void)res;  // a wait for a key that never comes, or a runtime error, ends the call
      In(uint16_t(word(rng)));
      Out(uint16_t(word(rng)), uint8_t(byte(rng)));
    }
  }
  SUCCEED();
}

}  // namespace
}  // namespace pc
