// One virtual PC: memory, ports, the clock, the interrupt services and the devices behind them.
// One machine per process is current; the suite reaches it through the free functions of
// access.h and the runtime's headers, which never need this one.
//
// Every software interrupt has a file of its own, intNN.cpp, holding its register interface:
// it reads the registers, calls the device or service behind it and sets the registers that
// come back. The device (video, keyboard, mouse, disk, printers, spooler) or service (Dos) has
// its own file of the same name; the clock BIOS, INT 1Ah, answers from the machine itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "pc/access.h"
#include "pc/clock.h"
#include "pc/config.h"
#include "pc/frontend.h"
#include "pc/idle.h"
#include "pc/keyboard.h"
#include "pc/memory.h"
#include "pc/mouse.h"
#include "pc/speaker.h"
#include "pc/state.h"
#include "pc/types.h"
#include "pc/video.h"

namespace pc {

class Dos;
class Printers;
class Spooler;
class Disk;
class MachineLock;
struct Console;

class Machine {
 public:
  // `root` is the machine directory (KVY_ROOT); empty for a machine that keeps nothing.
  Machine(MachineConfig config, std::filesystem::path root, std::unique_ptr<Clock> clock);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  const MachineConfig& config() const { return config_; }
  // Tells this machine apart from every other one made in the process, so that what a program
  // keeps for the length of its run starts afresh on a new machine (tests make many).
  uint64_t serial() const { return serial_; }
  const std::filesystem::path& root() const { return root_; }
  StateStore& state() { return state_; }
  // The program's hold on the machine directory (none on a test machine).
  MachineLock* lock() const { return lock_; }
  void set_lock(MachineLock* lock) { lock_ = lock; }
  // Takes up what another program on this machine changed while this one let go of it.
  void ReloadState();

  Memory& memory() { return *memory_; }
  Clock& clock() { return *clock_; }
  FrontEnd* frontend() const { return frontend_; }
  void set_frontend(FrontEnd* fe) { frontend_ = fe; }

  Video& video() { return video_; }
  Keyboard& keyboard() { return keyboard_; }
  Mouse& mouse() { return mouse_; }
  Speaker& speaker() { return speaker_; }
  Dos& dos() { return *dos_; }
  Printers& printers() { return *printers_; }
  Spooler& spooler() { return *spooler_; }
  Disk& disk() { return *disk_; }
  Console& console() { return *console_; }

  // Memory as the suite sees it. Reads of the keyboard flags and the tick count are polls.
  uint8_t Peek(uint16_t seg, uint16_t off);
  void Poke(uint16_t seg, uint16_t off, uint8_t value);

  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

  // Raises a software interrupt. Numbers above 255 call nothing.
  void Interrupt(int number, Regs& r);
  void Interrupt1A(Regs& r);  // the clock BIOS, the one service the machine answers itself

  // The machine's date and time: the clock plus the offset DOS's set date and set time keep.
  int64_t NowMicros();
  DateTime Now();
  uint32_t TicksSinceMidnight();
  void SetDateTimeOffset(int64_t micros);  // written through to the machine state
  // Takes up the offset another program on this machine may have set meanwhile.
  void ReloadDateTimeOffset();
  int64_t date_time_offset() const { return time_offset_; }
  // Brings 0040h:006Ch (and the midnight flag) up to the clock.
  void SyncTicks();

  // How the machine waits for input, pauses and idles (idle.h).
  WaitPolicy& wait() { return wait_; }

  // Where the program's own variables live in the emulated memory (the data segment), and a
  // place to put strings and records handed to DOS and the BIOS.
  static constexpr uint16_t kPspSegment = 0x1000;
  static constexpr uint16_t kDataSegment = 0x2000;
  FarPtr AllocData(size_t bytes);
  FarPtr StoreBytes(const std::string& bytes);  // a copy in emulated memory

  // The command tail the program was started with, upper-cased as DOS hands it over.
  const std::string& command_tail() const { return command_tail_; }
  void set_command_tail(const std::string& tail);
  const std::string& program_name() const { return program_name_; }
  void set_program_name(const std::string& name) { program_name_ = name; }

 private:
  void PowerOnBda();

  MachineConfig config_;
  uint64_t serial_;
  std::filesystem::path root_;
  StateStore state_;
  MachineLock* lock_ = nullptr;
  std::unique_ptr<Memory> memory_;
  std::unique_ptr<Clock> clock_;
  FrontEnd* frontend_ = nullptr;
  int64_t time_offset_ = 0;
  int64_t last_day_ = 0;
  uint32_t data_next_ = 0;
  std::string command_tail_;
  std::string program_name_;

  WaitPolicy wait_;
  Video video_;
  Keyboard keyboard_;
  Mouse mouse_;
  Speaker speaker_;
  std::unique_ptr<Console> console_;
  std::unique_ptr<Dos> dos_;
  std::unique_ptr<Printers> printers_;
  std::unique_ptr<Spooler> spooler_;
  std::unique_ptr<Disk> disk_;
};

// The current machine.
Machine& CurrentMachine();
bool HasCurrentMachine();
void SetCurrentMachine(Machine* m);

// Makes a machine current for a scope (tests).
class MachineScope {
 public:
  explicit MachineScope(Machine& m) : prev_(HasCurrentMachine() ? &CurrentMachine() : nullptr) {
    SetCurrentMachine(&m);
  }
  ~MachineScope() { SetCurrentMachine(prev_); }

 private:
  Machine* prev_;
};

}  // namespace pc
