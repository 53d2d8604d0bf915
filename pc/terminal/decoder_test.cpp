/*
 * Checks the decoder from outside by turning its events into one string with Describe and
 * comparing that with the expected text. The table tests send whole byte strings through Decode,
 * while the later tests call Feed and Tick themselves to control where reads are cut and when the
 * clock moves. Time is a plain number passed in, so no test sleeps, and the time-outs are exact to
 * the microsecond.
 */
#include "pc/terminal/decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pc {
namespace {

// Take empties the decoder's list, so a second call on the same decoder shows only what was
// decoded since the first. No events give an empty string, which is how the tests state that input
// was dropped.
std::string Events(Decoder& d) {
  std::string out;
  for (const InputEvent& e : d.Take()) out += (out.empty() ? "" : " | ") + Describe(e);
  return out;
}

// Everything arrives in one read, and then the terminal is quiet long enough for a lone ESC
// to count as the Esc key.
std::string Decode(std::string_view bytes) {
  // A new decoder for each call keeps held modifiers, pressed mouse buttons and half-read
  // sequences from leaking into the next case.
  Decoder d;
  d.Feed(bytes, 0);
  // The bytes came at 0, so this is exactly the deadline, and the comparison in Tick includes it.
  d.Tick(Decoder::kEscTimeoutMicros);
  return Events(d);
}

// The input is a std::string because it may hold a NUL byte, as the "ctrl at" case does; a
// std::string made from a bare literal would end there.
struct Case {
  const char* name;
  std::string bytes;
  const char* events;
};

// Some cases need the state left by their own earlier bytes. In the old mouse form each byte
// carries 32 more than its value: space, !, ! is code 0 at 1,1, a left press. Then # is 35 - 32 =
// 3, a release that names no button, and "release 0" appears only because the press before it
// marked button 0 as held.
TEST(Decoder, BytesToEvents) {
  // Literals such as "\x1b" "f" are cut in two because a hex escape takes in all hex digits after
  // it; joined, the f would become part of the number.
  const std::vector<Case> cases = {
      // Plain keys: the character and the scan code of its key.
      {"letter", "a", "key 1E61"},
      {"capital", "A", "key 1E41"},
      {"digit and blank", "1 ", "key 0231 | key 3920"},
      {"enter", "\r", "key 1C0D"},
      {"ctrl enter", "\n", "key 1C0A"},
      {"backspace as DEL", "\x7f", "key 0E08"},
      {"backspace as BS", "\b", "key 0E08"},
      {"tab", "\t", "key 0F09"},
      {"ctrl letter", "\x04", "key 2004"},
      {"ctrl at", std::string(1, '\0'), "key 0300"},
      {"lone esc", "\x1b", "key 011B"},
      {"utf-8 in code page 437", "\xc3\xa9", "key 0082"},
      {"utf-8 box line", "\xe2\x95\x90", "key 00CD"},
      {"utf-8 without a PC character", "\xe2\x82\xac", "key 0000"},
      {"emoji", "\xf0\x9f\x98\x80" "a", "key 0000 | key 1E61"},
      {"alt with a character beyond the code page", "\x1b\xe2\x82\xac", "key 0000"},
      // Alt in the ESC-prefixed form.
      {"alt letter", "\x1b" "f", "alt-key 2166"},
      {"alt capital", "\x1b" "F", "alt-key 2146"},
      {"alt digit", "\x1b" "1", "alt-key 0231"},
      {"alt enter", "\x1b\r", "alt-key 1C0D"},
      {"alt [ by time-out", "\x1b[", "alt-key 1A5B"},
      {"alt O by time-out", "\x1bO", "alt-key 184F"},
      {"alt with a non-ASCII character is the plain character", "\x1b\xc3\xa9", "key 0082"},
      {"two escs", "\x1b\x1b", "key 011B | key 011B"},
      {"esc then alt key", "\x1b\x1bx", "key 011B | alt-key 2D78"},
      {"alt cursor key, rxvt form", "\x1b\x1b[A", "alt-key 4800"},
      // Cursor, editing and function keys.
      {"up", "\x1b[A", "key 4800"},
      {"down left right", "\x1b[B\x1b[D\x1b[C", "key 5000 | key 4B00 | key 4D00"},
      {"ss3 cursor", "\x1bOA", "key 4800"},
      {"home end", "\x1b[H\x1b[F", "key 4700 | key 4F00"},
      {"home end by number", "\x1b[1~\x1b[4~\x1b[7~\x1b[8~", "key 4700 | key 4F00 | key 4700 | key 4F00"},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", "key 5200 | key 5300 | key 4900 | key 5100"},
      {"f1 to f4, ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", "key 3B00 | key 3C00 | key 3D00 | key 3E00"},
      {"f1 to f4, csi", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~", "key 3B00 | key 3C00 | key 3D00 | key 3E00"},
      {"f1 to f5, linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
       "key 3B00 | key 3C00 | key 3D00 | key 3E00 | key 3F00"},
      {"linux console form with an unknown letter", "\x1b[[Za", "key 1E61"},
      {"alt [ then [ by time-out", "\x1b[[", "alt-key 1A5B | key 1A5B"},
      {"f5 f9 f11 f12", "\x1b[15~\x1b[20~\x1b[23~\x1b[24~", "key 3F00 | key 4300 | key 8500 | key 8600"},
      {"f10 taps alt", "\x1b[21~", "alt-tap"},
      {"shift f10 is a key", "\x1b[21;2~", "key 5D00"},
      {"ctrl f1", "\x1b[1;5P", "key 5E00"},
      {"alt f1", "\x1b[1;3P", "alt-key 3B00"},
      {"shift tab", "\x1b[Z", "key 0F00"},
      {"ctrl left right", "\x1b[1;5D\x1b[1;5C", "key 7300 | key 7400"},
      {"ctrl home end pgup pgdn", "\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~", "key 7700 | key 7500 | key 8400 | key 7600"},
      {"alt up, xterm form", "\x1b[1;3A", "alt-key 4800"},
      {"keypad enter, application mode", "\x1bOM", "key 1C0D"},
      {"keypad digit, application mode", "\x1bOq", "key 4F31"},
      // Mouse reports: SGR with button-event tracking, and the old form.
      {"left press", "\x1b[<0;10;5M", "move 10,5 | press 0"},
      {"left release", "\x1b[<0;10;5m", "move 10,5 | release 0"},
      {"right and middle", "\x1b[<2;1;1M\x1b[<1;2;2M", "move 1,1 | press 1 | move 2,2 | press 2"},
      {"drag", "\x1b[<32;11;5M", "move 11,5"},
      {"wheel moves only", "\x1b[<64;3;4M", "move 3,4"},
      {"old form press and release", "\x1b[M !!\x1b[M#\"\"", "move 1,1 | press 0 | move 2,2 | release 0"},
      {"mouse with modifiers", "\x1b[<16;4;4M", "move 4,4 | press 0"},
      // Terminal answers.
      {"kitty flags answer", "\x1b[?31u", "kitty 31"},
      {"device attributes", "\x1b[?62;22c", "attributes"},
      // Broken and unknown sequences go without a trace; what follows them is kept.
      {"unknown final", "\x1b[99X", ""},
      {"unknown tilde number", "\x1b[99~a", "key 1E61"},
      {"cursor position report", "\x1b[12;40R", ""},
      {"focus report", "\x1b[I\x1b[O", ""},
      {"intermediate byte", "\x1b[1 q", ""},
      {"broken by a control", "\x1b[1;\r", "key 1C0D"},
      {"broken by a new sequence", "\x1b[1;5\x1b[A", "key 4800"},
      {"mouse report short of a field", "\x1b[<0;10M", ""},
      {"mouse report at column 0", "\x1b[<0;0;5M", ""},
      {"bad utf-8 lead", "\xff" "a", "key 1E61"},
      {"utf-8 broken off", "\xc3" "a", "key 1E61"},
      {"overlong utf-8", "\xc0\xaf", ""},
      {"utf-8 surrogate", "\xed\xa0\x80", ""},
      {"overlong sequence", "\x1b[" + std::string(100, '1') + "A" + "b", "key 3062"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.name;
}

TEST(Decoder, KittyProtocol) {
  // The modifier field is 1 plus the bits shift 1, alt 2 and ctrl 4, and the number after a colon
  // is the event type, 3 being a release. In "alt held with a letter", 57443;3 sets Alt down, so
  // 102;3 gives a plain key 2166; without that first report the same bytes give alt-key 2166. In
  // 57400;129;49, 129 - 1 = 128 holds none of the three bits, and the text 49 is the character 1.
  const std::vector<Case> cases = {
      {"alt pressed and released alone", "\x1b[57443;3u\x1b[57443;1:3u", "alt down | alt up"},
      {"right alt", "\x1b[57449;3u\x1b[57449;1:3u", "alt down | alt up"},
      {"alt repeat is not a second press", "\x1b[57443;3u\x1b[57443;3:2u", "alt down"},
      {"alt held with a letter", "\x1b[57443;3u\x1b[102;3u\x1b[102;3:3u\x1b[57443;1:3u",
       "alt down | key 2166 | alt up"},
      {"alt with a letter, alt not seen alone", "\x1b[102;3u", "alt-key 2166"},
      {"shift and ctrl", "\x1b[57441;2u\x1b[57442;6u\x1b[57442;2:3u\x1b[57441;1:3u",
       "lshift down | ctrl down | ctrl up | lshift up"},
      {"letter with its text", "\x1b[97;1;97u", "key 1E61"},
      {"shifted letter, text", "\x1b[97:65;2;65u", "key 1E41"},
      {"shifted letter, alternate key", "\x1b[49:33;2u", "key 0221"},
      {"shifted letter, no more", "\x1b[97;2u", "key 1E41"},
      {"key release ignored", "\x1b[97;1:3u", ""},
      {"ctrl letter", "\x1b[99;5u", "key 2E03"},
      {"enter tab backspace esc", "\x1b[13u\x1b[9u\x1b[127u\x1b[27u", "key 1C0D | key 0F09 | key 0E08 | key 011B"},
      {"cursor key with release", "\x1b[1;1:1A\x1b[1;1:3A", "key 4800"},
      {"keypad digit with text", "\x1b[57400;129;49u", "key 4F31"},
      {"keypad digit, no num lock", "\x1b[57400u", "key 4F00"},
      {"caps lock key", "\x1b[57358u", ""},
      {"text beyond code page 437", "\x1b[8364;1;8364u", "key 0000"},
      {"alt with text beyond code page 437", "\x1b[8364;3u", "key 0000"},
      // A report that names no Alt lets go of one whose release went astray.
      {"lost release", "\x1b[57443;3u\x1b[97;1;97u", "alt down | alt up | key 1E61"},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.bytes), c.events) << c.name;
}

// A sequence split across reads is joined again as long as the parts come quickly, and a lone
// ESC is the Esc key only once the time-out has passed.
TEST(Decoder, SplitSequencesAndTimeOuts) {
  const int64_t t = Decoder::kEscTimeoutMicros;
  {
    Decoder d;
    d.Feed("\x1b", 0);
    d.Feed("[", 1000);
    d.Feed("1;5", 2000);
    d.Feed("D", 3000);
    // Each gap is 1000 microseconds, counted from the previous read and not from the ESC. Modifier
    // 5 is 1 + 4, Ctrl, which turns Left's 4B into 73.
    EXPECT_EQ(Events(d), "key 7300");
  }
  {
    Decoder d;
    d.Feed("\x1b[<0;1", 0);
    d.Feed("0;5M", 10);
    // The cut falls inside the number 10, so the digits must carry over between reads.
    EXPECT_EQ(Events(d), "move 10,5 | press 0");
  }
  {
    Decoder d;
    d.Feed("\xe2\x95", 0);
    d.Feed("\x90", 10);
    // E2 leaves 2, 95 makes it 0x95, and 90 completes 0x2550, the double horizontal line.
    EXPECT_EQ(Events(d), "key 00CD");
  }
  {
    // Esc, then a letter well after it: two keys, not Alt+letter.
    Decoder d;
    d.Feed("\x1b", 0);
    EXPECT_EQ(d.deadline(), t);
    d.Tick(t - 1);
    EXPECT_EQ(Events(d), "");
    // Feed calls Tick before it reads its bytes, so the waiting ESC expires first. Read the other
    // way round, the two would join as alt-key 2166.
    d.Feed("f", t);
    EXPECT_EQ(Events(d), "key 011B | key 2166");
    EXPECT_EQ(d.deadline(), -1);
  }
  {
    // A sequence left unfinished is dropped when the time is up; the next key counts.
    Decoder d;
    d.Feed("\x1b[1;5", 0);
    d.Tick(t);
    // Were the sequence still open, this letter would be taken as its final byte and lost.
    d.Feed("a", t + 1);
    EXPECT_EQ(Events(d), "key 1E61");
  }
  {
    Decoder d;
    d.Feed("\xc3", 0);
    d.Tick(t);
    EXPECT_EQ(Events(d), "");
  }
}

// Every way to split a stream of keys and reports gives the same events.
TEST(Decoder, EverySplitGivesTheSameEvents) {
  const std::string stream = "a\x1b[A\x1b[<0;10;5M\x1b[<0;10;5m\xc3\xa9\x1b[97;1;97u\x1b" "f";
  // The uncut stream is the yardstick, so this test proves that cuts make no difference, not that
  // the events are right.
  const std::string expected = Decode(stream);
  // Starting at 1 and stopping before the size keeps both pieces non-empty.
  for (size_t cut = 1; cut < stream.size(); ++cut) {
    Decoder d;
    d.Feed(std::string_view(stream).substr(0, cut), 0);
    // One microsecond is far below the time-out, so even a cut between the last ESC and its f
    // still gives the Alt key.
    d.Feed(std::string_view(stream).substr(cut), 1);
    d.Tick(1 + Decoder::kEscTimeoutMicros);
    EXPECT_EQ(Events(d), expected) << "cut at " << cut;
  }
}

}  // namespace
}  // namespace pc
