// The terminal front end: ncursesw draws video memory, our own decoder reads the keys and the
// mouse from the raw terminal.
#pragma once
#include <termios.h>

#include <cstdint>
#include <cstdio>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "pc/frontend.h"
#include "pc/terminal/cell_look.h"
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

// Thrown from a poll when the user leaves a terminal too small for the program; the entry gives
// the terminal back and ends the program with the message and status 1.
struct TerminalLeft {
  std::string message;
};

// What the front end needs of a terminal type's description.
struct TerminalTraits {
  bool addresses_cursor = false;  // can put the cursor on any cell
  bool clears_screen = false;
  bool alternate_screen = false;  // a screen of its own for the program, gone again at the end
  int colors = 0, pairs = 0;
};

// The description of the terminal type `term` in the terminfo database; nothing when the type
// is not known.
std::optional<TerminalTraits> ReadTerminalTraits(const std::string& term);

// Why the programs cannot run in a terminal of type `term` with that description, or "" when
// they can: they place every cell, so a terminal that cannot move its cursor or clear would
// show nothing of what they draw while the keys act unseen.
std::string TerminalRefusal(const std::string& term, const std::optional<TerminalTraits>& traits);

// The first line of what a terminal too small for a screen of `rows` rows shows; the program
// ends with it when the user leaves there.
std::string TooSmallMessage(int rows);

// What an event does while the terminal is too small for the program's screen: nothing the
// program would act on unseen reaches it. Before the program's first screen has been `shown`,
// Ctrl+C, Esc or q leave and other keys go; after it only Ctrl+C leaves, and the keys (Esc and
// q too) are held, in order, until the window is large enough again.
enum class TooSmallAnswer { Pass, Drop, Leave, Hold };
TooSmallAnswer WhileTooSmall(const InputEvent& e, bool shown);

class TerminalFrontEnd : public FrontEnd {
 public:
  // How long the terminal is given, before it is handed back, to answer the question asked
  // when it was taken.
  static constexpr int64_t kAnswerWaitMicros = 200000;

  TerminalFrontEnd() = default;
  ~TerminalFrontEnd() override;
  TerminalFrontEnd(const TerminalFrontEnd&) = delete;
  TerminalFrontEnd& operator=(const TerminalFrontEnd&) = delete;

  // Takes the terminal: raw input, the alternate screen, mouse reporting, and the question
  // whether the terminal speaks the kitty keyboard protocol. Throws std::runtime_error when
  // there is no terminal, or its type is unknown or refused (TerminalRefusal).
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
  // The end of the program: a terminal without an alternate screen keeps the program's last
  // screen in sight (or is cleared when the program cleared it), with the cursor on the line
  // below it, so that whatever is written after it starts on a line of its own.
  void Finish(Machine& m);
  // Whether the terminal still shows the program's last screen after Finish, so that its text
  // needs no writing out again.
  bool keeps_screen() const { return kept_screen_; }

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
  void ReleaseHeld();
  void HandleNotes();
  bool Dirty(Machine& m) const;
  void Render(Machine& m);
  void CloseFrameFiles();
  void ShowTooSmall(int rows);
  void DrawCell(int row, int col, uint8_t ch, uint8_t attr, bool monochrome);
  std::string BelowScreen(Machine& m) const;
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
  // The library's own way to the terminal (a copy of standard output), and a memory file that
  // takes its place while a frame is drawn, so that the frame goes out in one write.
  FILE* library_out_ = nullptr;
  int frame_fd_ = -1;

  Decoder decoder_;
  InputFeed feed_;
  bool kitty_on_ = false;
  bool kitty_decided_ = false;
  bool answered_ = false;  // the device attributes, which end the terminal's answer, have come
  int64_t last_read_ = 0;

  TerminalTraits traits_;
  ColourPairs pairs_{0, 0};
  bool terminal_blinks_ = false;
  bool leave_asked_ = false;  // a key that leaves, while the terminal is too small
  bool shown_ = false;        // the program's screen has been drawn once
  std::deque<InputEvent> held_;  // typed while the terminal was too small, after that
  bool kept_screen_ = false;

  bool force_ = true;
  bool too_small_ = false;
  int too_small_rows_ = 0;  // the rows the message takes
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
