// A test program for the terminal: it shows what reaches the machine (key words, sightings of
// the Alt bit, the mouse) so that a test in tmux can read it back. q ends it, e ends it with a
// runtime error; started with QUIT it ends at once, as a program does that only prints.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "pc/entry.h"
#include "pc/errors.h"
#include "pc/machine.h"
#include "pc/runtime.h"

namespace {

void Show(int row, const std::string& text) {
  pc::Locate(row, 1);
  pc::Print(text + std::string(text.size() < 79 ? 79 - text.size() : 0, ' '));
}

std::string Hex(unsigned v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFF);
  return buf;
}

void Probe() {
  pc::Color(7, 0);
  pc::Cls();
  if (pc::CommandTail() == "QUIT") {
    pc::Print("PROBE QUIT");
    pc::PrintLine();
    return;
  }
  Show(1, "PROBE READY PID " + std::to_string(getpid()));
  // Box corners, a double line, the face of 01h and a shade, straight into video memory.
  const uint8_t glyphs[] = {0xC9, 0xCD, 0xBB, 0x01, 0xB0};
  for (int i = 0; i < 5; ++i) {
    pc::Poke(0xB800, uint16_t(160 + 2 * i), glyphs[i]);
    pc::Poke(0xB800, uint16_t(161 + 2 * i), 0x1E);
  }
  // The last row is the one a terminal is most apt to lose when the program ends.
  const std::string last_row = "PROBE LAST ROW";
  for (size_t i = 0; i < last_row.size(); ++i) pc::Poke(0xB800, uint16_t(24 * 160 + 2 * i), uint8_t(last_row[i]));
  pc::InterruptRegisters r, out;
  r.ax = 0;
  pc::CallInterrupt(0x33, r, out);
  r.ax = 1;
  pc::CallInterrupt(0x33, r, out);

  int alt_seen = 0;
  std::string keys;
  std::string mouse;
  int clicks = 0;
  bool left_down = false;
  for (;;) {
    if (pc::Peek(0x40, 0x17) & 0x08) {
      // As the menu engine does: the Alt bit is cleared, so a key typed with Alt still held
      // arrives as the plain key.
      ++alt_seen;
      pc::Poke(0x40, 0x17, uint8_t(pc::Peek(0x40, 0x17) & ~0x08));
      pc::Poke(0x40, 0x18, 0);
      Show(4, "ALT " + std::to_string(alt_seen));
    }
    r.ax = 0x0100;
    pc::CallInterrupt(0x16, r, out);
    if (!(out.flags & 0x40)) {
      r.ax = 0;
      pc::CallInterrupt(0x16, r, out);
      unsigned word = unsigned(out.ax);
      Show(3, "KEY " + Hex(word));
      keys += " " + Hex(word);
      if (keys.size() > 70) keys.erase(0, keys.size() - 70);
      Show(6, "KEYS" + keys);
      if ((word & 0xFF) == 'q') {
        pc::Cls();
        pc::Print("PROBE DONE");
        pc::PrintLine();
        return;
      }
      if ((word & 0xFF) == 'e') pc::Fail(pc::ErrorCode::DeviceFault);
    }
    r.ax = 3;
    pc::CallInterrupt(0x33, r, out);
    std::string now = "MOUSE " + std::to_string(out.cx / 8 + 1) + "," + std::to_string(out.dx / 8 + 1) +
                      " " + std::to_string(out.bx);
    bool left = out.bx & 1;
    if (left && !left_down) Show(7, "CLICKS " + std::to_string(++clicks));
    left_down = left;
    if (now != mouse) {
      mouse = now;
      Show(5, mouse);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return pc::RunProgram(argc, argv, "PROBE", Probe, pc::Installation{});
}
