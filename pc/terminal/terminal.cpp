#include "pc/terminal/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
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
#include "pc/terminal/cp437.h"
#include "pc/terminal/pacing.h"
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

// `fd` made to stand for `from`'s file. It stays closed on exec, as it was opened: a copy of
// the terminal left open in a DOS shell, a print command or the next program of the suite would
// go on holding the terminal, one more with each program that hands on.
bool Redirect(int from, int fd) {
  for (int tries = 0; tries < 100; ++tries) {
    if (dup3(from, fd, O_CLOEXEC) >= 0) return true;
    if (errno != EINTR && errno != EBUSY) return false;
  }
  return false;
}

// What was written to the memory file since the last frame; the file is emptied for the next.
std::string TakeFrame(int fd) {
  std::string bytes;
  if (fd < 0) return bytes;
  const off_t size = lseek(fd, 0, SEEK_CUR);
  if (size > 0) {
    bytes.resize(size_t(size));
    const ssize_t n = pread(fd, bytes.data(), bytes.size(), 0);
    bytes.resize(n > 0 ? size_t(n) : 0);
  }
  lseek(fd, 0, SEEK_SET);
  return bytes;
}

bool Given(const char* s) { return s != nullptr && s != reinterpret_cast<char*>(-1); }

// A capability's bytes as the terminal takes them: the description's padding marks ("$<5>")
// are delays for the slow terminals of the past, not text.
std::string Padless(const char* s) {
  std::string out;
  if (!Given(s)) return out;
  for (const char* p = s; *p; ++p) {
    if (p[0] == '$' && p[1] == '<') {
      if (const char* end = std::strchr(p, '>')) {
        p = end;
        continue;
      }
    }
    out.push_back(*p);
  }
  return out;
}

std::string Capability(const char* name) { return Padless(tigetstr(name)); }

// The cursor to the start of `row` (0-based).
std::string CursorToRow(int row) {
  char* cup = tigetstr("cup");
  return Given(cup) ? Padless(tiparm(cup, row, 0)) : "";
}

// The cursor to the start of `row`, or onto a new line below the last when `row` is past it.
std::string CursorToRowOrBelow(int row) {
  return row < LINES ? CursorToRow(row) : CursorToRow(LINES - 1) + "\r\n";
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

constexpr const char* kTooSmallHint = "Make the window larger to go on, or press Ctrl+C to leave.";
// Once the program has shown its screen it runs on behind the notice, and what is typed is meant
// for it.
constexpr const char* kTooSmallHintRunning =
    "The program runs on behind this notice. Make the window larger to go on; keys typed meanwhile "
    "wait until then. Only Ctrl+C ends the program here.";

// The words of `text` in lines of at most `width` characters.
std::vector<std::string> Wrapped(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    if (!line.empty() && int(line.size() + 1 + word.size()) > width) {
      lines.push_back(line);
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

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

std::string TerminalRefusal(const std::string& term, const std::optional<TerminalTraits>& traits) {
  if (!traits) return "The terminal type \"" + term + "\" is not known.";
  if (!traits->addresses_cursor || !traits->clears_screen)
    return "The terminal type \"" + term +
           "\" cannot place the cursor or clear the screen; this program needs both.";
  return "";
}

std::string TooSmallMessage(int rows) {
  return "The terminal is too small: this program needs 80 columns and " + std::to_string(rows) +
         " rows.";
}

TooSmallAnswer WhileTooSmall(const InputEvent& e, bool shown) {
  // After the first screen the keys are the user's typing, held in order (a modifier's press and
  // release too, so that none overtakes the other); a click aims at a screen not in sight.
  switch (e.kind) {
    case InputEvent::Kind::Key:
      if (e.ascii == 0x03) return TooSmallAnswer::Leave;
      if (shown) return TooSmallAnswer::Hold;
      switch (e.ascii) {
        case 0x1B:
        case 'q':
        case 'Q': return TooSmallAnswer::Leave;
        default: return TooSmallAnswer::Drop;
      }
    case InputEvent::Kind::AltTap: return shown ? TooSmallAnswer::Hold : TooSmallAnswer::Drop;
    case InputEvent::Kind::MousePress: return TooSmallAnswer::Drop;
    case InputEvent::Kind::Modifier:
      if (shown) return TooSmallAnswer::Hold;
      // A release of what was held before still reaches the program, so nothing stays held.
      return e.down ? TooSmallAnswer::Drop : TooSmallAnswer::Pass;
    default: return TooSmallAnswer::Pass;
  }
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

  const char* env_term = std::getenv("TERM");
  const std::string term = env_term ? env_term : "";
  std::optional<TerminalTraits> traits = ReadTerminalTraits(term);
  if (std::string refusal = TerminalRefusal(term, traits); !refusal.empty())
    throw std::runtime_error(refusal);
  traits_ = *traits;

  // Ours first, so that the curses library installs none of its own.
  terminal_signals::Install();
  // The library writes what it has at every move of the cursor, which makes a frame many
  // small writes; it is given a copy of standard output of its own, which a memory file stands
  // in for while a frame is drawn (see Render).
  if (const int fd = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3); fd >= 0) {
    library_out_ = fdopen(fd, "w");
    if (!library_out_) close(fd);
    else frame_fd_ = memfd_create("frame", MFD_CLOEXEC);
  }
  screen_ = newterm(nullptr, library_out_ ? library_out_ : stdout, stdin);
  if (!screen_) {
    CloseFrameFiles();
    terminal_signals::Uninstall();
    throw std::runtime_error(TerminalRefusal(term, std::nullopt));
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
    // of a screen of blanks. A terminal whose pairs are too few for that (8 colours and 64
    // pairs) gives its pair 0 to white on black instead.
    pairs_ = ColourPairs(COLORS, COLOR_PAIRS);
    if (pairs_.default_is_white_on_black()) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    else use_default_colors();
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
  // Without a screen of its own the program's stays; what a crash writes goes below it.
  if (!traits_.alternate_screen) restore += CursorToRowOrBelow(LINES);
  terminal_signals::Arm(restore, saved_modes_);
}

void TerminalFrontEnd::Leave() {
  WriteRaw(ModesOff());
  // With pair 0 standing for white on black, the library would blank the last row in the
  // terminal's own colours on leaving, and the identification line of a screen left in sight
  // would go with it.
  if (pairs_.default_is_white_on_black()) use_default_colors();
  endwin();
  terminal_signals::Disarm();
}

void TerminalFrontEnd::Enter() {
  if (pairs_.default_is_white_on_black()) assume_default_colors(COLOR_WHITE, COLOR_BLACK);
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
  CloseFrameFiles();
  tcsetattr(STDIN_FILENO, TCSANOW, &saved_modes_);
  terminal_signals::Disarm();
  terminal_signals::SetChildHasTerminal(false);
  terminal_signals::Uninstall();
}

void TerminalFrontEnd::CloseFrameFiles() {
  if (library_out_) std::fclose(library_out_);
  library_out_ = nullptr;
  if (frame_fd_ >= 0) close(frame_fd_);
  frame_fd_ = -1;
}

void TerminalFrontEnd::Finish(Machine& m) {
  kept_screen_ = false;
  if (!started_ || suspended_ || traits_.alternate_screen) {
    Shutdown();
    return;
  }
  // The last screen in full, however soon after the previous picture it came.
  if (Dirty(m)) Render(m);
  std::string after;
  if (too_small_) {
    // The message stays; the program's text follows below it.
    after = CursorToRowOrBelow(too_small_rows_);
  } else {
    after = BelowScreen(m);
    kept_screen_ = true;
  }
  Shutdown();
  WriteRaw(after);
}

// Where the terminal's cursor goes when the program has ended: a screen the program cleared is
// cleared on the terminal too, in the terminal's own colours; otherwise the cursor goes to the
// line below the last one with anything on it (and below the program's own cursor), the
// terminal scrolling up when that is past its last line.
std::string TerminalFrontEnd::BelowScreen(Machine& m) const {
  Video& v = m.video();
  int below = 0;
  for (int r = 0; r < v.rows(); ++r)
    for (int c = 0; c < 80; ++c) {
      uint8_t ch = v.CharAt(r, c);
      if (ch != 0x00 && ch != 0x20 && ch != 0xFF) below = r + 1;
    }
  if (below == 0) return Capability("clear");
  below = std::max(below, v.cursor_row() + (v.cursor_col() > 0 ? 1 : 0));
  return CursorToRowOrBelow(below);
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
  if (terminal_signals::TakeResize()) {
    UpdateSize();
    if (!traits_.alternate_screen) Arm();  // its last line has moved
  }
}

void TerminalFrontEnd::ReadInput(int64_t timeout_micros) {
  // Keys held while the window was too small go to the program now, without a wait first.
  if (!too_small_ && !held_.empty()) {
    ReleaseHeld();
    timeout_micros = 0;
  }
  last_read_ = NowMicros();
  pollfd p{STDIN_FILENO, POLLIN, 0};
  if (timeout_micros < 0) timeout_micros = 0;
  timespec ts = MicrosToTimespec(timeout_micros);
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
  if (leave_asked_ && !terminating_) {
    terminating_ = true;
    throw TerminalLeft{TooSmallMessage(drawn_rows_)};
  }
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
    timespec ts = MicrosToTimespec(left);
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
    default:
      if (too_small_) {
        switch (WhileTooSmall(e, shown_)) {
          case TooSmallAnswer::Leave: leave_asked_ = true; return;
          case TooSmallAnswer::Drop: return;
          case TooSmallAnswer::Hold: held_.push_back(e); return;
          case TooSmallAnswer::Pass: break;
        }
      } else if (!held_.empty()) {
        ReleaseHeld();
      }
      feed_.Push(e);
      return;
  }
}

void TerminalFrontEnd::ReleaseHeld() {
  for (const InputEvent& e : held_) feed_.Push(e);
  held_.clear();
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
  // the wait sooner. A wait with something already due is a busy program's.
  int64_t until = now + m.wait().WaitLimit();
  if (Dirty(m)) {
    const int64_t due = FrameDue(last_render_, until > now);
    if (now >= due) Render(m);
    else until = std::min(until, due);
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
    if (dirty && now >= FrameDue(last_render_, false)) {
      Render(m);
      dirty = false;
    }
    if (now >= end) break;
    int64_t until = end;
    if (dirty) until = std::min(until, FrameDue(last_render_, false));
    for (int64_t d : {decoder_.deadline(), feed_.deadline()})
      if (d >= 0) until = std::min(until, d);
    ReadInput(until - now);
    feed_.Deliver(m, NowMicros());
  }
}

void TerminalFrontEnd::Present(Machine& m) {
  if (!started_ || suspended_) return;
  if (Dirty(m) && NowMicros() >= FrameDue(last_render_, false)) Render(m);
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
  attrset(A_NORMAL);
  int row = 0;
  for (const std::string& text : {TooSmallMessage(rows), std::string(shown_ ? kTooSmallHintRunning : kTooSmallHint)})
    for (const std::string& line : Wrapped(text, COLS))
      if (row < LINES) mvaddnstr(row++, 0, line.c_str(), std::min(int(line.size()), COLS));
  too_small_rows_ = row;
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
    leave_asked_ = false;
    force_ = true;
  }
  shown_ = true;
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

  // What the library writes for the frame is collected in the memory file and sent in one
  // write, so that the terminal takes the frame whole. The library's descriptor points at the
  // terminal again before anything else can write.
  const int library_fd = library_out_ ? fileno(library_out_) : -1;
  const bool collect = frame_fd_ >= 0 && library_fd >= 0 && Redirect(frame_fd_, library_fd);
  bool show = cursor.visible && cursor.row < rows && cursor.col < 80;
  leaveok(stdscr, show ? FALSE : TRUE);
  if (show) move(cursor.row, cursor.col);
  if (curs_visibility_ != int(show)) {
    curs_set(show ? 1 : 0);
    curs_visibility_ = show;
  }
  wnoutrefresh(stdscr);
  doupdate();
  std::string frame;
  if (collect) {
    frame = TakeFrame(frame_fd_);
    // Should the library's descriptor stay on the memory file, its next frame is still taken
    // from there and sent; the file stays open while the library may write to it.
    Redirect(STDOUT_FILENO, library_fd);
  }

  if (show) {
    // A cursor of at least half the character cell is a block, anything less an underline;
    // both blink, as the adapter's did.
    int height = m.memory().Get16(bda::kSegment, bda::kCharHeight);
    if (height <= 0 || height > 32) height = 16;
    int start = cursor.start & 0x1F, end = cursor.end & 0x1F;
    bool block = start > end || (end - start + 1) * 2 >= height;
    int style = block ? 1 : 3;
    if (style != drawn_cursor_style_) {
      frame += "\x1b[" + std::to_string(style) + " q";
      drawn_cursor_style_ = style;
    }
  }
  WriteRaw(frame);
  force_ = false;
}

void TerminalFrontEnd::DrawCell(int row, int col, uint8_t ch, uint8_t attr, bool monochrome) {
  CellLook look = LookOf(ch, attr, monochrome, terminal_blinks_);
  ColourPairs::Choice colour = pairs_.For(look.foreground, look.background);
  if (colour.fresh) init_pair(colour.pair, short(colour.foreground), short(colour.background));
  const short pair = colour.pair;
  unsigned attrs = A_NORMAL;
  if (colour.bold) attrs |= A_BOLD;
  if (colour.reverse) attrs |= A_REVERSE;
  if (look.blink) attrs |= A_BLINK;
  if (look.underline) attrs |= A_UNDERLINE;
  wchar_t text[2] = {wchar_t(look.glyph), L'\0'};
  cchar_t cell;
  setcchar(&cell, text, attr_t(attrs), pair, nullptr);
  mvadd_wch(row, col, &cell);
}

}  // namespace pc
