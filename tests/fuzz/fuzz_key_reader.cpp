// The key decoder and the line reader together: random terminal input
// (escape sequences cut anywhere, invalid UTF-8, NUL bytes, floods of
// Backspace, lines far over 10000 characters) decoded into keys and read as
// answer lines on an in-memory console.
//
// Input: byte 0 chooses the start (when its low three bits are 1, the input
// goes on from a line of 9995 typed letters, so that the 10000-character
// limit is reached; one input in eight), byte 1 the grid's columns (1-24),
// byte 2 its rows (1-8), byte 3 the byte that stands for a quiet time (the
// input stays still long enough to end a lone Esc); the rest is what the
// terminal sends.
//
// The long line is typed through the real reader once for each grid size,
// and each input then starts from a copy of that state (screen, line,
// reading, owed scroll) and goes on with takeAnswerKey, so that an input
// costs what its own keys cost.
//
// Checked, besides the sanitizers: every line returned is the line a simple
// model of the editing gives (the complete lines typed ahead, in order), none
// holds more than 10000 characters, and before every key the screen shows
// the line where the cursor says it ends: the line's last characters stand
// just before the cursor, and the cells its erased characters held are blank.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "console/console.h"
#include "devices/vt/key_decoder.h"
#include "console/line_input.h"
#include "memory_console.h"

namespace quelmaris {
namespace {

[[noreturn]] void fail(const char* what) {
  std::fprintf(stderr, "fuzz_key_reader: %s\n", what);
  std::abort();
}

// A console device that hands the decoded keys to the reader one by one and,
// before each, compares the screen with the model of the line being typed.
class CheckedConsole final : public ConsoleDevice {
 public:
  // The screen starts as given, with the line typed so far.
  CheckedConsole(const MemoryConsole& screen, std::vector<int> keys, const std::string& typed)
      : screen_(screen), keys_(std::move(keys)), typing_(typed), longest_(static_cast<int>(typed.size())) {}

  void attach(Console& console) { console_ = &console; }

  GridSize gridSize() override { return screen_.gridSize(); }
  CellPosition cursorPosition() override { return screen_.cursorPosition(); }
  void writeCells(int column, int row, std::string_view bytes) override { screen_.writeCells(column, row, bytes); }
  void setCursor(CellPosition position) override { screen_.setCursor(position); }
  void scrollUp() override { screen_.scrollUp(); }
  void setCursorVisible(bool visible) override { screen_.setCursorVisible(visible); }

  int nextKey() override {
    checkScreen();
    if (next_ == keys_.size()) throw EndOfScript{};
    const int key = keys_[next_++];
    model(key);
    return key;
  }

  const std::vector<std::string>& expectedLines() const { return lines_; }

 private:
  // The index of the cell just after the line's last character, counting
  // cells row by row from the top-left corner.
  int endIndex() {
    const GridSize grid = screen_.gridSize();
    const CellPosition cursor = screen_.cursorPosition();
    if (console_->pendingScroll) return grid.columns * grid.rows;  // after the bottom row's last cell
    return cursor.row * grid.columns + cursor.column;
  }

  void checkScreen() {
    if (offTheTop_) return;
    const int end = endIndex();
    const int length = static_cast<int>(typing_.size());
    const int columns = screen_.gridSize().columns;
    const int cells = columns * screen_.gridSize().rows;
    auto cellAt = [&](int index) { return screen_.cell(index % columns, index / columns).character; };
    for (int back = 1; back <= std::min(length, end); ++back) {
      if (cellAt(end - back) != static_cast<unsigned char>(typing_[length - back])) fail("echo differs from the line");
    }
    for (int index = end; index < std::min(cells, end + longest_ - length); ++index) {
      if (cellAt(index) != ' ') fail("an erased character is still shown");
    }
  }

  // The editing rules, kept as plainly as possible.
  void model(int key) {
    if (key == enterKey) {
      lines_.push_back(typing_);
      typing_.clear();
      longest_ = 0;
      offTheTop_ = false;
      return;
    }
    if (key == backspaceKey) {
      if (typing_.empty()) return;
      // Backspace in the top-left corner with the line's start scrolled away:
      // the reader steps back within the top row, and the screen no longer
      // shows the line in order; the line itself stays right.
      if (endIndex() == 0 && !console_->pendingScroll) offTheTop_ = true;
      typing_.pop_back();
      return;
    }
    if (key < 32 || key > 255) return;
    if (typing_.size() == AnswerLine::capacity) return;
    typing_.push_back(static_cast<char>(key));
    longest_ = std::max(longest_, static_cast<int>(typing_.size()));
  }

  MemoryConsole screen_;
  Console* console_ = nullptr;
  std::vector<int> keys_;
  std::size_t next_ = 0;
  std::vector<std::string> lines_;
  std::string typing_;
  int longest_ = 0;
  bool offTheTop_ = false;
};

AnswerLine answerLine;

constexpr int letters = 9995;

// The state after the long line's letters, one for each grid size.
struct LongLineStart {
  bool made = false;
  MemoryConsole screen{1, 1};
  AnswerLine line;
  LineReading reading;
  bool pendingScroll = false;
};
LongLineStart longLineStarts[24][8];

const LongLineStart& longLineStart(int columns, int rows) {
  LongLineStart& start = longLineStarts[columns - 1][rows - 1];
  if (start.made) return start;
  start.screen = MemoryConsole(columns, rows);
  Console console{start.screen, start.line};
  start.reading = startAnswerLine(console);
  for (int i = 0; i < letters; ++i) takeAnswerKey(console, start.reading, 'a');
  start.pendingScroll = console.pendingScroll;
  start.made = true;
  return start;
}

}  // namespace
}  // namespace quelmaris

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quelmaris;
  if (size < 4) return 0;
  const bool longLine = (data[0] & 7) == 1;
  const int columns = 1 + data[1] % 24;
  const int rows = 1 + data[2] % 8;
  const std::uint8_t quietMarker = data[3];

  std::vector<int> keys;
  KeyDecoder decoder;
  for (std::size_t index = 4; index < size; ++index) {
    if (data[index] == quietMarker) {
      noteQuietTime(decoder);
      continue;
    }
    const KeyEvent event = feedByte(decoder, data[index]);
    if (event.kind == KeyEvent::Kind::key) {
      if (event.key < 0 || event.key > 255) fail("key code outside 0-255");
      keys.push_back(event.key);
    }
    // A cursor report that nobody waits for is dropped, as the terminal does.
  }

  std::vector<std::string> returned;
  if (longLine) {
    const LongLineStart& start = longLineStart(columns, rows);
    CheckedConsole device(start.screen, std::move(keys), std::string(letters, 'a'));
    answerLine.length = start.line.length;
    std::copy(start.line.text, start.line.text + start.line.length, answerLine.text);
    Console console{device, answerLine, start.pendingScroll};
    device.attach(console);
    LineReading reading = start.reading;
    try {
      while (!takeAnswerKey(console, reading, device.nextKey())) {
      }
      returned.emplace_back(answerLine.view());
      for (;;) returned.emplace_back(readAnswerLine(console));
    } catch (const EndOfScript&) {
    }
    if (returned != device.expectedLines()) fail("lines differ from the typed ones");
  } else {
    CheckedConsole device(MemoryConsole(columns, rows), std::move(keys), "");
    Console console{device, answerLine};
    device.attach(console);
    try {
      for (;;) returned.emplace_back(readAnswerLine(console));
    } catch (const EndOfScript&) {
    }
    if (returned != device.expectedLines()) fail("lines differ from the typed ones");
  }
  for (const std::string& line : returned) {
    if (line.size() > AnswerLine::capacity) fail("line over 10000 characters");
  }
  return 0;
}
