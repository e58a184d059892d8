#include "devices/vt/key_decoder.h"

#include "console/code_page_437.h"
#include "console/device.h"

namespace quelmaris {
namespace {

constexpr unsigned char escapeByte = 0x1B;
constexpr unsigned char carriageReturn = 0x0D;
constexpr unsigned char lineFeed = 0x0A;
constexpr unsigned char backspaceByte = 0x08;
constexpr unsigned char deleteByte = 0x7F;
// A parameter larger than any screen is kept at this value.
constexpr int parameterLimit = 100000;

KeyEvent keyEvent(int key) { return {KeyEvent::Kind::key, key, 0, 0}; }

// Starts a UTF-8 character at its lead byte; false for a byte that cannot
// lead one (a continuation byte, an overlong lead C0 or C1, F5 to FF).
bool startUtf8(KeyDecoder& decoder, unsigned char lead, bool swallow) {
  decoder.nextLow = 0x80;
  decoder.nextHigh = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    decoder.utf8Remaining = 1;
    decoder.codePoint = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    decoder.utf8Remaining = 2;
    decoder.codePoint = lead & 0x0F;
    if (lead == 0xE0) decoder.nextLow = 0xA0;   // no overlong forms
    if (lead == 0xED) decoder.nextHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    decoder.utf8Remaining = 3;
    decoder.codePoint = lead & 0x07;
    if (lead == 0xF0) decoder.nextLow = 0x90;   // no overlong forms
    if (lead == 0xF4) decoder.nextHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    return false;
  }
  decoder.swallowCharacter = swallow;
  decoder.state = KeyDecoder::State::utf8;
  return true;
}

KeyEvent decodeGround(KeyDecoder& decoder, unsigned char byte) {
  const bool afterCarriageReturn = decoder.afterCarriageReturn;
  decoder.afterCarriageReturn = false;
  if (byte == carriageReturn) {
    decoder.afterCarriageReturn = true;
    return keyEvent(enterKey);
  }
  if (byte == lineFeed) return afterCarriageReturn ? KeyEvent{} : keyEvent(enterKey);
  if (byte == backspaceByte || byte == deleteByte) return keyEvent(backspaceKey);
  if (byte == escapeByte) {
    decoder.state = KeyDecoder::State::escape;
    return {};
  }
  if (byte < 0x80) return keyEvent(byte);
  startUtf8(decoder, byte, false);  // a byte that cannot lead a character is ignored
  return {};
}

void startCsi(KeyDecoder& decoder) {
  decoder.state = KeyDecoder::State::csiStart;
  decoder.parameters[0] = 0;
  decoder.parameters[1] = 0;
  decoder.parameterCount = 0;
  decoder.reportShape = true;
}

// A byte inside ESC [ ...; false when the byte cannot belong to the sequence.
bool decodeCsi(KeyDecoder& decoder, unsigned char byte, KeyEvent& event) {
  if (byte >= '0' && byte <= '9') {
    if (decoder.parameterCount == 0) decoder.parameterCount = 1;
    int& parameter = decoder.parameters[decoder.parameterCount - 1];
    parameter = parameter * 10 + (byte - '0');
    if (parameter > parameterLimit) parameter = parameterLimit;
    return true;
  }
  if (byte == ';') {
    if (decoder.parameterCount == 0) decoder.parameterCount = 1;  // an empty first parameter
    if (decoder.parameterCount == 1) {
      decoder.parameterCount = 2;
    } else {
      decoder.reportShape = false;
    }
    return true;
  }
  if (byte >= 0x20 && byte <= 0x3F) {  // other parameter bytes and the intermediates
    decoder.reportShape = false;
    return true;
  }
  if (byte >= 0x40 && byte <= 0x7E) {  // the final byte
    decoder.state = KeyDecoder::State::ground;
    if (byte == 'R' && decoder.reportShape && decoder.parameterCount == 2 && decoder.parameters[0] >= 1 &&
        decoder.parameters[1] >= 1) {
      event = {KeyEvent::Kind::cursorReport, 0, decoder.parameters[0], decoder.parameters[1]};
    }
    return true;
  }
  return false;
}

// The keypad in application mode sends ESC O and a letter; these are the
// keys that carry a character (Enter, the digits and the signs).
KeyEvent applicationKeypadKey(unsigned char final) {
  if (final == 'M') return keyEvent(enterKey);
  if (final == 'X') return keyEvent('=');
  if (final >= 'j' && final <= 'y') return keyEvent("*+,-./0123456789"[final - 'j']);
  return {};
}

}  // namespace

KeyEvent feedByte(KeyDecoder& decoder, unsigned char byte) {
  using State = KeyDecoder::State;
  // A byte that breaks a sequence goes round once more, from the ground
  // state, where every byte is taken; so this loop runs at most twice.
  for (;;) {
    switch (decoder.state) {
      case State::ground:
        return decodeGround(decoder, byte);

      case State::escape:
        if (byte == escapeByte) return {};  // the Esc before it was alone
        if (byte == '[') {
          startCsi(decoder);
          return {};
        }
        if (byte == 'O') {
          decoder.state = State::ss3Start;
          return {};
        }
        if (byte >= 0x20 && byte <= 0x7F) {  // Alt with a key
          decoder.state = State::ground;
          return {};
        }
        if (startUtf8(decoder, byte, true)) return {};  // Alt with a non-ASCII key
        decoder.state = State::ground;
        continue;

      case State::csiStart:
        if (byte == '[') {
          decoder.state = State::linuxFunction;
          return {};
        }
        decoder.state = State::csi;
        [[fallthrough]];
      case State::csi: {
        KeyEvent event;
        if (decodeCsi(decoder, byte, event)) return event;
        decoder.state = State::ground;
        continue;
      }

      case State::linuxFunction:
        decoder.state = State::ground;
        if (byte >= 0x20 && byte <= 0x7E) return {};
        continue;

      case State::ss3Start:
      case State::ss3:
        if (byte >= 0x30 && byte <= 0x3F) {  // modifier parameters
          decoder.state = State::ss3;
          return {};
        }
        if (byte >= 0x40 && byte <= 0x7E) {
          const bool plain = decoder.state == State::ss3Start;
          decoder.state = State::ground;
          return plain ? applicationKeypadKey(byte) : KeyEvent{};
        }
        decoder.state = State::ground;
        continue;

      case State::utf8:
        if (byte < decoder.nextLow || byte > decoder.nextHigh) {
          decoder.state = State::ground;  // the character is dropped
          continue;
        }
        decoder.codePoint = (decoder.codePoint << 6) | (byte & 0x3F);
        decoder.nextLow = 0x80;
        decoder.nextHigh = 0xBF;
        if (--decoder.utf8Remaining > 0) return {};
        decoder.state = State::ground;
        if (decoder.swallowCharacter) return {};
        {
          const int key = upperByteOfCodePoint(decoder.codePoint);
          return key < 0 ? KeyEvent{} : keyEvent(key);
        }
    }
  }
}

bool needsQuietTime(const KeyDecoder& decoder) {
  using State = KeyDecoder::State;
  return decoder.state == State::escape || decoder.state == State::csiStart || decoder.state == State::ss3Start;
}

void noteQuietTime(KeyDecoder& decoder) {
  if (needsQuietTime(decoder)) decoder.state = KeyDecoder::State::ground;
}

}  // namespace quelmaris
