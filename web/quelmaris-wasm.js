// The page's two programs, quelmaris.js (the terminal program) and
// quelmaris-night.js (the night planner), are each emscripten's loader with
// the program's WebAssembly after it, compressed with gzip and in base64, as
// a property of the loader's factory (FACTORY.wasmGzipBase64, written at
// build time by web/pack_module.py). A page opened as a file can fetch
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
    binary = quelmarisInflate(factory.wasmGzipBase64);
    quelmarisStart.binaries.set(factory, binary);
    // A failure is not kept: the next start tries again.
    binary.catch(() => quelmarisStart.binaries.delete(factory));
  }
  return binary.then((bytes) => factory(Object.assign({}, options, { wasmBinary: bytes })));
}

// Base64 of gzip to the inflated bytes: a promise of an ArrayBuffer.
function quelmarisInflate(base64) {
  'use strict';
  if (typeof base64 !== 'string') return Promise.reject(new Error('the program\'s WebAssembly is missing'));
  if (typeof DecompressionStream !== 'function') {
    return Promise.reject(new Error('this browser cannot inflate the program (no DecompressionStream)'));
  }
  const text = atob(base64);
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i += 1) bytes[i] = text.charCodeAt(i);
  return new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'))).arrayBuffer();
}
