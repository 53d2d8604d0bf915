// The terminal front end: ncursesw draws video memory, our own decoder reads the keys and the
// mouse from the raw terminal.
#pragma once
#include <termios.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/terminal/decoder.h"
#include "pc/terminal/input_feed.h"

struct screen;

namespace pc {

// Thrown from a poll after SIGINT, SIGTERM or SIGHUP (or when the terminal has gone away), so
// that the program unwinds in good order; the entry gives the terminal back and lets the
// signal take its course.
struct TerminalSignal {
  int signal = 0;
};

class TerminalFrontEnd : public FrontEnd {
 public:
  static constexpr int64_t kFrameMicros = 16667;  // at most about 60 pictures a second
  // How long the terminal is given, before it is handed back, to answer the question asked
  // when it was taken.
  static constexpr int64_t kAnswerWaitMicros = 200000;

  TerminalFrontEnd() = default;
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Takes the terminal: raw input, the alternate screen, mouse reporting, and the question
  // whether the terminal speaks the kitty keyboard protocol. Throws std::runtime_error when
  // there is no terminal or its type is unknown.
  void Start();
  bool started() const { return started_; }

  void Pump(Machine& m) override;
  void Wait(Machine& m) override;
  void Sleep(Machine& m, int64_t micros) override;
  void Present(Machine& m) override;
  void Bell(Machine& m) override;
  void Suspend(Machine& m) override;
  void Resume(Machine& m) override;
  void Shutdown() override;

 private:
  struct CursorState {
    int row = -1, col = -1;
    bool visible = false;
    uint8_t start = 0, end = 0;
    bool operator==(const CursorState&) const = default;
  };

  void ReadInput(int64_t timeout_micros);
  void AwaitAnswer(bool keep_input);
  void Route(const InputEvent& e);
  void HandleNotes();
  bool Dirty(Machine& m) const;
  void Render(Machine& m);
  void ShowTooSmall(int rows);
  void DrawCell(int row, int col, uint8_t ch, uint8_t attr, bool monochrome);
  short PairFor(int foreground, int background, unsigned& attrs);
  void UpdateSize();
  void Enter();
  void Leave();
  std::string ModesOn() const;
  std::string ModesOff() const;
  void Arm();
  static CursorState ReadCursor(Machine& m);

  bool started_ = false;
  bool suspended_ = false;
  bool terminating_ = false;
  screen* screen_ = nullptr;
  termios saved_modes_{};

  Decoder decoder_;
  InputFeed feed_;
  bool kitty_on_ = false;
  bool kitty_decided_ = false;
  bool answered_ = false;  // the device attributes, which end the terminal's answer, have come
  int64_t last_read_ = 0;

  int colors_ = 0;
  int color_pairs_ = 0;
  bool terminal_blinks_ = false;
  std::array<short, 256> pairs_{};
  short next_pair_ = 1;

  bool force_ = true;
  bool too_small_ = false;
  int drawn_rows_ = 0;
  uint64_t drawn_generation_ = ~uint64_t(0);
  CursorState drawn_cursor_;
  int drawn_cursor_style_ = -1;
  int curs_visibility_ = -1;
  int64_t last_render_ = 0;
  std::vector<uint32_t> cells_;  // what the terminal shows: character | attribute << 8
};

// Prints the rows of the program's screen down to the cursor onto the terminal's own screen.
// Leading empty rows are left out, unless the terminal's screen has just been cleared for the
// text to stand where it stood on the program's.
// False when standard output would not take it (a full disk, a closed pipe), errno saying why.
bool LeaveScreenText(Machine& m, bool from_top = false);

}  // namespace pc
