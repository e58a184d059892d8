// The page folder stays under 1 MiB: every file of it, in every folder,
// as a copy of the folder would take (what a visitor downloads at most).
'use strict';

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pageFolder } = require('./support.js');

const limit = 1024 * 1024;

// { name relative to the folder: bytes } of every file below it.
function filesBelow(folder) {
  const sizes = {};
  for (const entry of fs.readdirSync(folder, { withFileTypes: true, recursive: true })) {
    if (!entry.isFile()) continue;
    const file = path.join(entry.parentPath || entry.path, entry.name);
    sizes[path.relative(folder, file)] = fs.statSync(file).size;
  }
  return sizes;
}

test('the page folder, all of it, is at most 1 MiB', () => {
  const sizes = filesBelow(pageFolder);
  // The folder is the page indeed, with both programs in it.
  for (const name of ['index.html', 'quelmaris.js', 'quelmaris-night.js', 'xterm.js']) {
    assert.ok(sizes[name] > 0, `${name} in ${pageFolder}`);
  }
  const total = Object.values(sizes).reduce((sum, bytes) => sum + bytes, 0);
  const largest = Object.entries(sizes).sort((a, b) => b[1] - a[1]).slice(0, 4)
    .map(([name, bytes]) => `${name} ${bytes}`).join(', ');
  assert.ok(total <= limit, `the page folder is ${total} bytes, over 1 MiB (${limit}) by ${total - limit}; ` +
    `the largest files: ${largest}`);
});
