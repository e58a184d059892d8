// The plumbing every VT-speaking device shares: the console operations on
// the VT encoder, the key loop with its resize event, and the wait for the
// cursor-position report at start. Written once here, for the POSIX
// terminal and the browser's emulator alike.
//
// A device derives from VtDevice<Device> and supplies its platform in a few
// plain member functions, called at compile time (no virtual call):
//
//   bool eventNoted()               something may be waiting to be acted on
//                                   (a stop, a continue, a resize); while
//                                   false, a key already read is handed out
//                                   at once. Read on every key: keep it one
//                                   load.
//   void actOnNotedEvents()         acts on what was noted, without taking it
//                                   as seen: before every grid operation and
//                                   in the cursor-report wait
//   void takeNotedEvents()          takes what was noted as seen and acts on
//                                   it: at the top of each round of the key
//                                   loop
//   bool takeResize(GridSize& screen)
//                                   the screen may have changed its size
//                                   since the last call: true, with its size
//                                   now
//   void prepareKeyWait()           anything before the key wait, which
//                                   then writes everything gathered
//   int waitForBytes(unsigned char* bytes, int capacity, int timeoutMilliseconds)
//                                   the wait: the number of bytes read into
//                                   bytes (1 or more), 0 when the time passed
//                                   quietly (a negative time never passes),
//                                   -1 when something else woke it (a signal,
//                                   a resize)
//   double nowMilliseconds()        a steady clock
//
// The hooks may be private if the device names VtDevice<Device> its friend.
#pragma once

#include "console/device.h"
#include "devices/vt/key_decoder.h"
#include "devices/vt/typed_input.h"
#include "devices/vt/vt_encoder.h"

namespace quelmaris {

template <typename Device>
class VtDevice : public ConsoleDevice {
 public:
  GridSize gridSize() final {
    device().actOnNotedEvents();
    return encoder_.grid;
  }
  CellPosition cursorPosition() final {
    device().actOnNotedEvents();
    return encoder_.cursor;
  }
  void writeCells(int column, int row, std::string_view bytes) final {
    device().actOnNotedEvents();
    encodeWriteCells(encoder_, column, row, bytes);
  }
  void setCursor(CellPosition position) final {
    device().actOnNotedEvents();
    encodeSetCursor(encoder_, position);
  }
  void scrollUp() final {
    device().actOnNotedEvents();
    encodeScrollUp(encoder_);
  }
  void setCursorVisible(bool visible) final {
    device().actOnNotedEvents();
    encodeCursorVisible(encoder_, visible);
  }
  int nextKey() final;

  // The shadow grid and the rest of the encoder's state, for tests.
  const VtEncoder& encoder() const { return encoder_; }

  // How long the terminal has to answer the cursor-position request.
  static constexpr int cursorReportMilliseconds = 1000;

 protected:
  VtDevice() = default;

  // Asks the terminal where its cursor stands and waits at most
  // cursorReportMilliseconds for the answer, keeping the keys typed before
  // it. True when the encoder has adopted the answer; without one the
  // cursor stays where startEncoder put it.
  bool askCursorPosition();

  VtEncoder encoder_;
  TypedInput input_;

 private:
  enum class Wait { input, quiet, other };

  Device& device() { return static_cast<Device&>(*this); }
  Wait waitForInput(int timeoutMilliseconds);
};

template <typename Device>
typename VtDevice<Device>::Wait VtDevice<Device>::waitForInput(int timeoutMilliseconds) {
  if (hasUndecodedBytes(input_)) return Wait::input;
  const int got = device().waitForBytes(input_.bytes, static_cast<int>(sizeof input_.bytes), timeoutMilliseconds);
  if (got > 0) {
    input_.start = 0;
    input_.end = got;
    return Wait::input;
  }
  return got == 0 ? Wait::quiet : Wait::other;
}

template <typename Device>
bool VtDevice<Device>::askCursorPosition() {
  encodeCursorRequest(encoder_);
  flushEncoder(encoder_);
  const double deadline = device().nowMilliseconds() + cursorReportMilliseconds;
  for (;;) {
    const ReportSearch search = lookForCursorReport(input_, encoder_);
    if (search != ReportSearch::readMore) return search == ReportSearch::found;
    device().actOnNotedEvents();
    const double left = deadline - device().nowMilliseconds();
    if (left < 1) return false;
    const int remaining = static_cast<int>(left);
    // A key's sequence cut short by the wait ends after the quiet time, as
    // in the key loop, unless the time left is shorter.
    const bool quietEndsEscape = needsQuietTime(input_.decoder) && remaining > escapeQuietMilliseconds;
    const int timeout = quietEndsEscape ? escapeQuietMilliseconds : remaining;
    if (waitForInput(timeout) == Wait::quiet && quietEndsEscape) noteQuietTime(input_.decoder);
  }
}

template <typename Device>
int VtDevice<Device>::nextKey() {
  // With nothing noted, a key already read is handed out at once.
  if (!device().eventNoted()) {
    const int key = takeKey(input_);
    if (key != noKey) return key;
  }
  for (;;) {
    device().takeNotedEvents();
    GridSize screen{};
    if (device().takeResize(screen)) {
      const GridSize before = encoder_.grid;
      encodeResize(encoder_, screen);
      if (encoder_.grid.columns != before.columns || encoder_.grid.rows != before.rows) return resizedKey;
      continue;
    }
    const int key = takeKey(input_);
    if (key != noKey) return key;
    device().prepareKeyWait();
    // About to wait: everything gathered goes out in one write.
    flushEncoder(encoder_);
    // Blocks without a time limit, except for the short quiet time that
    // tells a lone Esc from the start of a key's sequence.
    const bool escapePending = needsQuietTime(input_.decoder);
    if (waitForInput(escapePending ? escapeQuietMilliseconds : -1) == Wait::quiet) noteQuietTime(input_.decoder);
  }
}

}  // namespace quelmaris
