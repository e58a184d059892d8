// The page's night planner under Node.js, loaded as the page loads it: the
// page folder's quelmaris-night.js (emscripten's loader with the WebAssembly
// compressed inside it) and the page's own quelmaris-wasm.js, which inflates
// the WebAssembly and starts the module. Each night's output, exit status
// and error line against the native planner (QUELMARIS_NATIVE_NIGHT) run
// with the same arguments, byte for byte.
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { top, pageFolder } = require('./support.js');

const nativeNight = process.env.QUELMARIS_NATIVE_NIGHT || path.join(top, 'build', 'quelmaris-night');

// The two page scripts in a context of their own, with only what a browser
// and Node.js both give them besides the language itself.
function loadPageScripts() {
  const context = vm.createContext({
    atob, Blob, Response, DecompressionStream, TextDecoder, TextEncoder, console, setTimeout, clearTimeout,
    performance,
  });
  for (const name of ['quelmaris-wasm.js', 'quelmaris-night.js']) {
    const file = path.join(pageFolder, name);
    vm.runInContext(fs.readFileSync(file, 'utf8'), context, { filename: file });
  }
  return context;
}

// The arguments as the page writes them into the input buffer: each its
// UTF-8 length in four bytes, least significant first, then its bytes.
function encodeArguments(args) {
  const parts = args.map((arg) => Buffer.from(arg, 'utf8'));
  const bytes = Buffer.alloc(parts.reduce((sum, part) => sum + 4 + part.length, 0));
  let at = 0;
  for (const part of parts) {
    bytes.writeUInt32LE(part.length, at);
    part.copy(bytes, at + 4);
    at += 4 + part.length;
  }
  return bytes;
}

// As the Night view runs it (web/quelmaris-night-view.js): the arguments
// in the input buffer, the run, the two buffers read back.
function runModule(module, args, bytes = encodeArguments(args)) {
  const pointer = module._quelmaris_night_input(bytes.length);
  module.HEAPU8.set(bytes, pointer);
  const status = module._quelmaris_night_run(bytes.length, Math.floor(Date.now() / 1000));
  const read = (at, size) => Buffer.from(module.HEAPU8.slice(at, at + size)).toString('utf8');
  return {
    status,
    output: read(module._quelmaris_night_output(), module._quelmaris_night_output_size()),
    error: read(module._quelmaris_night_error(), module._quelmaris_night_error_size()).trim(),
  };
}

// Z85 as ZeroMQ's RFC 32 defines it, written here; a last group of 1 to 3
// bytes as that many characters plus one (web/pack_module.py).
function z85(bytes) {
  const alphabet = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#';
  let text = '';
  for (let at = 0; at < bytes.length; at += 4) {
    const group = bytes.subarray(at, at + 4);
    let value = 0;
    for (let i = 0; i < 4; i += 1) value = value * 256 + (i < group.length ? group[i] : 0);
    let digits = '';
    for (let i = 0; i < 5; i += 1) {
      digits = alphabet[value % 85] + digits;
      value = Math.floor(value / 85);
    }
    text += digits.slice(0, group.length + 1);
  }
  return text;
}

function runNative(args) {
  const run = childProcess.spawnSync(nativeNight, args, { encoding: 'utf8' });
  assert.equal(run.error, undefined, `${nativeNight} did not run`);
  return { status: run.status, output: run.stdout, error: run.stderr.trim() };
}

// Nights in both hemispheres and both kinds of clock change, every format,
// and refusals.
const nights = [
  ['Pittsburgh, two stars, JSON', ['--site', '40.4461,-79.9822,300', '--zone', 'America/New_York',
    '--date', '2020-07-14', '--object', 'Vega', '--object', 'M 13=16:41:41.6,+36:27:41', '--k', '0.2,0.3',
    '--max-airmass', '2', '--step', '60', '--format', 'json']],
  ['Pittsburgh, the chart at night', ['--site', '40.4461,-79.9822,300', '--zone', 'America/New_York',
    '--date', '2020-07-14', '--object', 'Vega', '--object', 'M 13=16:41:41.6,+36:27:41', '--k', '0.2,0.3',
    '--max-airmass', '2', '--format', 'svg', '--night']],
  ['Paranal, the night the clocks go back, CSV', ['--site', '-24:37:38,-70:24:15,2635', '--zone', 'America/Santiago',
    '--date', '2021-04-03', '--object', 'LMC=05:23:34.5,-69:45:22', '--object', 'Canopus', '--moon-distance', '30',
    '--format', 'csv']],
  ['Tromsø at midsummer, no darkness, text', ['--site', '69.6492,18.9553', '--zone', 'Europe/Oslo',
    '--date', '2022-06-21', '--object', 'Étoile polaire=02:31:49.09,+89:15:50.8', '--dark', 'nautical',
    '--moon-down', '--model', 'calculator']],
  ['Sydney, the night the clocks go forward, JSON', ['--site', '-33.8688,151.2093', '--zone', 'Australia/Sydney',
    '--date', '2023-09-30', '--object', 'Sirius', '--min-altitude', '20', '--step', '30', '--format', 'json']],
  ['an unknown zone', ['--site', '40,-80', '--zone', 'Mars/Olympus_Mons', '--date', '2020-07-14', '--format', 'json']],
  ['an unknown star', ['--site', '40,-80', '--zone', 'UTC', '--date', '2020-07-14', '--object', 'Nostar']],
];

test('the page\'s planner module, inflated by the page\'s loader in Node.js, writes the native planner\'s bytes',
  async () => {
    const context = loadPageScripts();
    assert.equal(typeof context.createQuelmarisNight.wasmGzipZ85, 'string',
      'quelmaris-night.js carries its WebAssembly compressed');
    const module = await context.quelmarisStart(context.createQuelmarisNight, {});
    for (const [name, args] of nights) {
      const expected = runNative(args);
      const seen = runModule(module, args);
      assert.deepStrictEqual(seen, expected, name);
    }
    // The refusals refused and the nights drawn: the table is what it says.
    const statuses = nights.map(([, args]) => runNative(args).status);
    assert.deepEqual(statuses, [0, 0, 0, 0, 0, 2, 2]);

    // A NUL, or any byte, stays inside its argument: the name is refused
    // whole, as the native planner refuses a name with any control
    // character, and nothing after the NUL is read as an option.
    const pittsburgh = nights[0][1];
    const withNul = [...pittsburgh.slice(0, 6), '--object', 'Vega\0--model\0calculator'];
    assert.deepStrictEqual(runModule(module, withNul), {
      status: 2, output: '',
      error: 'quelmaris-night: --object: the name "Vega\\x00--model\\x00calculator" holds a control character ' +
        '(the 1st --object)',
    });
    assert.deepStrictEqual(runModule(module, [...pittsburgh.slice(0, 6), '--object', 'A\tB']),
      runNative([...pittsburgh.slice(0, 6), '--object', 'A\tB']));
    // Input that ends inside a length or runs past its end is refused.
    const whole = encodeArguments(pittsburgh);
    for (const cut of [whole.subarray(0, 2), whole.subarray(0, whole.length - 1)]) {
      const seen = runModule(module, null, cut);
      assert.equal(seen.status, 2);
      assert.equal(seen.output, '');
      assert.match(seen.error, /arguments are cut short/);
    }

    // A second start reuses the inflated bytes and is a fresh instance.
    const again = await context.quelmarisStart(context.createQuelmarisNight, {});
    assert.notEqual(again, module);
    assert.deepStrictEqual(runModule(again, nights[0][1]), runNative(nights[0][1]));
  });

test('the page reads Z85: RFC 32\'s example, and every length of a last group', () => {
  const context = loadPageScripts();
  assert.deepEqual([...context.quelmarisZ85('HelloWorld')], [0x86, 0x4f, 0xd2, 0x6f, 0xb5, 0x59, 0xf7, 0x5b]);
  const bytes = Buffer.from([0x00, 0xff, 0x7f, 0x80, 0x01, 0xfe, 0x12, 0x34, 0xab]);
  for (let length = 0; length <= bytes.length; length += 1) {
    const some = bytes.subarray(0, length);
    assert.deepEqual(Buffer.from(context.quelmarisZ85(z85(some))), some, `${length} bytes`);
  }
});

test('a module whose compressed WebAssembly is damaged is refused, not started', async () => {
  const context = loadPageScripts();
  const packed = context.createQuelmarisNight.wasmGzipZ85;
  const starts = [];
  const factoryWith = (z85) => {
    const factory = (options) => {
      starts.push(options);
      return context.createQuelmarisNight(options);
    };
    factory.wasmGzipZ85 = z85;
    return factory;
  };
  // The gzip trailer's checksum changed: the inflated bytes would not be
  // those that were packed.
  const bytes = Buffer.from(context.quelmarisZ85(packed));
  bytes[bytes.length - 8] ^= 0xff;
  await assert.rejects(context.quelmarisStart(factoryWith(z85(bytes)), {}));
  // Text that is not Z85: a character it does not have, a group of one.
  for (const text of [`~${packed.slice(1)}`, `${packed}0`.slice(0, Math.floor(packed.length / 5) * 5 + 1)]) {
    await assert.rejects(context.quelmarisStart(factoryWith(text), {}), /damaged/);
  }
  await assert.rejects(context.quelmarisStart(factoryWith(undefined), {}), /missing/);
  assert.equal(starts.length, 0);
  // The same bytes intact start and run.
  const module = await context.quelmarisStart(factoryWith(packed), {});
  assert.equal(starts.length, 1);
  assert.ok(starts[0].wasmBinary.byteLength > packed.length, 'the factory was given the bytes inflated');
  assert.deepStrictEqual(runModule(module, nights[0][1]), runNative(nights[0][1]));
});
