#include "devices/windows/windows_console_rules.h"

#include <algorithm>

#include "console/code_page_437.h"

namespace quelmaris {

namespace {

// The one UTF-16 unit of a code page 437 glyph (all of them lie in the Basic
// Multilingual Plane: at most three bytes of UTF-8).
char16_t utf16OfGlyph(const Utf8Glyph& glyph) {
  const auto byte = [&](int index) { return static_cast<unsigned char>(glyph.bytes[index]); };
  switch (glyph.length) {
    case 1:
      return byte(0);
    case 2:
      return static_cast<char16_t>(((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F));
    default:
      return static_cast<char16_t>(((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F));
  }
}

bool letterKey(int virtualKeyCode) { return virtualKeyCode >= 'A' && virtualKeyCode <= 'Z'; }

// The virtual-key codes of the digit row and the punctuation keys whose
// characters Caps Lock must leave alone: '0' to '9', then VK_OEM_1 (;),
// VK_OEM_PLUS (=), VK_OEM_COMMA, VK_OEM_MINUS, VK_OEM_PERIOD, VK_OEM_2 (/),
// VK_OEM_3 (`), VK_OEM_4 ([), VK_OEM_5 (\), VK_OEM_6 (]), VK_OEM_7 (').
bool digitRowOrPunctuationKey(int virtualKeyCode) {
  if (virtualKeyCode >= '0' && virtualKeyCode <= '9') return true;
  return (virtualKeyCode >= 0xBA && virtualKeyCode <= 0xC0) ||
         (virtualKeyCode >= 0xDB && virtualKeyCode <= 0xDE);
}

}  // namespace

CodePageGlyphs codePage437Glyphs() {
  CodePageGlyphs glyphs{};
  for (int byte = 0; byte < 256; ++byte) {
    glyphs.glyph[byte] = utf16OfGlyph(glyphOfByte(static_cast<unsigned char>(byte)));
  }
  return glyphs;
}

CodePageGlyphs singleByteCodePageGlyphs(const char16_t (&upperHalf)[128]) {
  CodePageGlyphs glyphs = codePage437Glyphs();
  for (int byte = 128; byte < 256; ++byte) {
    if (upperHalf[byte - 128] != 0) glyphs.glyph[byte] = upperHalf[byte - 128];
  }
  return glyphs;
}

int byteOfCharacter(const CodePageGlyphs& glyphs, char16_t character) {
  if (character == 0) return -1;
  if (character <= 127) return character;
  const char16_t* const upper = glyphs.glyph + 127;
  const char16_t* const end = glyphs.glyph + 256;
  const char16_t* const found = std::find(upper, end, character);
  return found == end ? -1 : static_cast<int>(found - glyphs.glyph);
}

bool capsLockCorrected(const ConsoleKeyEvent& event) {
  return (event.controlKeyState & capsLockOn) != 0 && digitRowOrPunctuationKey(event.virtualKeyCode);
}

KeyPresses keyPresses(const ConsoleKeyEvent& event, const CodePageGlyphs& glyphs) {
  if (!event.keyDown || event.character == 0) return {};
  // Alt with a letter is a menu or program shortcut, never a character,
  // even when the console reports one (AltGr is Alt too).
  if (letterKey(event.virtualKeyCode) && (event.controlKeyState & (leftAltPressed | rightAltPressed)) != 0) {
    return {};
  }
  char16_t character = event.character;
  if (capsLockCorrected(event) && event.characterWithoutCapsLock != 0) {
    character = event.characterWithoutCapsLock;
  }
  const int key = byteOfCharacter(glyphs, character);
  if (key < 0) return {};
  return {key, std::max(event.repeatCount, 1)};
}

void cellsOfBytes(const CodePageGlyphs& glyphs, std::string_view bytes, ConsoleCell* cells) {
  for (const char byte : bytes) {
    *cells++ = {glyphs.glyph[static_cast<unsigned char>(byte)], lightGreyOnBlack};
  }
}

ControlRequestAction controlRequestAction(unsigned long request) {
  switch (request) {
    case ctrlCEvent:
    case ctrlBreakEvent:
      return ControlRequestAction::ignore;
    case ctrlCloseEvent:
    case ctrlLogoffEvent:
    case ctrlShutdownEvent:
      return ControlRequestAction::restoreAndEnd;
    default:
      return ControlRequestAction::passOn;
  }
}

}  // namespace quelmaris
