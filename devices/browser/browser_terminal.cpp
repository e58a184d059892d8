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
// What the VT device asks of the page

bool BrowserTerminal::takeResize(GridSize& screen) {
  if (!resizePending_) return false;
  resizePending_ = false;
  screen = emulatorGrid();
  return true;
}

int BrowserTerminal::waitForBytes(unsigned char* bytes, int capacity, int timeoutMilliseconds) {
  const int got = waitForEmulatorInput(bytes, capacity, timeoutMilliseconds);
  if (got < 0) resizePending_ = true;
  return got;
}

double BrowserTerminal::nowMilliseconds() { return emscripten_get_now(); }

}  // namespace quelmaris
