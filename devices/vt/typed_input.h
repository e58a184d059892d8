// What the keyboard has sent and the program has not yet taken, for the
// terminal devices that read a VT byte stream (the POSIX terminal and the
// browser's emulator).
//
// The device reads bytes into `bytes`; the key decoder turns them into keys
// when they are taken. While the device waits for the answer to its
// cursor-position request, the keys typed before that answer are decoded
// and kept, in order, in a ring, and handed out before any later byte.
//
// Use:
//
//   TypedInput& input = ...;                     // storage held for the run
//   resetTypedInput(input);
//   // read into input.bytes, then: input.start = 0; input.end = count;
//   if (lookForCursorReport(input, encoder) == ReportSearch::found) ...
//   const int key = takeKey(input);              // noKey: read more bytes
#pragma once

#include "devices/vt/key_decoder.h"
#include "devices/vt/vt_encoder.h"

namespace quelmaris {

struct TypedInput {
  KeyDecoder decoder;
  // Bytes read and not yet decoded: bytes[start, end).
  unsigned char bytes[65536];
  int start = 0;
  int end = 0;
  // Keys decoded while looking for the cursor report, in the order typed.
  unsigned char keys[8192];
  int keysStart = 0;
  int keysCount = 0;
};

inline constexpr int noKey = -1;

// Nothing read, nothing kept, the decoder afresh.
void resetTypedInput(TypedInput& input);

inline bool hasUndecodedBytes(const TypedInput& input) { return input.start < input.end; }

// The next key: a kept one first, then one decoded from the bytes read; a
// late cursor report and the bytes of a key's sequence give none. noKey
// once every byte read is used.
int takeKeySlowly(TypedInput& input);
inline int takeKey(TypedInput& input) {
  // Typed or pasted text: the byte is the key.
  if (input.keysCount == 0 && input.start < input.end && decodeOwnKey(input.decoder, input.bytes[input.start])) {
    return input.bytes[input.start++];
  }
  return takeKeySlowly(input);
}

enum class ReportSearch {
  found,     // the encoder has adopted the cursor report
  readMore,  // every byte read is decoded and no report came
  noRoom,    // the kept keys fill the ring: no further look is possible
};

// Decodes the bytes read, keeping the keys, until the cursor report, which
// the encoder then adopts.
ReportSearch lookForCursorReport(TypedInput& input, VtEncoder& encoder);

}  // namespace quelmaris
