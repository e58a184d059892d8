// The page's two programs, quelmaris.js (the terminal program) and
// quelmaris-night.js (the night planner), are each emscripten's loader with
// the program's WebAssembly after it, compressed with gzip and written as
// text, as a property of the loader's factory: the terminal program's in
// base64 (FACTORY.wasmGzipBase64), the planner's in Z85 (FACTORY.wasmGzipZ85),
// written at build time by web/pack_module.py, which says why each and how
// Z85's last group cut short is written. A page opened as a file can fetch
// nothing, so the bytes travel inside the script.
//
//   quelmarisStart(factory, options)
//       a promise of the module: the factory's WebAssembly inflated (once for
//       each factory; every start after the first reuses the bytes) and
//       handed to it as wasmBinary, with the options.
//
// The same code runs in a browser and in Node.js 18 or later (tests/web):
// atob, Blob, Response and DecompressionStream are in both.
function quelmarisStart(factory, options) {
  'use strict';
  if (!quelmarisStart.binaries) quelmarisStart.binaries = new Map();
  let binary = quelmarisStart.binaries.get(factory);
  if (!binary) {
    binary = quelmarisInflate(factory);
    quelmarisStart.binaries.set(factory, binary);
    // A failure is not kept: the next start tries again.
    binary.catch(() => quelmarisStart.binaries.delete(factory));
  }
  return binary.then((bytes) => factory(Object.assign({}, options, { wasmBinary: bytes })));
}

// Z85 text to its bytes (a Uint8Array); null when the text holds a
// character Z85 does not have, a group beyond 32 bits, or ends with a group
// of one character. Whole groups in a loop of their own, for the first run
// of it is not yet compiled and the page waits on it.
function quelmarisZ85(text) {
  'use strict';
  const alphabet = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#';
  if (!/^[0-9a-zA-Z.\-:+=^!/*?&<>()[\]{}@%$#]*$/.test(text)) return null;
  const tail = text.length % 5;
  if (tail === 1) return null;
  const digits = new Uint8Array(128);
  for (let i = 0; i < alphabet.length; i += 1) digits[alphabet.charCodeAt(i)] = i;
  const whole = text.length - tail;
  const bytes = new Uint8Array((whole / 5) * 4 + (tail ? tail - 1 : 0));
  let at = 0;
  let largest = 0;
  for (let i = 0; i < whole; i += 5) {
    const value = (((digits[text.charCodeAt(i)] * 85 + digits[text.charCodeAt(i + 1)]) * 85 +
      digits[text.charCodeAt(i + 2)]) * 85 + digits[text.charCodeAt(i + 3)]) * 85 + digits[text.charCodeAt(i + 4)];
    if (value > largest) largest = value;
    bytes[at] = value >>> 24;
    bytes[at + 1] = value >>> 16;
    bytes[at + 2] = value >>> 8;
    bytes[at + 3] = value;
    at += 4;
  }
  if (tail) {
    // A last group cut short is read as if padded with the last character.
    let value = 0;
    for (let j = whole; j < whole + 5; j += 1) value = value * 85 + (j < text.length ? digits[text.charCodeAt(j)] : 84);
    if (value > largest) largest = value;
    for (let shift = 24; at < bytes.length; shift -= 8) {
      bytes[at] = value >>> shift;
      at += 1;
    }
  }
  return largest > 0xffffffff ? null : bytes;
}

// A factory's gzip, in base64 or Z85, to the inflated bytes: a promise of
// an ArrayBuffer.
function quelmarisInflate(factory) {
  'use strict';
  const inBase64 = typeof factory.wasmGzipBase64 === 'string';
  const packed = inBase64 ? factory.wasmGzipBase64 : factory.wasmGzipZ85;
  if (typeof packed !== 'string') return Promise.reject(new Error('the program\'s WebAssembly is missing'));
  if (typeof DecompressionStream !== 'function') {
    return Promise.reject(new Error('this browser cannot inflate the program (no DecompressionStream)'));
  }
  let bytes;
  if (inBase64) {
    const text = atob(packed);
    bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  } else {
    bytes = quelmarisZ85(packed);
    if (!bytes) return Promise.reject(new Error('the program\'s WebAssembly is damaged (not Z85)'));
  }
  return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
}
