// The Windows console device's rules that need no console: which keys a
// console key event gives, which character and colour a byte's cell gets,
// and what the interrupt-request handler does with each request. They are
// plain functions over plain records, so they are tested on every platform;
// devices/windows/windows_console.cpp feeds them what the console functions report.
//
// The numeric values below are the Win32 ones (windows_console.cpp checks
// them against <windows.h>).
#pragma once

#include <string_view>

namespace quelmaris {

// KEY_EVENT_RECORD's dwControlKeyState bits.
inline constexpr unsigned rightAltPressed = 0x0001;
inline constexpr unsigned leftAltPressed = 0x0002;
inline constexpr unsigned rightCtrlPressed = 0x0004;
inline constexpr unsigned leftCtrlPressed = 0x0008;
inline constexpr unsigned shiftPressed = 0x0010;
inline constexpr unsigned capsLockOn = 0x0080;

// The colour of every cell written and every row scrolled in: foreground 7
// (light grey), background 0 (black).
inline constexpr unsigned short lightGreyOnBlack = 0x0007;

// One key event as ReadConsoleInputW reports it.
struct ConsoleKeyEvent {
  bool keyDown = false;
  int repeatCount = 1;        // wRepeatCount
  int virtualKeyCode = 0;     // wVirtualKeyCode
  char16_t character = 0;     // uChar.UnicodeChar; 0 for a key without one
  unsigned controlKeyState = 0;
  // The character the key gives with Caps Lock off and Shift as held, for
  // the keys capsLockCorrected names; 0 when it was not looked up.
  char16_t characterWithoutCapsLock = 0;
};

// The glyph of each byte of the console's 8-bit code page: what a cell
// holding that byte shows, and how a typed character becomes a byte again.
struct CodePageGlyphs {
  char16_t glyph[256];
};

// Code page 437, the program's own character set: the glyphs that the
// console shows for it and the ones console/code_page_437 names.
CodePageGlyphs codePage437Glyphs();

// The glyphs of a single-byte code page whose bytes 128 to 255 map to the
// given characters (as MultiByteToWideChar gives them; 0 where a byte has no
// character): the control bytes 0 to 31 and 127 show as code page 437's
// symbols, as the console shows them, 32 to 126 as ASCII, a byte without a
// character as code page 437's glyph.
CodePageGlyphs singleByteCodePageGlyphs(const char16_t (&upperHalf)[128]);

// The byte a typed character stands for: 1 to 31 as themselves (Enter,
// Backspace and the ignored control characters), 32 to 126 as ASCII, 127
// (Ctrl+Backspace) as 127, anything else through the glyphs; -1 when no
// byte of the code page has it.
int byteOfCharacter(const CodePageGlyphs& glyphs, char16_t character);

// True for the 21 keys of the digit row and punctuation (1 to 0, minus,
// equals, both brackets, semicolon, apostrophe, grave accent, backslash,
// comma, full stop, slash) pressed with Caps Lock on: Caps Lock must not
// change them, so the device looks up characterWithoutCapsLock for them.
bool capsLockCorrected(const ConsoleKeyEvent& event);

// The keys one console key event gives: `count` times the key code `key`
// (a byte, Enter 13, Backspace 8), or none at all (count 0). Key releases,
// keys without a character, a letter key with either Alt held and characters
// outside the code page give none; a key-down event with repeat count n
// gives n keys (a count of 0 is taken as 1: the key was pressed).
struct KeyPresses {
  int key = 0;
  int count = 0;
};
KeyPresses keyPresses(const ConsoleKeyEvent& event, const CodePageGlyphs& glyphs);

// One cell as WriteConsoleOutputW takes it (the layout of CHAR_INFO).
struct ConsoleCell {
  char16_t character;
  unsigned short attribute;
};
// The cells showing the bytes, light grey on black; `cells` has room for
// bytes.size() of them.
void cellsOfBytes(const CodePageGlyphs& glyphs, std::string_view bytes, ConsoleCell* cells);

// Console interrupt requests (the dwCtrlType of a handler routine).
inline constexpr unsigned long ctrlCEvent = 0;
inline constexpr unsigned long ctrlBreakEvent = 1;
inline constexpr unsigned long ctrlCloseEvent = 2;
inline constexpr unsigned long ctrlLogoffEvent = 5;
inline constexpr unsigned long ctrlShutdownEvent = 6;

enum class ControlRequestAction {
  ignore,         // declared handled: nothing happens
  restoreAndEnd,  // the console is going away: give it back and end now
  passOn,         // not ours: the next handler decides
};
// Ctrl+C and Ctrl+Break are ignored; the close, logoff and shutdown
// requests end the program (the system ends it anyway once the handler
// returns, so the handler gives the console back first).
ControlRequestAction controlRequestAction(unsigned long request);

}  // namespace quelmaris
