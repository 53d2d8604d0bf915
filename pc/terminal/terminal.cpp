#include "pc/terminal/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "pc/bda.h"
#include "pc/machine.h"
#include "pc/terminal/cell_look.h"
#include "pc/terminal/cp437.h"
#include "pc/terminal/signals.h"

// Last: the library's macros (move, erase, refresh ...) must not reach the machine's headers.
#include <curses.h>

namespace pc {

namespace {

int64_t NowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

void WriteRaw(const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += size_t(n);
  }
}

std::string Capability(const char* name) {
  char* s = tigetstr(name);
  if (s == nullptr || s == reinterpret_cast<char*>(-1)) return "";
  return s;
}

// Button-event tracking (presses, releases and drags) reported in the SGR form, which has no
// limit on the column.
constexpr const char* kMouseOn = "\x1b[?1000h\x1b[?1002h\x1b[?1006h";
constexpr const char* kMouseOff = "\x1b[?1006l\x1b[?1002l\x1b[?1000l";
// The kitty protocol's flags: disambiguate, report releases, alternate keys, every key as an
// escape code (so that Alt alone is seen), and the text a key types.
constexpr const char* kKittyPush = "\x1b[>31u";
constexpr const char* kKittyPop = "\x1b[<u";
// Asks for the kitty flags, then for the device attributes, which every terminal answers: an
// answer to the second without one to the first means no kitty protocol.
constexpr const char* kKittyQuery = "\x1b[?u\x1b[c";
constexpr const char* kCursorShapeDefault = "\x1b[0 q";

// BIOS colour order (blue is 1, red is 4) to the terminal's ANSI order (red is 1, blue is 4).
constexpr short kAnsiOf[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                              COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

static void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(char(cp));
  } else if (cp < 0x800) {
    out.push_back(char(0xC0 | (cp >> 6)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(char(0xE0 | (cp >> 12)));
    out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(char(0x80 | (cp & 0x3F)));
  }
}

// What a program printed stays on the screen when it ends or hands the terminal to a shell, as
// on a PC: the rows down to the cursor go onto the terminal's own screen once the program's is
// gone. A program that cleared the screen leaves nothing.
bool LeaveScreenText(Machine& m, bool from_top) {
  Video& v = m.video();
  int last = std::min(v.cursor_row(), v.rows() - 1);
  if (v.cursor_col() == 0) --last;
  std::string out;
  for (int r = 0; r <= last; ++r) {
    std::string line;
    for (int c = 0; c < 80; ++c) AppendUtf8(line, Cp437ToUnicode(v.CharAt(r, c)));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    out += line + "\n";
  }
  // Leading empty rows are the screen's, not the program's.
  size_t first = from_top ? 0 : out.find_first_not_of('\n');
  if (first == std::string::npos) return true;
  bool written = std::fputs(out.c_str() + first, stdout) >= 0;
  return std::fflush(stdout) == 0 && written;
}

TerminalFrontEnd::~TerminalFrontEnd() { Shutdown(); }

void TerminalFrontEnd::Start() {
  if (started_) return;
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    throw std::runtime_error("This program must be run in a terminal.");
  if (tcgetattr(STDIN_FILENO, &saved_modes_) != 0)
    throw std::runtime_error("The terminal's modes cannot be read.");
  // Only the character type: numbers must keep printing with a decimal point.
  std::setlocale(LC_CTYPE, "");
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");

  // Ours first, so that the curses library installs none of its own.
  terminal_signals::Install();
  const char* term = std::getenv("TERM");
  screen_ = term && *term ? newterm(nullptr, stdout, stdin) : nullptr;
  if (!screen_) {
    terminal_signals::Uninstall();
    throw std::runtime_error(std::string("The terminal type \"") + (term ? term : "") +
                             "\" is not known.");
  }
  set_term(screen_);
  raw();
  noecho();
  nonl();
  intrflush(stdscr, FALSE);
  keypad(stdscr, FALSE);
  // The library must never look at the input itself: the decoder reads every byte.
  typeahead(-1);
  if (has_colors()) {
    start_color();
    // Every cell is drawn in a colour pair of its own; the terminal's own colours are for the
    // clear, which a terminal that cannot erase in a colour then does in a few bytes instead
    // of a screen of blanks.
    use_default_colors();
    colors_ = COLORS;
    color_pairs_ = COLOR_PAIRS;
  }
  terminal_blinks_ = (termattrs() & A_BLINK) != 0;
  started_ = true;
  curs_set(0);
  curs_visibility_ = 0;
  refresh();  // onto the alternate screen before the modes that belong to it
  Arm();
  WriteRaw(std::string(kMouseOn) + kKittyQuery);
  last_read_ = NowMicros();
  UpdateSize();
}

std::string TerminalFrontEnd::ModesOn() const {
  return std::string(kMouseOn) + (kitty_on_ ? kKittyPush : "");
}

std::string TerminalFrontEnd::ModesOff() const {
  return std::string(kMouseOff) + (kitty_on_ ? kKittyPop : "") + kCursorShapeDefault;
}

void TerminalFrontEnd::Arm() {
  std::string restore = ModesOff() + Capability("sgr0") + Capability("cnorm") + Capability("rmcup");
  terminal_signals::Arm(restore, saved_modes_);
}

void TerminalFrontEnd::Leave() {
  WriteRaw(ModesOff());
  endwin();
  terminal_signals::Disarm();
}

void TerminalFrontEnd::Enter() {
  refresh();  // the library puts back its modes and the alternate screen
  WriteRaw(ModesOn());
  Arm();
  curs_visibility_ = -1;
  drawn_cursor_style_ = -1;
  UpdateSize();
}

void TerminalFrontEnd::Shutdown() {
  if (!started_) return;
  started_ = false;
  if (!suspended_) {
    AwaitAnswer(false);
    Leave();
  }
  suspended_ = false;
  delscreen(screen_);
  screen_ = nullptr;
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
  terminal_signals::Disarm();
  terminal_signals::SetChildHasTerminal(false);
  terminal_signals::Uninstall();
}

void TerminalFrontEnd::Suspend(Machine& m) {
  if (!started_ || suspended_) return;
  AwaitAnswer(true);
  Leave();
  // "Type EXIT to ..." and whatever else the program left for the user stays in sight, on the
  // rows where the program put it, and the child starts below it as on a PC.
  std::string clear = Capability("clear");
  WriteRaw(clear.empty() ? "\x1b[H\x1b[2J" : clear);
  LeaveScreenText(m, true);
  suspended_ = true;
  terminal_signals::SetChildHasTerminal(true);
}

void TerminalFrontEnd::Resume(Machine& m) {
  if (!started_ || !suspended_) return;
  terminal_signals::SetChildHasTerminal(false);
  suspended_ = false;
  Enter();
  Render(m);
}

void TerminalFrontEnd::UpdateSize() {
  winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0 &&
      (ws.ws_row != LINES || ws.ws_col != COLS))
    resizeterm(ws.ws_row, ws.ws_col);
  force_ = true;
}

void TerminalFrontEnd::HandleNotes() {
  if (int sig = terminal_signals::PendingTermination(); sig != 0 && !terminating_) {
    // Once: a poll made while the program unwinds must not throw again.
    terminating_ = true;
    throw TerminalSignal{sig};
  }
  if (terminal_signals::TakeStop() && !suspended_) {
    Leave();
    struct sigaction dfl {}, ours{};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    sigaction(SIGTSTP, &dfl, &ours);
    raise(SIGTSTP);  // stopped here until the shell continues us
    sigaction(SIGTSTP, &ours, nullptr);
    Enter();
    terminal_signals::TakeContinue();
  }
  if (terminal_signals::TakeContinue() && !suspended_) {
    // Stopped from outside: whoever had the terminal meanwhile may have changed its modes.
    reset_prog_mode();
    WriteRaw(kMouseOn);
    curs_visibility_ = -1;
    drawn_cursor_style_ = -1;
    clearok(curscr, TRUE);
    force_ = true;
  }
  if (terminal_signals::TakeResize()) UpdateSize();
}

void TerminalFrontEnd::ReadInput(int64_t timeout_micros) {
  last_read_ = NowMicros();
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (timeout_micros < 0) timeout_micros = 0;
  timespec ts{time_t(timeout_micros / 1000000), long(timeout_micros % 1000000) * 1000};
  int r = ppoll(&p, 1, &ts, nullptr);
  if (r > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR))) {
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, size_t(n)), NowMicros());
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal has gone: the program ends as if it had been hung up on.
      if (!terminating_) {
        terminating_ = true;
        throw TerminalSignal{SIGHUP};
      }
    }
  }
  decoder_.Tick(NowMicros());
  for (const InputEvent& e : decoder_.Take()) Route(e);
}

// A program that ends (or hands the terminal to another) soon after it started may do so before
// the terminal has answered the kitty question: the answer would then reach the shell as typed
// text. It is read here, for a short time at most. Keys read with it are kept for the program
// when it will go on, and are dropped when it ends, as a PC drops the keys it never read.
void TerminalFrontEnd::AwaitAnswer(bool keep_input) {
  int64_t limit = NowMicros() + kAnswerWaitMicros;
  while (!answered_) {
    int64_t left = limit - NowMicros();
    if (left <= 0) return;
    pollfd p{STDIN_FILENO, POLLIN, 0};
    timespec ts{time_t(left / 1000000), long(left % 1000000) * 1000};
    int r = ppoll(&p, 1, &ts, nullptr);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0 || !(p.revents & POLLIN)) return;
    char buf[4096];
    ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    decoder_.Feed(std::string_view(buf, size_t(n)), NowMicros());
    for (const InputEvent& e : decoder_.Take()) {
      if (keep_input) Route(e);
      else if (e.kind == InputEvent::Kind::DeviceAttributes) answered_ = true;
    }
  }
}

void TerminalFrontEnd::Route(const InputEvent& e) {
  switch (e.kind) {
    case InputEvent::Kind::KittyFlags:
      if (!kitty_decided_) {
        kitty_decided_ = true;
        kitty_on_ = true;
        WriteRaw(kKittyPush);
        Arm();
      }
      return;
    case InputEvent::Kind::DeviceAttributes:
      kitty_decided_ = true;
      answered_ = true;
      return;
    default: feed_.Push(e); return;
  }
}

void TerminalFrontEnd::Pump(Machine& m) {
  if (!started_ || suspended_) return;
  HandleNotes();
  int64_t now = NowMicros();
  // A program polls many thousand times a second; the terminal is asked once a millisecond.
  if (now - last_read_ >= 1000) ReadInput(0);
  feed_.Deliver(m, NowMicros());
}

void TerminalFrontEnd::Wait(Machine& m) {
  if (!started_ || suspended_) return;
  HandleNotes();
  int64_t now = NowMicros();
  // As long as nothing the program reads can change: a key, a click, a resize or a signal ends
  // the wait sooner.
  int64_t until = now + m.WaitLimit();
  if (Dirty(m)) {
    if (now - last_render_ >= kFrameMicros) Render(m);
    else until = std::min(until, last_render_ + kFrameMicros);
  }
  for (int64_t d : {decoder_.deadline(), feed_.deadline()})
    if (d >= 0) until = std::min(until, d);
  ReadInput(until - NowMicros());
  feed_.Deliver(m, NowMicros());
}

void TerminalFrontEnd::Sleep(Machine& m, int64_t micros) {
  if (!started_ || suspended_) {
    if (micros > 0) usleep(useconds_t(std::min<int64_t>(micros, 1000000)));
    return;
  }
  HandleNotes();
  int64_t end = NowMicros() + micros;
  for (;;) {
    int64_t now = NowMicros();
    bool dirty = Dirty(m);
    if (dirty && now - last_render_ >= kFrameMicros) {
      Render(m);
      dirty = false;
    }
    if (now >= end) break;
    int64_t until = end;
    if (dirty) until = std::min(until, last_render_ + kFrameMicros);
    for (int64_t d : {decoder_.deadline(), feed_.deadline()})
      if (d >= 0) until = std::min(until, d);
    ReadInput(until - now);
    feed_.Deliver(m, NowMicros());
  }
}

void TerminalFrontEnd::Present(Machine& m) {
  if (!started_ || suspended_) return;
  if (Dirty(m) && NowMicros() - last_render_ >= kFrameMicros) Render(m);
}

void TerminalFrontEnd::Bell(Machine&) {
  if (started_ && !suspended_) WriteRaw("\a");
}

TerminalFrontEnd::CursorState TerminalFrontEnd::ReadCursor(Machine& m) {
  Video& v = m.video();
  CursorState c;
  c.row = v.cursor_row();
  c.col = v.cursor_col();
  c.visible = v.cursor_visible();
  c.start = v.cursor_start();
  c.end = v.cursor_end();
  return c;
}

bool TerminalFrontEnd::Dirty(Machine& m) const {
  return force_ || m.video().generation() != drawn_generation_ || ReadCursor(m) != drawn_cursor_ ||
         m.video().rows() != drawn_rows_;
}

void TerminalFrontEnd::ShowTooSmall(int rows) {
  erase();
  std::string msg = "The terminal is too small: this program needs 80 columns and " +
                    std::to_string(rows) + " rows.";
  attrset(A_NORMAL);
  mvaddnstr(0, 0, msg.c_str(), int(msg.size()));
  if (curs_visibility_ != 0) curs_set(0), curs_visibility_ = 0;
  refresh();
}

void TerminalFrontEnd::Render(Machine& m) {
  Video& v = m.video();
  last_render_ = NowMicros();
  drawn_generation_ = v.generation();
  CursorState cursor = ReadCursor(m);
  drawn_cursor_ = cursor;
  int rows = v.rows();
  if (rows != drawn_rows_) {
    drawn_rows_ = rows;
    force_ = true;
  }
  if (LINES < rows || COLS < 80) {
    if (force_ || !too_small_) ShowTooSmall(rows);
    too_small_ = true;
    force_ = false;
    return;
  }
  if (too_small_) {
    too_small_ = false;
    force_ = true;
  }
  if (force_) {
    erase();
    clearok(curscr, TRUE);
    cells_.assign(size_t(rows) * 80, ~uint32_t(0));
  }
  cells_.resize(size_t(rows) * 80, ~uint32_t(0));

  int pointer_row = -1, pointer_col = -1;
  if (m.mouse().pointer_visible()) {
    pointer_row = m.mouse().pointer_row();
    pointer_col = m.mouse().pointer_col();
  }
  bool mono = v.monochrome();
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = v.CharAt(r, c), at = v.AttrAt(r, c);
      if (r == pointer_row && c == pointer_col) at = PointerAttribute(at);
      uint32_t key = ch | uint32_t(at) << 8;
      uint32_t& drawn = cells_[size_t(r) * 80 + size_t(c)];
      if (drawn == key) continue;
      drawn = key;
      DrawCell(r, c, ch, at, mono);
    }
  }

  bool show = cursor.visible && cursor.row < rows && cursor.col < 80;
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) move(cursor.row, cursor.col);
  if (curs_visibility_ != int(show)) {
    curs_set(show ? 1 : 0);
    curs_visibility_ = show;
  }
  wnoutrefresh(stdscr);
  doupdate();

  if (show) {
    // A cursor of at least half the character cell is a block, anything less an underline;
    // both blink, as the adapter's did.
    int height = m.memory().Get16(bda::kSegment, bda::kCharHeight);
    if (height <= 0 || height > 32) height = 16;
    int start = cursor.start & 0x1F, end = cursor.end & 0x1F;
    bool block = start > end || (end - start + 1) * 2 >= height;
    int style = block ? 1 : 3;
    if (style != drawn_cursor_style_) {
      WriteRaw("\x1b[" + std::to_string(style) + " q");
      drawn_cursor_style_ = style;
    }
  }
  force_ = false;
}

short TerminalFrontEnd::PairFor(int foreground, int background, unsigned& attrs) {
  int fg, bg;
  if (colors_ >= 16) {
    fg = kAnsiOf[foreground & 7] + (foreground & 8);
    bg = kAnsiOf[background & 7] + (background & 8);
  } else if (colors_ >= 8) {
    // Eight colours: the bright foregrounds become bold, the bright backgrounds plain.
    fg = kAnsiOf[foreground & 7];
    bg = kAnsiOf[background & 7];
    if (foreground & 8) attrs |= A_BOLD;
  } else {
    if (background != 0 && (foreground & 7) == 0) attrs |= A_REVERSE;
    if (foreground & 8) attrs |= A_BOLD;
    return 0;
  }
  short& pair = pairs_[size_t(fg * 16 + bg)];
  if (pair == 0) {
    if (next_pair_ >= color_pairs_ || next_pair_ >= 0x7FFF) return 0;
    if (init_pair(next_pair_, short(fg), short(bg)) != OK) return 0;
    pair = next_pair_++;
  }
  return pair;
}

void TerminalFrontEnd::DrawCell(int row, int col, uint8_t ch, uint8_t attr, bool monochrome) {
  CellLook look = LookOf(ch, attr, monochrome, terminal_blinks_);
  unsigned attrs = A_NORMAL;
  short pair = PairFor(look.foreground, look.background, attrs);
  if (look.blink) attrs |= A_BLINK;
  if (look.underline) attrs |= A_UNDERLINE;
  wchar_t text[2] = {wchar_t(look.glyph), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attr_t(attrs), pair, nullptr);
  mvadd_wch(row, col, &cell);
}

}  // namespace pc
