/*
 * Tests the hard disk calls of INT 13h through CallInterrupt, as a program would make them: the
 * packing of the drive parameters, the reach of the seek, and the refusal of a missing disk or
 * another drive number. Each case starts its own machine with the geometry it needs, and the
 * results are read from the registers and from last_seek().
 */
#include "pc/disk.h"

#include <gtest/gtest.h>

#include "pc/machine.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

using testing::TempDir;
using testing::TestMachine;

// CallInterrupt takes the same registers as input and output, so what comes back has replaced what
// was sent.
InterruptRegisters Int13(int ax, int cx = 0, int dx = 0x80) {
  InterruptRegisters r;
  r.ax = ax, r.cx = cx, r.dx = dx;
  CallInterrupt(0x13, r, r);
  return r;
}

MachineConfig WithDisk(int cylinders, int heads, int sectors) {
  MachineConfig conf;
  conf.disk = {true, cylinders, heads, sectors};
  return conf;
}

// CH holds the low eight bits of the last cylinder, CL its upper two bits above the six-bit
// sector. 614 is 266h: CH is 66h and CL is 80h + 11h = 91h.
TEST(Disk, GeometryIsPackedIntoChClDh) {
  struct Case {
    int cylinders, heads, sectors;
    int cx, dh;
  } cases[] = {
      {615, 4, 17, 0x6691, 3},    // last cylinder 614 = 266h
      {980, 16, 63, 0xD3FF, 15},  // 979 = 3D3h: a low byte above 127
      {1, 1, 1, 0x0001, 0},
      {4000, 255, 63, 0xFFFF, 254},  // more than the register fields carry: 1023 is reported
  };
  for (const Case& c : cases) {
    TestMachine t(WithDisk(c.cylinders, c.heads, c.sectors));
    InterruptRegisters r = Int13(0x0800);
    EXPECT_FALSE(r.flags & Regs::kCarry) << c.cylinders;
    EXPECT_EQ(r.ax >> 8, 0);
    EXPECT_EQ(r.cx, c.cx) << c.cylinders;
    EXPECT_EQ(r.dx >> 8, c.dh) << c.cylinders;
    EXPECT_EQ(r.dx & 0xFF, 1);
  }
}

TEST(Disk, SeekReachesTheLandingZoneAndNoFarther) {
  TempDir dir;
  {
    TestMachine t(WithDisk(615, 4, 17), dir.path());
    struct Case {
      int cylinder;
      bool ok;
    } cases[] = {{0, true}, {614, true}, {615, true}, {616, false}, {1023, false}};
    for (const Case& c : cases) {
      // Packed as the parameters are: cylinder 615 (267h) with sector 17 gives CX 6791h. DX 0380h
      // is head 3 of drive 80h.
      InterruptRegisters r = Int13(0x0C00, ((c.cylinder & 0xFF) << 8) | ((c.cylinder >> 8) << 6) | 17, 0x0380);
      EXPECT_EQ(!(r.flags & Regs::kCarry), c.ok) << c.cylinder;
      EXPECT_EQ(r.ax >> 8, c.ok ? 0x00 : 0x40) << c.cylinder;
    }
    // The refused seeks to 616 and 1023 came later and must not have moved the recorded position.
    EXPECT_EQ(t.machine().disk().last_seek()->cylinder, 615);
  }
  // The first machine is gone by now; the second, started on the same folder, must still know
  // where the heads were left.
  TestMachine t(WithDisk(615, 4, 17), dir.path());
  auto seek = t.machine().disk().last_seek();
  ASSERT_TRUE(seek);
  EXPECT_EQ(seek->cylinder, 615);
  EXPECT_EQ(seek->head, 3);
  EXPECT_EQ(seek->sector, 17);
}

// Both calls must fail, and the refused seek must leave no position behind.
TEST(Disk, NoDiskOrAnotherDriveFails) {
  MachineConfig none;
  none.disk.present = false;
  struct Case {
    MachineConfig conf;
    int drive;
  } cases[] = {{none, 0x80}, {WithDisk(615, 4, 17), 0x81}, {WithDisk(615, 4, 17), 0x00}};
  for (const Case& c : cases) {
    TestMachine t(c.conf);
    for (int ax : {0x0800, 0x0C00}) {
      InterruptRegisters r = Int13(ax, 0x0101, c.drive);
      EXPECT_TRUE(r.flags & Regs::kCarry) << c.drive << " " << ax;
    }
    EXPECT_FALSE(t.machine().disk().last_seek());
  }
}

}  // namespace
}  // namespace pc
