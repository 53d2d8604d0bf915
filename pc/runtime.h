// What the original language runtime gave the programs: the console, key and line input,
// pauses, the clock, sound, and stopping. Files, the printer and program starts have their own
// headers (files.h, lprint.h, program.h); memory, ports and interrupts are access.h.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// ---- Console ----
// Current colours for printing: foreground 0..31 (16 and above blink), background 0..15.
// A value of -1 keeps the colour.
void Color(int foreground, int background = -1);
int CurrentAttribute();
// Cursor to (row, column), 1-based; -1 keeps a coordinate. cursor: 1 shows it, 0 hides it,
// -1 keeps it.
void Locate(int row = -1, int column = -1, int cursor = -1);
int CsrLin();  // the cursor's row, 1-based
int Pos();     // the cursor's column, 1-based
// Prints text at the cursor without a line end. Columns past the last wrap to the next row;
// a line end below the last row scrolls the screen up. A text that ends exactly at the last
// column leaves the wrap pending: nothing scrolls until more is printed.
void Print(std::string_view text);
// Prints text and a line end.
void PrintLine(std::string_view text = "");
// The number as the runtime prints it: a leading blank or minus sign and a trailing blank.
std::string NumberText(long value);
std::string NumberText(double value);
// STR$: a leading blank or minus sign, no trailing blank.
std::string Str(long value);
// Clears the screen in the current colours; the cursor goes home.
void Cls();
// 80 columns by rows (25, 43 or 50); "Illegal function call" when the adapter lacks it.
void TextMode(int rows);
int ScreenRows();
// The bell character on the console.
void ConsoleBell();

// ---- Keyboard ----
// INKEY$: "" when no key waits, one character, or 00h + the scan code of an extended key.
std::string Inkey();
// INPUT$(1): waits for one key without echo; an extended key gives 00h first and its scan code
// at the next call.
std::string OneKey();
// Waits for a key, leaving it in the buffer.
void WaitKey();
// Typed value: reads one value at the cursor with echo (see the input rules); "Redo from start"
// on the next row and again while it is not one value.
std::string InputValue();
// Typed value read as a 16-bit number.
int InputNumber();
// Typed line: the whole line as typed. newline: move to the next row after Enter.
std::string LineInput(bool newline = true);
// Parses a typed value; false when it must be redone. Exposed for tests.
bool ParseTypedValue(const std::string& line, std::string& value);
bool ParseTypedNumber(const std::string& line, int& value);
// VAL: the number a text begins with (blanks inside it skipped), 0 when it begins with none.
double Val(const std::string& text);

// ---- Time ----
// Seconds since midnight, at the clock-tick resolution.
double Timer();
std::string DateText();  // "MM-DD-YYYY"
std::string TimeText();  // "HH:MM:SS"
// A message pause: waits this many seconds; a key ends it early and stays in the buffer.
void Pause(double seconds);

// ---- Sound ----
// A tone of frequency Hz for a length in clock ticks.
void Sound(double frequency, double ticks);
void Beep();

// ---- Program ----
// The command tail, upper-cased.
std::string CommandTail();
// END: stops the program normally.
[[noreturn]] void End(int status = 0);

}  // namespace pc
