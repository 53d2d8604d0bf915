// The terminal front end's decisions that need no terminal: which terminals it refuses, and what
// input does while the window is too small for the program.
#include "pc/terminal/terminal.h"

#include <gtest/gtest.h>

#include <string>

#include "pc/terminal/decoder.h"

namespace pc {
namespace {

TEST(TerminalRefusal, ATerminalThatCannotPlaceTheCursorOrClearIsRefused) {
  struct Case {
    const char* what;
    std::optional<TerminalTraits> traits;
    std::string refusal;
  };
  const std::string cannot = "The terminal type \"t\" cannot place the cursor or clear the screen; this program needs both.";
  const Case cases[] = {
      {"unknown", std::nullopt, "The terminal type \"t\" is not known."},
      {"neither", TerminalTraits{}, cannot},
      {"no cursor", TerminalTraits{false, true, false, 8, 64}, cannot},
      {"no clear", TerminalTraits{true, false, false, 8, 64}, cannot},
      {"both, no colours", TerminalTraits{true, true, false, 0, 0}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TerminalRefusal("t", c.traits), c.refusal) << c.what;
}

// The descriptions every terminfo installation carries, as the front end reads them.
TEST(TerminalRefusal, DescriptionsFromTheTerminalDatabase) {
  struct Case {
    const char* term;
    bool known, refused, alternate_screen;
    int colors;
  };
  const Case cases[] = {
      {"dumb", true, true, false, 0},
      {"vt100", true, false, false, 0},
      {"linux", true, false, false, 8},
      {"xterm", true, false, true, 8},
      {"screen", true, false, true, 8},
      {"no-such-terminal-type", false, true, false, 0},
  };
  for (const Case& c : cases) {
    std::optional<TerminalTraits> traits = ReadTerminalTraits(c.term);
    EXPECT_EQ(traits.has_value(), c.known) << c.term;
    EXPECT_EQ(!TerminalRefusal(c.term, traits).empty(), c.refused) << c.term;
    if (!traits) continue;
    EXPECT_EQ(traits->alternate_screen, c.alternate_screen) << c.term;
    EXPECT_EQ(traits->colors, c.colors) << c.term;
  }
}

// What the terminal sends, through the decoder, and what each event does while the window is
// too small: before the program's first screen, and once the program has shown it and what is
// typed is meant for it.
TEST(TooSmallTerminal, OnlyCtrlCLeavesOnceTheProgramHasShownItsScreen) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string at_start, later;  // one word an event
  };
  const Case cases[] = {
      {"Ctrl+C", "\x03", "leave", "leave"},
      {"Ctrl+C, kitty protocol", "\x1b[99;5u", "leave", "leave"},
      {"Esc", "\x1b", "leave", "hold"},
      {"q", "q", "leave", "hold"},
      {"Q", "Q", "leave", "hold"},
      {"a letter", "a", "drop", "hold"},
      {"Enter", "\r", "drop", "hold"},
      {"Alt+x", "\x1bx", "drop", "hold"},
      {"F10", "\x1b[21~", "drop", "hold"},
      {"a click: the move passes, the press not, its release does", "\x1b[<0;10;5M\x1b[<0;10;5m",
       "pass drop pass pass", "pass drop pass pass"},
      {"Alt held and let go, kitty protocol", "\x1b[57443;3:1u\x1b[57443;1:3u", "drop pass", "hold hold"},
  };
  for (const Case& c : cases) {
    for (bool shown : {false, true}) {
      Decoder d;
      d.Feed(c.bytes, 0);
      d.Tick(Decoder::kEscTimeoutMicros);
      std::string answers;
      for (const InputEvent& e : d.Take()) {
        static const char* const kWords[] = {"pass", "drop", "leave", "hold"};
        answers += std::string(answers.empty() ? "" : " ") + kWords[int(WhileTooSmall(e, shown))];
      }
      EXPECT_EQ(answers, shown ? c.later : c.at_start) << c.what << (shown ? ", later" : ", at start");
    }
  }
}

}  // namespace
}  // namespace pc
