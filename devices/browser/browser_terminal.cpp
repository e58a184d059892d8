// The browser terminal device.
//
// What the page supplies, as Module.quelmarisHost (web/quelmaris-page.js):
//
//   write(bytes)                     draw these bytes (a Uint8Array)
//   columns(), rows()                the emulator's grid size now
//   ended()                          the program has closed the device
//   waitForInput(buffer, timeout)    a promise: the number of typed bytes
//                                    copied into buffer (a Uint8Array over
//                                    the program's memory), 0 when timeout
//                                    milliseconds passed quietly (a negative
//                                    timeout never passes), -1 when the
//                                    grid was resized meanwhile
//
// Output is handed to the page when the program is about to wait for a key.
// Typed bytes that arrive while the program computes stay queued in the page
// until the next wait, so type-ahead keeps its order. The emulator answers
// the cursor-position request (ESC [ 6 n) on its input, as a terminal does;
// the answer goes through the key decoder with the typed keys.
#include "devices/browser/browser_terminal.h"

#include <emscripten.h>

// clang-format off
EM_JS(void, writeToEmulator, (const char* bytes, int length), {
  Module.quelmarisHost.write(HEAPU8.slice(bytes, bytes + length));
});
EM_JS(void, announceEnd, (), { Module.quelmarisHost.ended(); });
EM_JS(int, emulatorColumns, (), { return Module.quelmarisHost.columns(); });
EM_JS(int, emulatorRows, (), { return Module.quelmarisHost.rows(); });
EM_ASYNC_JS(int, waitForEmulatorInput, (unsigned char* buffer, int capacity, int timeoutMilliseconds), {
  return await Module.quelmarisHost.waitForInput(HEAPU8.subarray(buffer, buffer + capacity),
                                                 timeoutMilliseconds);
});
// clang-format on

namespace quelmaris {
namespace {

GridSize emulatorGrid() {
  const int columns = emulatorColumns();
  const int rows = emulatorRows();
  if (columns > 0 && rows > 0) return {columns, rows};
  return {80, 24};
}

}  // namespace

void BrowserTerminal::sendBytes(void*, const char* bytes, int length) { writeToEmulator(bytes, length); }

DeviceOpening BrowserTerminal::open() {
  resetTypedInput(input_);
  resizePending_ = false;
  startEncoder(encoder_, VtMode::escapes, emulatorGrid(), {sendBytes, this});
  encodeTakeOver(encoder_);
  // Without an answer the output starts in the first column of the bottom
  // row, where the encoder puts the cursor at start.
  askCursorPosition();
  return {true};
}

void BrowserTerminal::close() {
  encodeGiveBack(encoder_);
  flushEncoder(encoder_);
  announceEnd();
}

// ---------------------------------------------------------------------------
// Keys

BrowserTerminal::Wait BrowserTerminal::waitForInput(int timeoutMilliseconds) {
  if (hasUndecodedBytes(input_)) return Wait::input;
  // About to wait: everything gathered goes to the emulator in one write.
  flushEncoder(encoder_);
  const int got = waitForEmulatorInput(input_.bytes, static_cast<int>(sizeof input_.bytes), timeoutMilliseconds);
  if (got > 0) {
    input_.start = 0;
    input_.end = got;
    return Wait::input;
  }
  if (got < 0) {
    resizePending_ = true;
    return Wait::resized;
  }
  return Wait::quiet;
}

bool BrowserTerminal::askCursorPosition() {
  encodeCursorRequest(encoder_);
  const double deadline = emscripten_get_now() + cursorReportMilliseconds;
  for (;;) {
    const ReportSearch search = lookForCursorReport(input_, encoder_);
    if (search != ReportSearch::readMore) return search == ReportSearch::found;
    const int remaining = static_cast<int>(deadline - emscripten_get_now());
    if (remaining <= 0) return false;
    const bool quietEndsEscape = needsQuietTime(input_.decoder) && remaining > escapeQuietMilliseconds;
    const int timeout = quietEndsEscape ? escapeQuietMilliseconds : remaining;
    if (waitForInput(timeout) == Wait::quiet && quietEndsEscape) noteQuietTime(input_.decoder);
  }
}

int BrowserTerminal::nextKey() {
  for (;;) {
    if (resizePending_) {
      resizePending_ = false;
      const GridSize before = encoder_.grid;
      encodeResize(encoder_, emulatorGrid());
      if (encoder_.grid.columns != before.columns || encoder_.grid.rows != before.rows) return resizedKey;
      continue;
    }
    const int key = takeKey(input_);
    if (key != noKey) return key;
    // Blocks without a time limit, except for the short quiet time that
    // tells a lone Esc from the start of a key's sequence.
    const bool escapePending = needsQuietTime(input_.decoder);
    if (waitForInput(escapePending ? escapeQuietMilliseconds : -1) == Wait::quiet) noteQuietTime(input_.decoder);
  }
}

// ---------------------------------------------------------------------------
// Grid and output: the encoder's. The grid changes only between keys, as
// nextKey reports it; the dialogue then lays the answer out again.

GridSize BrowserTerminal::gridSize() { return encoder_.grid; }

CellPosition BrowserTerminal::cursorPosition() { return encoder_.cursor; }

void BrowserTerminal::writeCells(int column, int row, std::string_view bytes) {
  encodeWriteCells(encoder_, column, row, bytes);
}

void BrowserTerminal::setCursor(CellPosition position) { encodeSetCursor(encoder_, position); }

void BrowserTerminal::scrollUp() { encodeScrollUp(encoder_); }

void BrowserTerminal::setCursorVisible(bool visible) { encodeCursorVisible(encoder_, visible); }

}  // namespace quelmaris
