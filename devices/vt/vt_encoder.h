// The VT output encoder: grid operations in, bytes for a VT-speaking screen
// out. It keeps a shadow of the grid (one byte of code page 437 a cell), the
// program's cursor, and a model of where the screen's own cursor stands, and
// gathers the bytes in a buffer obtained with it. It makes no system call,
// installs no signal handler and allocates nothing: the platform's device
// owns one VtEncoder (about 140 KiB, obtained at start), feeds it the
// ConsoleDevice operations, and hands it a sink that takes the bytes.
//
// Use:
//
//   VtEncoder& encoder = ...;              // storage held for the whole run
//   startEncoder(encoder, VtMode::escapes, {columns, rows}, {sendBytes, context});
//   encodeTakeOver(encoder);                // autowrap off, the colours
//   encodeWriteCells(encoder, 0, 3, "Hello");
//   encodeSetCursor(encoder, {5, 3});
//   flushEncoder(encoder);                  // before waiting for a key
//   ...
//   encodeGiveBack(encoder);                // at every end
//   flushEncoder(encoder);
//
// The sink is called by flushEncoder, and by any operation that finds the
// buffer full; such a call may cut a glyph or an escape sequence in two, so
// the sink must pass the bytes on in order, as they come.
//
// Every escape sequence written (VtMode::escapes):
//
//   ESC [ ? 7 l          autowrap off, so writing the last column never
//                        wraps by itself                 undone by ESC [ ? 7 h
//   ESC [ 37 ; 40 m      light grey on black for everything written
//                                                        undone by ESC [ 0 m
//   ESC [ ? 25 l / h     hide / show the text cursor     undone by ESC [ ? 25 h
//   ESC [ row ; col H    cursor to a cell, 1-based       nothing to undo
//   CR LF on the bottom row
//                        scroll up by one row, the cursor in the first
//                        column; the top row goes to the screen's
//                        scroll-back                     nothing to undo
//   ESC [ 6 n            ask where the cursor stands (encodeCursorRequest);
//                        the answer ESC [ row ; col R arrives with the keys
//
// Glyphs: bytes 32-126 are written as themselves, every other byte as the
// UTF-8 of its code page 437 glyph, so no control byte reaches the screen
// from a cell.
//
// Nothing is written that would change nothing: ESC [ row ; col H is left
// out when the screen's cursor is known to stand on that cell, and a
// scroll's line feed needs no placement when the cursor is known to be on
// the bottom row. The cursor is known after a placement inside the grid,
// and after k glyphs written from column c when c + k < W and all of them
// are ASCII, and after a scroll (the first cell of the bottom row). It is
// unknown at start, after a cursor report, after a write that reaches the
// last column (screens differ on where the cursor is left), after a glyph
// beyond ASCII (a screen that draws
// East-Asian ambiguous characters wide gives it two cells), and after
// forgetScreenCursor (the device calls it when something else may have
// written to the screen).
//
// VtMode::plain is for a screen without cursor control (TERM=dumb): no
// escape sequence at all, and text in the order it is written. Moving
// forward within a row writes the shadow's own cells again, moving down is
// CR LF, moving back within a row is BS, and a move up shows nothing (nor
// does a write above the screen's cursor). Scrolling needs nothing: the next
// move down writes the line feed.
//
// The grid is the screen's size, held to shadowColumns x shadowRows; a
// taller screen is used in its bottom shadowRows rows, a wider one in its
// left shadowColumns columns.
#pragma once

#include <string_view>

#include "console/device.h"

namespace quelmaris {

inline constexpr int shadowColumns = 512;
inline constexpr int shadowRows = 256;
// What is gathered before the sink is called. An answer's echo or a few
// report lines fit many times over; a long run of typed-ahead answers goes
// out in pieces of this size, so the screen draws one while the next is
// made, instead of the program waiting on one large write.
inline constexpr int encoderOutputCapacity = 8192;

enum class VtMode : unsigned char {
  escapes,  // a VT100-compatible screen
  plain,    // no escape sequences at all
};

// Where the encoder's bytes go.
struct VtSink {
  void (*write)(void* context, const char* bytes, int length) = nullptr;
  void* context = nullptr;
};

struct VtEncoder {
  VtMode mode = VtMode::escapes;
  VtSink sink;
  GridSize grid{80, 24};       // the program's grid
  int rowOffset = 0;           // screen rows above the grid (a very tall screen)
  CellPosition cursor{0, 0};   // the program's cursor
  bool cursorVisible = true;
  // Where the screen's own cursor stands once everything gathered is
  // written, when that is certain (always, in plain mode: there it is where
  // the text written in order has left it).
  bool screenCursorKnown = false;
  CellPosition screenCursor{0, 0};
  int outputLength = 0;
  char output[encoderOutputCapacity];
  // The shadow grid, a code page 437 byte a cell, as a ring of rows so that
  // a scroll moves no cell: grid row r is cells[(topRow + r) % shadowRows].
  // Only the grid's own rows and columns are kept up to date. Read it
  // through shadowRow.
  int topRow = 0;
  unsigned char cells[shadowRows][shadowColumns];
};

// The cells of one row of the grid, 0 at the top.
inline unsigned char* shadowRow(VtEncoder& encoder, int row) {
  return encoder.cells[(encoder.topRow + row) % shadowRows];
}
inline const unsigned char* shadowRow(const VtEncoder& encoder, int row) {
  return encoder.cells[(encoder.topRow + row) % shadowRows];
}

// The grid a screen of this size gives: at least one cell, at most the
// shadow's capacity.
GridSize gridForScreen(GridSize screen);

// Starts afresh on a screen of the given size: a blank shadow, the cursor in
// the first column of the bottom row, the cursor visible, nothing gathered.
void startEncoder(VtEncoder& encoder, VtMode mode, GridSize screen, VtSink sink);

// Takes the screen over (autowrap off, the colours, the cursor hidden if it
// is) and forgets where its cursor is: at start and after a continue.
void encodeTakeOver(VtEncoder& encoder);
// Gives the screen back: colours, autowrap and cursor as a screen has them.
void encodeGiveBack(VtEncoder& encoder);
// The bytes encodeGiveBack gathers, for a signal handler that must write
// them directly (empty in plain mode).
std::string_view giveBackBytes(VtMode mode);
// Asks the screen where its cursor stands (nothing in plain mode).
void encodeCursorRequest(VtEncoder& encoder);
// The screen's answer, 1-based as the screen sent it: the program's cursor
// goes there, held inside the grid.
void adoptCursorReport(VtEncoder& encoder, int column, int row);

// The ConsoleDevice operations (see console/device.h).
void encodeWriteCells(VtEncoder& encoder, int column, int row, std::string_view bytes);
void encodeSetCursor(VtEncoder& encoder, CellPosition position);
void encodeScrollUp(VtEncoder& encoder);
void encodeCursorVisible(VtEncoder& encoder, bool visible);

// The screen changed its size: the shadow keeps its rows and grows with
// blanks or is cut at the right; rows are cut at the bottom first, below the
// cursor, then from the top, so the cursor's row stays in view. The program's
// cursor moves with its row and is held inside the grid. Then the whole
// screen is drawn again.
void encodeResize(VtEncoder& encoder, GridSize screen);
// Draws every cell of the grid again from the shadow and puts the cursor
// back (nothing in plain mode, which cannot place text).
void encodeRedraw(VtEncoder& encoder);
// Something other than the encoder may have moved the screen's cursor.
void forgetScreenCursor(VtEncoder& encoder);

// Hands everything gathered to the sink.
void flushEncoder(VtEncoder& encoder);

}  // namespace quelmaris
