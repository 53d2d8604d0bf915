// A built program driven as a user drives it: started in a pseudo-terminal of its own, keys
// written to it, its output read into a screen of cells as a terminal would show it, and its
// questions to the terminal answered as one that speaks no kitty protocol answers them.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bench/bench.h"
#include "pc/terminal/cp437.h"

namespace bench {

// The text a terminal shows for an xterm-256color output stream, enough of it for what ncurses
// sends: printing (UTF-8), the cursor's moves, erasing, inserting and deleting, the scrolling
// region and repeats. Colours and modes change nothing here.
class Screen {
 public:
  // The cells lie row after row in one vector, one code point each; the scrolling region starts as
  // the whole screen, with bottom_ its last row, included.
  Screen(int rows, int columns)
      : rows_(rows), columns_(columns), cells_(size_t(rows * columns), U' '), bottom_(rows - 1) {}

  // The parser's state outlives the call, so an escape sequence or a UTF-8 character cut in two by
  // a read goes on with the next one.
  void Feed(std::string_view bytes) {
    for (char c : bytes) Byte(uint8_t(c));
  }

  // A row's text in UTF-8, trailing blanks kept.
  std::string Row(int row) const {
    std::string out;
    for (int c = 0; c < columns_; ++c) pc::AppendUtf8(out, At(row, c));
    return out;
  }
  std::string Text() const {
    std::string out;
    for (int r = 0; r < rows_; ++r) out += Row(r) + "\n";
    return out;
  }
  // Rows are joined by line ends, so a text that runs over a row's edge is not found.
  bool Holds(std::string_view text) const { return Text().find(text) != std::string::npos; }

 private:
  // String swallows what ESC ], P, _ and ^ open, up to BEL or ESC \; StringEscape is an ESC met
  // inside it, and Charset eats the one byte that names the set.
  enum class State { Ground, Escape, Csi, String, StringEscape, Charset };

  char32_t& At(int r, int c) { return cells_[size_t(r * columns_ + c)]; }
  char32_t At(int r, int c) const { return cells_[size_t(r * columns_ + c)]; }

  void Byte(uint8_t b) {
    switch (state_) {
      case State::Ground: return Ground(b);
      case State::Escape: return Escape(b);
      case State::Csi:
        // A byte from 0x40 to 0x7E ends the sequence; those before it gather in csi_ for Params.
        if (b >= 0x40 && b <= 0x7E) {
          Csi(char(b));
          state_ = State::Ground;
        } else {
          csi_ += char(b);
        }
        return;
      case State::String:
        if (b == 0x07) state_ = State::Ground;
        else if (b == 0x1B) state_ = State::StringEscape;
        return;
      case State::StringEscape: state_ = b == '\\' ? State::Ground : State::String; return;
      case State::Charset: state_ = State::Ground; return;
    }
  }

  void Ground(uint8_t b) {
    // Each continuation byte adds six bits: E2 94 82 goes 0x2, 0x94, 0x2502, and the cell is put
    // when none is left to come.
    if (utf8_left_ > 0 && (b & 0xC0) == 0x80) {
      utf8_ = (utf8_ << 6) | (b & 0x3F);
      if (--utf8_left_ == 0) Put(utf8_);
      return;
    }
    // Any other byte drops a character left incomplete and is read afresh.
    utf8_left_ = 0;
    if (b >= 0xF0) return;
    if (b >= 0xE0) {
      utf8_ = b & 0x0F;
      utf8_left_ = 2;
      return;
    }
    if (b >= 0xC0) {
      utf8_ = b & 0x1F;
      utf8_left_ = 1;
      return;
    }
    switch (b) {
      case 0x1B: state_ = State::Escape; return;
      case '\r': col_ = 0; wrap_ = false; return;
      case '\n': LineFeed(); return;
      case 0x08: if (col_ > 0) --col_; wrap_ = false; return;
      // Stops are eight columns apart: from column 10 to 16, and from 75 to 79, the last of 80.
      case '\t': col_ = std::min(columns_ - 1, (col_ / 8 + 1) * 8); return;
      default:
        if (b >= 0x20 && b < 0x7F) Put(b);
        return;
    }
  }

  void Escape(uint8_t b) {
    state_ = State::Ground;
    switch (b) {
      case '[': csi_.clear(); state_ = State::Csi; return;
      case ']': case 'P': case '_': case '^': state_ = State::String; return;
      case '(': case ')': case '*': case '+': state_ = State::Charset; return;
      case '7': saved_ = {row_, col_}; return;
      case '8': row_ = saved_.first; col_ = saved_.second; wrap_ = false; return;
      case 'M': ReverseLineFeed(); return;
      case 'D': LineFeed(); return;
      case 'E': col_ = 0; LineFeed(); return;
      default: return;
    }
  }

  // An omitted number is -1: "12;5" gives {12, 5}, ";5" gives {-1, 5} and an empty string {-1}.
  // The result thus has at least one element, which lets K and J read p[0] unchecked.
  std::vector<int> Params() const {
    std::vector<int> p;
    int n = -1;
    for (char c : csi_) {
      if (c >= '0' && c <= '9') n = (n < 0 ? 0 : n * 10) + (c - '0');
      else if (c == ';') p.push_back(n), n = -1;
    }
    p.push_back(n);
    return p;
  }

  void Csi(char final) {
    if (!csi_.empty() && (csi_[0] == '?' || csi_[0] == '>' || csi_[0] == '<' || csi_[0] == '=' ||
                          csi_[0] == '!'))
      return;  // modes and questions: no text
    const std::vector<int> p = Params();
    // Omitted and zero both mean the default here; K and J look at p[0] themselves because 0 is a
    // mode of its own there.
    auto arg = [&](size_t i, int dflt) { return i < p.size() && p[i] > 0 ? p[i] : dflt; };
    const int n = arg(0, 1);
    wrap_ = false;
    switch (final) {
      // Positions count from 1 in the sequence and from 0 here: "5;10H" goes to row 4, column 9.
      // Those off the screen are clamped to its edge.
      case 'H': case 'f': row_ = Clamp(arg(0, 1) - 1, rows_); col_ = Clamp(arg(1, 1) - 1, columns_); return;
      case 'A': row_ = std::max(0, row_ - n); return;
      case 'B': row_ = std::min(rows_ - 1, row_ + n); return;
      case 'C': col_ = std::min(columns_ - 1, col_ + n); return;
      case 'D': col_ = std::max(0, col_ - n); return;
      case 'G': case '`': col_ = Clamp(n - 1, columns_); return;
      case 'd': row_ = Clamp(n - 1, rows_); return;
      case 'K': {
        const int mode = p[0] < 0 ? 0 : p[0];
        // `to` is exclusive, so mode 1 needs the + 1 to blank the cursor's own cell too.
        const int from = mode == 0 ? col_ : 0, to = mode == 1 ? col_ + 1 : columns_;
        for (int c = from; c < to; ++c) At(row_, c) = U' ';
        return;
      }
      case 'J': {
        const int mode = p[0] < 0 ? 0 : p[0];
        if (mode == 0) {
          for (int c = col_; c < columns_; ++c) At(row_, c) = U' ';
          for (int r = row_ + 1; r < rows_; ++r) BlankRow(r);
        } else if (mode == 1) {
          for (int r = 0; r < row_; ++r) BlankRow(r);
          for (int c = 0; c <= col_; ++c) At(row_, c) = U' ';
        } else {
          for (int r = 0; r < rows_; ++r) BlankRow(r);
        }
        return;
      }
      case 'X':
        for (int c = col_; c < std::min(columns_, col_ + n); ++c) At(row_, c) = U' ';
        return;
      case 'b':
        // Going through Put moves the cursor and wraps as if the character had been sent n more
        // times.
        for (int i = 0; i < n; ++i) Put(last_);
        return;
      case '@':
        // Runs from the right so that a cell is read before it is overwritten: with n = 3 at
        // column 10, cell 13 takes cell 10, and 10 to 12 turn blank. Deleting, below, runs from
        // the left for the same reason.
        for (int c = columns_ - 1; c >= col_; --c) At(row_, c) = c - n >= col_ ? At(row_, c - n) : U' ';
        return;
      case 'P':
        for (int c = col_; c < columns_; ++c) At(row_, c) = c + n < columns_ ? At(row_, c + n) : U' ';
        return;
      case 'L':
        // Inserting lines is scrolling down the part of the region from the cursor's row on;
        // outside the region nothing happens. Deleting lines scrolls the same part up.
        if (row_ >= top_ && row_ <= bottom_) for (int i = 0; i < n; ++i) ScrollDown(row_);
        return;
      case 'M':
        if (row_ >= top_ && row_ <= bottom_) for (int i = 0; i < n; ++i) ScrollUp(row_);
        return;
      case 'S': for (int i = 0; i < n; ++i) ScrollUp(top_); return;
      case 'T': for (int i = 0; i < n; ++i) ScrollDown(top_); return;
      case 'r':
        // Both ends are included; without numbers the region is the whole screen again. The cursor
        // goes home either way.
        top_ = Clamp(arg(0, 1) - 1, rows_);
        bottom_ = Clamp(arg(1, rows_) - 1, rows_);
        row_ = col_ = 0;
        return;
      default: return;
    }
  }

  static int Clamp(int v, int size) { return std::max(0, std::min(size - 1, v)); }
  void BlankRow(int r) {
    for (int c = 0; c < columns_; ++c) At(r, c) = U' ';
  }
  // Row `from` is lost, those below it up to bottom_ move up one and bottom_ turns blank; rows
  // outside stay. Copying from the top down reads each row before it is replaced, and ScrollDown
  // goes the other way for that.
  void ScrollUp(int from) {
    for (int r = from; r < bottom_; ++r)
      for (int c = 0; c < columns_; ++c) At(r, c) = At(r + 1, c);
    BlankRow(bottom_);
  }
  void ScrollDown(int from) {
    for (int r = bottom_; r > from; --r)
      for (int c = 0; c < columns_; ++c) At(r, c) = At(r - 1, c);
    BlankRow(from);
  }
  // The column is kept. Only on the region's last row does the text scroll; below the region the
  // cursor stops at the screen's last row.
  void LineFeed() {
    wrap_ = false;
    if (row_ == bottom_) ScrollUp(top_);
    else if (row_ < rows_ - 1) ++row_;
  }
  void ReverseLineFeed() {
    if (row_ == top_) ScrollDown(top_);
    else if (row_ > 0) --row_;
  }
  // A character in the last column leaves the cursor there with wrap_ set, and the next one moves
  // to the following row first. So the 80th character of a row does not scroll the screen, even on
  // the bottom row; an 81st does.
  void Put(char32_t cp) {
    if (wrap_) {
      col_ = 0;
      LineFeed();
    }
    At(row_, col_) = cp;
    last_ = cp;
    if (col_ == columns_ - 1) wrap_ = true;
    else ++col_;
  }

  int rows_, columns_;
  std::vector<char32_t> cells_;
  int row_ = 0, col_ = 0, top_ = 0, bottom_;
  bool wrap_ = false;
  std::pair<int, int> saved_{0, 0};
  State state_ = State::Ground;
  std::string csi_;
  char32_t utf8_ = 0, last_ = U' ';
  int utf8_left_ = 0;
};

// A program in a pseudo-terminal of 80 × 25 (xterm-256color, UTF-8), with the environment
// given added to the benchmark's own.
class PtyProgram {
 public:
  static constexpr int kRows = 25, kColumns = 80;

  PtyProgram(const std::string& program, const std::vector<std::string>& env) : screen_(kRows, kColumns) {
    winsize ws{};
    ws.ws_row = kRows;
    ws.ws_col = kColumns;
    // The window size is set as the terminal is made, so the program finds 80 × 25 from its start.
    pid_ = forkpty(&fd_, nullptr, nullptr, &ws);
    if (pid_ < 0) Fail("cannot open a pseudo-terminal");
    if (pid_ == 0) {
      setenv("TERM", "xterm-256color", 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      // These come after TERM and LC_ALL, so the caller's entries win. putenv keeps the pointer,
      // which holds good here as the strings live until execl.
      for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      // _exit, not exit: the child must not flush the benchmark's copied stdio buffers or run its
      // exit handlers.
      _exit(127);
    }
    // With the descriptor non-blocking, a read or write that cannot go on returns EAGAIN, which
    // Read and Type handle.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~PtyProgram() {
    // Wait sets pid_ to -1 once the program is reaped, so a number the system may have reused is
    // not killed. The waitpid here leaves no zombie.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  const Screen& screen() const { return screen_; }
  // The output's write()s as they arrived, counted since the last call.
  int TakeChunks() { return std::exchange(chunks_, 0); }

  void Type(std::string_view keys) {
    while (!keys.empty()) {
      const ssize_t n = write(fd_, keys.data(), keys.size());
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) Fail("the program's terminal is gone");
      // A write may take part of the keys; the rest goes in the next turn.
      keys.remove_prefix(size_t(n));
    }
  }

  // Reads the output until `done` holds, looking at the screen after every read, or fails when
  // `limit_ms` passes first.
  void WaitUntil(const std::function<bool(const Screen&)>& done, const std::string& what,
                 int limit_ms = 20000) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limit_ms);
    // The screen is tested before any read, so text still there from an earlier step ends the wait
    // at once. Wait for something the old screen does not show.
    while (!done(screen_)) {
      // The limit covers the whole wait: what is left shrinks with each turn, however much output
      // keeps coming.
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                            limit - std::chrono::steady_clock::now())
                            .count();
      if (left <= 0) Fail("no " + what + " on the screen:\n" + screen_.Text());
      Read(int(left));
    }
  }
  void WaitFor(const std::string& text) {
    WaitUntil([&](const Screen& s) { return s.Holds(text); }, "\"" + text + "\"");
  }

  // Whatever output is there or comes within `ms`, read.
  void Read(int ms) {
    // One poll and at most one read of 64 KiB; with `ms` 0 it takes what is there and does not
    // wait.
    pollfd p{fd_, POLLIN, 0};
    if (poll(&p, 1, ms) <= 0) return;
    char buf[65536];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
      Fail("the program ended:\n" + screen_.Text());
    }
    // Counts successful reads: writes that have run together by then count as one.
    ++chunks_;
    const std::string_view out(buf, size_t(n));
    Answer(out);
    screen_.Feed(out);
  }

  // Waits for the program to end of its own accord; its exit status.
  int Wait() {
    int status = 0;
    for (;;) {
      if (waitpid(pid_, &status, WNOHANG) == pid_) break;
      // Reading on while waiting keeps the program from blocking on a full terminal buffer, and
      // the 10 ms paces the loop.
      Read(10);
    }
    pid_ = -1;
    // A program ended by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  // The device attributes asked for are answered at once; the kitty flags never are.
  void Answer(std::string_view out) {
    pending_ += out;
    for (size_t at; (at = pending_.find("\x1b[c")) != std::string::npos;) {
      // Erased with all before it, so that a question is answered once.
      pending_.erase(0, at + 3);
      Type("\x1b[?62;22c");
    }
    // The question is three bytes long, so the last two are enough to find one split between
    // reads: "\x1b[" stays here until "c" comes.
    if (pending_.size() > 2) pending_.erase(0, pending_.size() - 2);
  }

  pid_t pid_ = -1;
  int fd_ = -1;
  Screen screen_;
  std::string pending_;
  int chunks_ = 0;
};

}  // namespace bench
