#include "pc/config.h"

#include <gtest/gtest.h>

#include <fstream>

#include "pc/errors.h"
#include "pc/testing/harness.h"

namespace pc {
namespace {

TEST(MachineConf, EveryKeyIsRead) {
  MachineConfig c = ParseMachineConfig(
      "# a comment\n"
      "adapter = Hercules\r\n"
      "mouse = no   # trailing comment\n"
      "drive.d = /srv/dos d\n"
      "lpt = 3bc 378 0 0\n"
      "printer.378 = file printers/my file.prn\n"
      "printer.278 = command lp -d raw -o raw\n"
      "printer.3BC = none\n"
      "printer.278.status = paper-out\n"
      "disk = 980 5 17\n"
      "spooler = absent\n"
      "spooler.capacity = 32\n"
      "sound = off\n",
      "machine.conf");
  EXPECT_EQ(c.adapter, Adapter::Hercules);
  EXPECT_FALSE(c.mouse);
  EXPECT_EQ(c.drives.at('C'), "c");
  EXPECT_EQ(c.drives.at('D'), "/srv/dos d");
  EXPECT_EQ(c.lpt, (std::array<uint16_t, 4>{0x3BC, 0x378, 0, 0}));
  EXPECT_EQ(c.printers.at(0x378).sink.kind, PrinterSink::Kind::File);
  EXPECT_EQ(c.printers.at(0x378).sink.path, "printers/my file.prn");
  EXPECT_EQ(c.printers.at(0x278).sink.kind, PrinterSink::Kind::Command);
  EXPECT_EQ(c.printers.at(0x278).sink.argv, (std::vector<std::string>{"lp", "-d", "raw", "-o", "raw"}));
  EXPECT_EQ(c.printers.at(0x278).status, PrinterStatusKind::PaperOut);
  EXPECT_EQ(c.printers.at(0x3BC).sink.kind, PrinterSink::Kind::None);
  EXPECT_TRUE(c.disk.present);
  EXPECT_EQ(c.disk.cylinders, 980);
  EXPECT_EQ(c.disk.heads, 5);
  EXPECT_FALSE(c.spooler_resident);
  EXPECT_EQ(c.spooler_capacity, 32);
  EXPECT_FALSE(c.sound_bell);
  EXPECT_FALSE(ParseMachineConfig("disk = none\n", "m").disk.present);
}

TEST(MachineConf, DefaultsWithoutAFile) {
  testing::TempDir d;
  MachineConfig c = LoadMachineConfig(d.path() / "machine.conf");
  EXPECT_EQ(c.adapter, Adapter::Vga);
  EXPECT_TRUE(c.mouse);
  EXPECT_EQ(c.lpt, (std::array<uint16_t, 4>{0x378, 0x278, 0, 0}));
  EXPECT_EQ(c.printers.at(0x378).sink.path, "printers/378.prn");
  EXPECT_EQ(c.spooler_capacity, 10);
  EXPECT_EQ(c.disk.cylinders, 615);
}

TEST(MachineConf, BadLinesNameTheFileAndLine) {
  struct Case {
    const char* line;
    const char* says;
  } cases[] = {
      {"colour = red", "unknown key \"colour\""},
      {"adapter vga", "expected \"key = value\""},
      {"adapter = svga", "bad value \"svga\" for adapter"},
      {"mouse = maybe", "bad value \"maybe\" for mouse"},
      {"drive.1 = x", "unknown key \"drive.1\""},
      {"drive.E =", "bad value \"\" for drive.e"},
      {"lpt = 378 278", "for lpt"},
      {"lpt = 378 278 0 XYZ", "for lpt"},
      {"lpt = 378 278 0 10000", "for lpt"},
      {"printer.37G = none", "unknown key \"printer.37g\""},
      {"printer.378 = socket x", "for printer.378"},
      {"printer.378 = file", "for printer.378"},
      {"printer.378.status = on fire", "for printer.378.status"},
      {"disk = 615 4", "for disk"},
      {"disk = 615 4 64", "for disk"},
      {"spooler = maybe", "for spooler"},
      {"spooler.capacity = 0", "for spooler.capacity"},
      {"spooler.capacity = 33", "for spooler.capacity"},
      {"spooler.capacity = -1", "for spooler.capacity"},
      {"sound = loud", "for sound"},
  };
  for (const auto& c : cases) {
    std::string text = std::string("# fine\nmouse = yes\n") + c.line + "\n";
    try {
      ParseMachineConfig(text, "/root/machine.conf");
      ADD_FAILURE() << c.line;
    } catch (const ConfigError& e) {
      std::string msg = e.what();
      EXPECT_EQ(msg.rfind("/root/machine.conf line 3: ", 0), 0u) << msg;
      EXPECT_NE(msg.find(c.says), std::string::npos) << msg;
    }
  }
}

}  // namespace
}  // namespace pc
