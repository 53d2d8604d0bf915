// machine.conf: the virtual PC's hardware and where its drives and printers go on the host.
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace pc {

enum class Adapter { Mda, Hercules, Cga, Ega, Vga };

enum class PrinterStatusKind { Ready, Offline, PaperOut, Fault, Timeout };

struct PrinterSink {
  enum class Kind { None, File, Command };
  Kind kind = Kind::None;
  std::string path;               // File: absolute, or relative to KVY_ROOT
  std::vector<std::string> argv;  // Command: program and arguments, fed on standard input
};

struct PrinterConfig {
  PrinterSink sink;
  PrinterStatusKind status = PrinterStatusKind::Ready;
  // A command's job ends once the printer has taken no byte for this long; 0: only when the
  // program ends or hands the machine on.
  int timeout_seconds = 5;
};

struct DiskConfig {
  bool present = true;
  int cylinders = 615, heads = 4, sectors = 17;
};

// The parallel adapters every machine has, at their usual ports; machine.conf's lpt may name
// more.
constexpr uint16_t kStandardPrinterBases[] = {0x378, 0x278, 0x3BC};

struct MachineConfig {
  Adapter adapter = Adapter::Vga;
  bool mouse = true;
  std::map<char, std::string> drives{{'C', "c"}};  // upper-case letter -> host directory
  std::map<char, int> drive_lines;                 // the machine.conf line that named each drive
  std::array<uint16_t, 4> lpt{0x378, 0x278, 0, 0};
  std::map<uint16_t, PrinterConfig> printers = DefaultPrinters();
  DiskConfig disk;
  bool spooler_resident = true;
  int spooler_capacity = 10;
  int spooler_cps = 120;  // the background pace in characters a second; 0: as fast as it takes
  bool sound_bell = true;

  static std::map<uint16_t, PrinterConfig> DefaultPrinters() {
    std::map<uint16_t, PrinterConfig> p;
    p[0x378].sink = {PrinterSink::Kind::File, "printers/378.prn", {}};
    p[0x278].sink = {PrinterSink::Kind::File, "printers/278.prn", {}};
    p[0x3BC].sink = {PrinterSink::Kind::None, "", {}};
    return p;
  }
};

// Reads machine.conf; a missing file gives the defaults. An unknown key, a bad value, a key given
// twice or a printer line for a port with no adapter throws ConfigError with a message naming
// the file and line.
MachineConfig LoadMachineConfig(const std::filesystem::path& file);
MachineConfig ParseMachineConfig(const std::string& text, const std::string& file_name);

// Every drive must name a host directory before the machine starts. On a fresh machine (one
// with no state yet) a missing drive C is made, with the program set's installation on it, by
// `make_drive_c`. Throws ConfigError naming the file and the drive's line.
void CheckDrives(const MachineConfig& config, const std::filesystem::path& root,
                 const std::string& file_name,
                 const std::function<void(const std::filesystem::path& dir)>& make_drive_c = {});

// A text from outside as a message shows it: control bytes escaped, at most `limit` characters.
std::string ShownValue(const std::string& text, size_t limit = 60);

// A command's words as a shell user would write them again, parted by blanks: a word of only
// letters, digits and @%+=:,./-_ as it is, any other in single quotes (a quote in it as '\''),
// an empty word as ''. Read back as machine.conf reads a command, it gives the same words.
std::string ShellWords(const std::vector<std::string>& words);

}  // namespace pc
