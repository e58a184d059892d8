// The key decoder and the line reader together: random terminal input
// (escape sequences cut anywhere, invalid UTF-8, NUL bytes, floods of
// Backspace, lines far over 10000 characters) decoded into keys and read as
// answer lines on an in-memory console.
//
// Input: byte 0 chooses the start (when its low three bits are 1, the input
// follows 9995 typed letters, so that the 10000-character limit is reached;
// one input in eight, as those runs are slow), byte 1 the grid's columns (1-24),
// byte 2 its rows (1-8), byte 3 the byte that stands for a quiet time (the
// input stays still long enough to end a lone Esc); the rest is what the
// terminal sends.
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
#include "console/key_decoder.h"
#include "console/line_input.h"
#include "console/memory_console.h"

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
  // The screen is checked from key number checkFrom on: the long run of
  // letters at the start is not worth checking at every key.
  CheckedConsole(int columns, int rows, std::vector<int> keys, std::size_t checkFrom)
      : screen_(columns, rows), keys_(std::move(keys)), checkFrom_(checkFrom) {}

  void attach(Console& console) { console_ = &console; }

  GridSize gridSize() override { return screen_.gridSize(); }
  CellPosition cursorPosition() override { return screen_.cursorPosition(); }
  void writeCells(int column, int row, std::string_view bytes) override { screen_.writeCells(column, row, bytes); }
  void setCursor(CellPosition position) override { screen_.setCursor(position); }
  void scrollUp() override { screen_.scrollUp(); }
  void setCursorVisible(bool visible) override { screen_.setCursorVisible(visible); }

  int nextKey() override {
    if (next_ >= checkFrom_) checkScreen();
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
  std::size_t checkFrom_;
  std::vector<std::string> lines_;
  std::string typing_;
  int longest_ = 0;
  bool offTheTop_ = false;
};

AnswerLine answerLine;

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
  constexpr std::size_t letters = 9995;
  if (longLine) keys.assign(letters, 'a');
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

  CheckedConsole device(columns, rows, std::move(keys), longLine ? letters - 64 : 0);
  Console console{device, answerLine};
  device.attach(console);
  std::vector<std::string> returned;
  try {
    for (;;) returned.emplace_back(readAnswerLine(console));
  } catch (const EndOfScript&) {
  }
  if (returned != device.expectedLines()) fail("lines differ from the typed ones");
  for (const std::string& line : returned) {
    if (line.size() > AnswerLine::capacity) fail("line over 10000 characters");
  }
  return 0;
}
