// The VT encoder against a real terminal emulator: random grid operations
// (writes of any bytes, placements, scrolls, cursor visibility, resizes,
// redraws) are encoded, the bytes drawn by libvterm, and the screen libvterm
// shows must be the encoder's shadow grid, cell by cell, with the cursor
// where the program's cursor is.
//
// Input: byte 0 and 1 the screen's columns (1-40) and rows (1-16); then
// operations, each an opcode byte and its arguments, read while bytes last.
#include <vterm.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "console/code_page_437.h"
#include "devices/vt/vt_encoder.h"

namespace {

using namespace quelmaris;

[[noreturn]] void fail(const char* what, int column, int row) {
  std::fprintf(stderr, "fuzz_vt_encoder: %s at cell %d,%d\n", what, column, row);
  std::abort();
}

void toEmulator(void* vterm, const char* bytes, int length) {
  vterm_input_write(static_cast<VTerm*>(vterm), bytes, static_cast<std::size_t>(length));
}

// The code point libvterm keeps for a glyph written as this byte's UTF-8.
std::uint32_t codePoint(unsigned char byte) {
  const Utf8Glyph& glyph = glyphOfByte(byte);
  const auto* b = reinterpret_cast<const unsigned char*>(glyph.bytes);
  if (glyph.length == 1) return b[0];
  if (glyph.length == 2) return ((b[0] & 0x1Fu) << 6) | (b[1] & 0x3Fu);
  return ((b[0] & 0x0Fu) << 12) | ((b[1] & 0x3Fu) << 6) | (b[2] & 0x3Fu);
}

std::unique_ptr<VtEncoder> encoder(new VtEncoder);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  int columns = 1 + data[0] % 40;
  int rows = 1 + data[1] % 16;
  VTerm* vterm = vterm_new(rows, columns);
  vterm_set_utf8(vterm, 1);
  VTermScreen* screen = vterm_obtain_screen(vterm);
  vterm_screen_reset(screen, 1);
  VtEncoder& e = *encoder;
  startEncoder(e, VtMode::escapes, {columns, rows}, {toEmulator, vterm});
  encodeTakeOver(e);
  encodeRedraw(e);

  std::size_t at = 2;
  auto next = [&]() -> unsigned { return at < size ? data[at++] : 0u; };
  while (at < size) {
    const unsigned opcode = next() % 7;
    const int column = static_cast<int>(next() % static_cast<unsigned>(e.grid.columns));
    const int row = static_cast<int>(next() % static_cast<unsigned>(e.grid.rows));
    switch (opcode) {
      case 0:
      case 1: {
        const std::size_t count = 1 + next() % static_cast<unsigned>(e.grid.columns - column);
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += static_cast<char>(next());
        encodeWriteCells(e, column, row, text);
        break;
      }
      case 2: encodeSetCursor(e, {column, row}); break;
      case 3: encodeScrollUp(e); break;
      case 4: encodeCursorVisible(e, (next() & 1) != 0); break;
      case 5: {
        columns = 1 + static_cast<int>(next() % 40);
        rows = 1 + static_cast<int>(next() % 16);
        flushEncoder(e);
        vterm_set_size(vterm, rows, columns);  // its own reflow is drawn over
        encodeResize(e, {columns, rows});
        break;
      }
      default: flushEncoder(e); break;
    }
  }
  encodeSetCursor(e, e.cursor);
  flushEncoder(e);

  for (int r = 0; r < e.grid.rows; ++r) {
    for (int c = 0; c < e.grid.columns; ++c) {
      VTermScreenCell cell;
      vterm_screen_get_cell(screen, {r, c}, &cell);
      const std::uint32_t shown = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      const unsigned char byte = shadowRow(e, r)[c];
      // Byte 0 is drawn as a blank glyph (U+0020), like the blank itself.
      if (shown != codePoint(byte)) fail("the screen differs from the shadow", c, r);
      if (cell.width != 1) fail("a glyph took more than one cell", c, r);
    }
  }
  VTermPos cursor;
  vterm_state_get_cursorpos(vterm_obtain_state(vterm), &cursor);
  if (cursor.row != e.cursor.row || cursor.col != e.cursor.column) fail("the cursor differs", e.cursor.column, e.cursor.row);
  vterm_free(vterm);
  return 0;
}
