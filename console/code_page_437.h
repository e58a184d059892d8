// Code page 437, the 8-bit character set of the answer lines, and its glyphs
// in Unicode: the terminal shows the bytes 127 to 255 (and the control bytes,
// should one ever be written) as these glyphs in UTF-8, and the key decoder
// turns the UTF-8 of a typed glyph back into its byte.
#pragma once

namespace quelmaris {

// A glyph in UTF-8: 1 to 3 bytes (every glyph of the code page lies in the
// Basic Multilingual Plane).
struct Utf8Glyph {
  unsigned char length;
  char bytes[3];
};

// The glyph of a byte: 32 to 126 are ASCII, 0 shows as a blank, 1 to 31 and
// 127 as the code page's symbols, 128 to 255 as its letters, signs and box
// drawing.
const Utf8Glyph& glyphOfByte(unsigned char byte);

// The byte from 127 to 255 whose glyph is codePoint, or -1 when none is.
// ASCII and the symbols of the control bytes are not looked up here.
int upperByteOfCodePoint(char32_t codePoint);

}  // namespace quelmaris
