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
// Typed bytes that arrive while the program computes stay queued in the page
// until the next wait, so type-ahead keeps its order. The emulator answers
// the cursor-position request (ESC [ 6 n) on its input, as a terminal does;
// the answer goes through the key decoder with the typed keys.
#include "console/browser_terminal.h"

#include <emscripten.h>

#include <algorithm>
#include <cstring>

#include "console/code_page_437.h"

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

// TEMPORARY until the shared output encoder is in: a minimal writer that
// places the cursor before every write. Autowrap off and light grey on
// black, as the terminal device sets them.
constexpr char modesSequence[] = "\x1b[?7l\x1b[37;40m";
constexpr char giveBackSequence[] = "\x1b[0m\x1b[?7h\x1b[?25h";
constexpr char cursorRequest[] = "\x1b[6n";

GridSize emulatorGrid() {
  const int columns = emulatorColumns();
  const int rows = emulatorRows();
  if (columns > 0 && rows > 0) return {columns, rows};
  return {80, 24};
}

}  // namespace

void BrowserTerminal::open() {
  decoder_ = KeyDecoder{};
  inputStart_ = inputEnd_ = 0;
  keysStart_ = keysCount_ = 0;
  outputLength_ = 0;
  cursorVisible_ = true;
  append(modesSequence, sizeof modesSequence - 1);
  grid_ = emulatorGrid();
  if (!askCursorPosition()) cursor_ = {0, 0};
}

void BrowserTerminal::close() {
  append(giveBackSequence, sizeof giveBackSequence - 1);
  flushOutput();
  announceEnd();
}

// ---------------------------------------------------------------------------
// Keys

BrowserTerminal::Wait BrowserTerminal::waitForInput(int timeoutMilliseconds) {
  if (inputStart_ < inputEnd_) return Wait::input;
  flushOutput();
  const int got = waitForEmulatorInput(input_, static_cast<int>(sizeof input_), timeoutMilliseconds);
  if (got > 0) {
    inputStart_ = 0;
    inputEnd_ = got;
    return Wait::input;
  }
  if (got < 0) {
    resizeSeen_ = true;
    return Wait::resized;
  }
  return Wait::quiet;
}

void BrowserTerminal::pushKey(int key) {
  constexpr int capacity = sizeof keys_;
  if (keysCount_ == capacity) return;
  keys_[(keysStart_ + keysCount_) % capacity] = static_cast<unsigned char>(key);
  ++keysCount_;
}

int BrowserTerminal::popKey() {
  constexpr int capacity = sizeof keys_;
  const int key = keys_[keysStart_];
  keysStart_ = (keysStart_ + 1) % capacity;
  --keysCount_;
  return key;
}

bool BrowserTerminal::askCursorPosition() {
  append(cursorRequest, sizeof cursorRequest - 1);
  const double deadline = emscripten_get_now() + cursorReportMilliseconds;
  for (;;) {
    // Keys typed before the answer are kept, in order, for nextKey.
    while (inputStart_ < inputEnd_) {
      const KeyEvent event = feedByte(decoder_, input_[inputStart_++]);
      if (event.kind == KeyEvent::Kind::key) pushKey(event.key);
      if (event.kind == KeyEvent::Kind::cursorReport) {
        grid_ = emulatorGrid();
        cursor_ = clamped({event.column - 1, event.row - 1});
        return true;
      }
    }
    const int remaining = static_cast<int>(deadline - emscripten_get_now());
    if (remaining <= 0) return false;
    const bool quietEndsEscape = needsQuietTime(decoder_) && remaining > escapeQuietMilliseconds;
    const int timeout = quietEndsEscape ? escapeQuietMilliseconds : remaining;
    if (waitForInput(timeout) == Wait::quiet && quietEndsEscape) noteQuietTime(decoder_);
  }
}

// The emulator may have moved its cursor on a resize (clamped into a smaller
// grid, or carried along with rewrapped rows): it is asked again.
void BrowserTerminal::noteResize() {
  if (!resizeSeen_) return;
  resizeSeen_ = false;
  grid_ = emulatorGrid();
  askCursorPosition();
  cursor_ = clamped(cursor_);
}

int BrowserTerminal::nextKey() {
  for (;;) {
    noteResize();
    if (keysCount_ > 0) return popKey();
    if (inputStart_ < inputEnd_) {
      const KeyEvent event = feedByte(decoder_, input_[inputStart_++]);
      if (event.kind == KeyEvent::Kind::key) return event.key;
      continue;  // a cursor report that came too late
    }
    const bool escapePending = needsQuietTime(decoder_);
    if (waitForInput(escapePending ? escapeQuietMilliseconds : -1) == Wait::quiet) noteQuietTime(decoder_);
  }
}

// ---------------------------------------------------------------------------
// Grid and output

CellPosition BrowserTerminal::clamped(CellPosition position) const {
  return {std::clamp(position.column, 0, grid_.columns - 1), std::clamp(position.row, 0, grid_.rows - 1)};
}

GridSize BrowserTerminal::gridSize() {
  const GridSize now = emulatorGrid();
  // A resize the key wait has not seen yet.
  if (now.columns != grid_.columns || now.rows != grid_.rows) resizeSeen_ = true;
  noteResize();
  return grid_;
}

CellPosition BrowserTerminal::cursorPosition() {
  noteResize();
  cursor_ = clamped(cursor_);
  return cursor_;
}

void BrowserTerminal::writeCells(int column, int row, std::string_view bytes) {
  appendPosition(column, row);
  for (char byte : bytes) {
    const Utf8Glyph& glyph = glyphOfByte(static_cast<unsigned char>(byte));
    append(glyph.bytes, glyph.length);
  }
}

void BrowserTerminal::setCursor(CellPosition position) {
  cursor_ = position;
  appendPosition(position.column, position.row);
}

void BrowserTerminal::scrollUp() {
  // A line feed on the bottom row scrolls from any column.
  appendPosition(0, grid_.rows - 1);
  append("\n", 1);
}

void BrowserTerminal::setCursorVisible(bool visible) {
  if (visible == cursorVisible_) return;
  cursorVisible_ = visible;
  const char* sequence = visible ? "\x1b[?25h" : "\x1b[?25l";
  append(sequence, static_cast<int>(std::strlen(sequence)));
}

void BrowserTerminal::append(const char* bytes, int length) {
  if (outputLength_ + length > outputCapacity) flushOutput();
  std::memcpy(output_ + outputLength_, bytes, static_cast<std::size_t>(length));
  outputLength_ += length;
}

void BrowserTerminal::appendPosition(int column, int row) {
  char sequence[32];
  int length = 0;
  auto number = [&](int value) {
    char digits[12];
    int count = 0;
    unsigned magnitude = static_cast<unsigned>(std::max(value, 0));
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) sequence[length++] = digits[--count];
  };
  sequence[length++] = '\x1b';
  sequence[length++] = '[';
  number(row + 1);
  sequence[length++] = ';';
  number(column + 1);
  sequence[length++] = 'H';
  append(sequence, length);
}

void BrowserTerminal::flushOutput() {
  if (outputLength_ == 0) return;
  writeToEmulator(output_, outputLength_);
  outputLength_ = 0;
}

}  // namespace quelmaris
