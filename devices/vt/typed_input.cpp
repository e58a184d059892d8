/*
 * Decodes the bytes read into keys. While the cursor report is awaited, lookForCursorReport keeps
 * each decoded key in a ring, which takeKeySlowly empties before decoding any byte still unread;
 * both move input.start forward through the shared decoder.
 */
#include "devices/vt/typed_input.h"

namespace quelmaris {
namespace {

constexpr int keyCapacity = sizeof TypedInput::keys;

// Writes just past the last kept key, wrapping at keyCapacity; the caller must first make sure the
// ring has room.
void keepKey(TypedInput& input, int key) {
  input.keys[(input.keysStart + input.keysCount) % keyCapacity] = static_cast<unsigned char>(key);
  ++input.keysCount;
}

int takeKeptKey(TypedInput& input) {
  const int key = input.keys[input.keysStart];
  input.keysStart = (input.keysStart + 1) % keyCapacity;
  --input.keysCount;
  return key;
}

}  // namespace

void resetTypedInput(TypedInput& input) {
  input.decoder = KeyDecoder{};
  input.start = input.end = 0;
  input.keysStart = input.keysCount = 0;
}

int takeKeySlowly(TypedInput& input) {
  if (input.keysCount > 0) return takeKeptKey(input);
  while (input.start < input.end) {
    const KeyEvent event = feedByte(input.decoder, input.bytes[input.start++]);
    if (event.kind == KeyEvent::Kind::key) return event.key;
  }
  return noKey;
}

ReportSearch lookForCursorReport(TypedInput& input, VtEncoder& encoder) {
  while (input.start < input.end) {
    // Checked before a byte is decoded, so any key that byte yields always fits; the byte stays
    // unread.
    if (input.keysCount == keyCapacity) return ReportSearch::noRoom;
    const KeyEvent event = feedByte(input.decoder, input.bytes[input.start++]);
    if (event.kind == KeyEvent::Kind::key) keepKey(input, event.key);
    if (event.kind == KeyEvent::Kind::cursorReport) {
      adoptCursorReport(encoder, event.column, event.row);
      return ReportSearch::found;
    }
  }
  return ReportSearch::readMore;
}

}  // namespace quelmaris
