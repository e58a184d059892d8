// The browser terminal: the console device of the program built to
// WebAssembly, drawn by a terminal emulator in the page (xterm.js).
//
// The emulator speaks the same sequences as a terminal, so the output goes
// through the terminal's VT encoder (devices/vt/vt_encoder.h) and the keys
// through its key decoder: the grid rules, the echo and Backspace come out
// exactly as in a terminal. The
// page is the platform: it hands over the typed bytes, tells the grid size,
// notes resizes and draws what is written. Everything the device needs from
// it goes through five functions that the page supplies (see
// browser_terminal.cpp); the key wait is the one that blocks, through
// Asyncify, so the dialogue above keeps a plain blocking call.
#pragma once

#include "console/device.h"
#include "devices/vt/key_decoder.h"
#include "devices/vt/typed_input.h"
#include "devices/vt/vt_encoder.h"

namespace quelmaris {

class BrowserTerminal final : public ConsoleDevice {
 public:
  BrowserTerminal() = default;
  BrowserTerminal(const BrowserTerminal&) = delete;
  BrowserTerminal& operator=(const BrowserTerminal&) = delete;

  // Sets the modes and colours and asks the emulator where its cursor
  // stands (waiting at most cursorReportMilliseconds).
  DeviceOpening open();
  // Writes what is pending, gives the emulator its modes back and tells the
  // page that the program has ended.
  void close();

  GridSize gridSize() override;
  CellPosition cursorPosition() override;
  void writeCells(int column, int row, std::string_view bytes) override;
  void setCursor(CellPosition position) override;
  void scrollUp() override;
  // The next key, or resizedKey once the emulator's grid has changed (the
  // cells are fitted into the new grid and drawn again first).
  int nextKey() override;
  void setCursorVisible(bool visible) override;

  // The shadow grid and the rest of the encoder's state.
  const VtEncoder& encoder() const { return encoder_; }

  static constexpr int cursorReportMilliseconds = 1000;

 private:
  enum class Wait { input, quiet, resized };

  static void sendBytes(void* terminal, const char* bytes, int length);
  Wait waitForInput(int timeoutMilliseconds);
  bool askCursorPosition();

  VtEncoder encoder_;
  bool resizePending_ = false;

  TypedInput input_;
};

}  // namespace quelmaris
