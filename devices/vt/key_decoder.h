// Terminal input turned into key codes, one byte at a time.
//
// The decoder is a plain state machine: the terminal device feeds it every
// byte it reads and gets back at most one event per byte. Nothing here
// reads or waits, so byte streams can be replayed in tests.
//
//   CR or LF            Enter (13); an LF directly after a CR is dropped, so
//                       a pasted CRLF line gives one Enter
//   BS or DEL           Backspace (8)
//   other bytes 0-31    passed on as their code (the line reader ignores them)
//   ESC [ ... final     CSI (arrows, Home, End, Insert, Delete, Page Up and
//                       Down, F5-F12, modified keys): swallowed whole; the
//                       final byte is 0x40-0x7E
//   ESC [ [ x           Linux console F1-F5: swallowed
//   ESC O ... final     SS3 (F1-F4, Home, End, arrows in application mode):
//                       swallowed, except the keypad in application mode:
//                       ESC O M is Enter, ESC O j-y and ESC O X are the
//                       keypad's characters * + , - . / 0-9 and =
//   ESC x               Alt with a key (x is 0x20-0x7F, or one UTF-8
//                       character): swallowed
//   ESC, then quiet     a lone Esc: ignored
//   ESC [ row ; col R   the cursor-position report: its own event
//   32-126              themselves
//   UTF-8               a character of code page 437's upper half (and U+2302
//                       for 127) becomes its byte; any other character and
//                       any invalid byte is ignored
//
// A sequence broken by a byte that cannot continue it (a control byte inside
// a CSI, an ASCII byte inside a UTF-8 character) is dropped and that byte is
// decoded afresh, so no key typed after a broken sequence is lost.
#pragma once

namespace quelmaris {

// How long the input must stay quiet after an Esc (or after ESC [ or ESC O
// with nothing more) before the Esc counts as pressed alone. Terminals send
// a key's sequence in one burst; a person rarely types Esc and another key
// within this time.
inline constexpr int escapeQuietMilliseconds = 100;

struct KeyEvent {
  enum class Kind : unsigned char { none, key, cursorReport };
  Kind kind = Kind::none;
  int key = 0;     // for key: a byte of code page 437, Enter 13, Backspace 8
  int row = 0;     // for cursorReport: 1-based, as the terminal sent them
  int column = 0;
};

struct KeyDecoder {
  enum class State : unsigned char {
    ground,
    escape,          // after ESC
    csiStart,        // after ESC [
    csi,             // inside ESC [ ..., at least one byte after the [
    linuxFunction,   // after ESC [ [
    ss3Start,        // after ESC O
    ss3,             // inside ESC O ..., with parameter bytes
    utf8,            // inside a multi-byte UTF-8 character
  };
  State state = State::ground;
  bool afterCarriageReturn = false;
  // UTF-8: bytes still expected, the code point so far, the range the next
  // byte must lie in (it is narrower than 0x80-0xBF after some lead bytes),
  // and whether the character follows an ESC (Alt with a key) and is dropped.
  int utf8Remaining = 0;
  char32_t codePoint = 0;
  unsigned char nextLow = 0x80;
  unsigned char nextHigh = 0xBF;
  bool swallowCharacter = false;
  // CSI parameters, enough to recognise ESC [ row ; col R.
  int parameters[2] = {0, 0};
  int parameterCount = 0;
  bool reportShape = true;  // only digits and at most one ';' so far
};

// Decodes one byte.
KeyEvent feedByte(KeyDecoder& decoder, unsigned char byte);
// The common case of feedByte, for the device's key path: printable ASCII
// met in the ground state is its own key. Returns true, having done what
// feedByte would, for such a byte; false, changing nothing, for any other.
inline bool decodeOwnKey(KeyDecoder& decoder, unsigned char byte) {
  if (decoder.state != KeyDecoder::State::ground || byte < 0x20 || byte > 0x7E) return false;
  decoder.afterCarriageReturn = false;
  return true;
}
// True while the decoder holds an Esc that only a quiet time can end; the
// device then waits for input at most escapeQuietMilliseconds.
bool needsQuietTime(const KeyDecoder& decoder);
// The input stayed quiet for escapeQuietMilliseconds: ends a lone Esc (and
// ESC [ or ESC O with nothing after them, which are Alt with [ or O).
void noteQuietTime(KeyDecoder& decoder);

}  // namespace quelmaris
