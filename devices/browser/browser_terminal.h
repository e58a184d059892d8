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
#include "devices/vt/vt_device.h"

namespace quelmaris {

// The grid operations, the key loop (a resize is reported as resizedKey once
// the cells are fitted into the new grid and drawn again) and the wait for
// the cursor-position report are the VT device's (devices/vt/vt_device.h);
// this device supplies the page's side of them.
class BrowserTerminal final : public VtDevice<BrowserTerminal> {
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

 private:
  friend class VtDevice<BrowserTerminal>;

  // What the VT device asks of the platform (see devices/vt/vt_device.h).
  // The page has no signals: a resize is all that can be noted, and it is
  // taken in the key loop.
  bool eventNoted() const { return resizePending_; }
  void actOnNotedEvents() {}
  void takeNotedEvents() {}
  bool takeResize(GridSize& screen);
  void prepareKeyWait() {}
  int waitForBytes(unsigned char* bytes, int capacity, int timeoutMilliseconds);
  static double nowMilliseconds();

  static void sendBytes(void* terminal, const char* bytes, int length);

  bool resizePending_ = false;
};

}  // namespace quelmaris
