// The web page in headless Chromium: the program's screens read from
// xterm.js's buffer and compared with the native program's, run in tmux
// with the same keys at the same grid size.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const {
  top, launchBrowser, openPage, webScreen, webIdle, webEnded, typeInto,
  NativeSession, assertSameAsNative, loadScreenFixture,
} = require('./support.js');

const screenshotFolder = process.env.QUELMARIS_SCREENSHOTS || path.join(top, 'build-web');

// The README's sample session (Vega from Pittsburgh), one answer a line.
const sampleAnswers = ['y', '40,26,46', '-79,58,56', '1', '3', '18,36,56', '38,47,1', '7,14,2020', '22,30,0',
  'y', '0.2', 'n', 'x'];

// The rows of the sample session's report, worked out from the exact
// reference (tests/e2e/fixtures/sample_session.report, drawn by
// draw_sample_report.py; scripts/regenerate --check holds the README's
// sample to them), without the blank at their end.
function sampleReportLines() {
  return fs.readFileSync(path.join(top, 'tests', 'e2e', 'fixtures', 'sample_session.report'), 'utf8')
    .split('\n').filter((line) => line.startsWith('|'))
    .map((line) => line.slice(1, line.lastIndexOf('|')).trimEnd());
}

// Each answer typed once the program waits for it.
function answered(answers) {
  return answers.flatMap((answer) => [answer + '\n', { wait: true }]);
}

// Types the same steps into the page and into the native program, and
// compares the screens after them.
async function sameAsNative(browser, { columns, rows, steps }) {
  const { page, problems } = await openPage(browser, { query: `grid=${columns}x${rows}` });
  const native = new NativeSession(columns, rows);
  try {
    await webIdle(page);
    await typeInto(page, steps);
    native.type(steps);
    await webIdle(page);
    await assertSameAsNative(native, await webScreen(page));
    assert.deepEqual(problems, []);
    return page;
  } finally {
    native.close();
  }
}

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium.close();
});

test('the page loads its own files only, with no error, and shows the opening screen of the terminal program',
  async () => {
    const { page, problems, requests } = await openPage(chromium.browser);
    const native = new NativeSession(80, 24);
    try {
      await webIdle(page);
      const screen = await webScreen(page);
      assert.deepEqual(problems, []);
      // Not the planner, quelmaris-night.js, nor the deep-sky table inside
      // it: they are loaded when the Night view is first opened.
      const files = requests.filter((url) => url.startsWith('file:')).map((url) => path.basename(new URL(url).pathname));
      assert.deepEqual(files.sort(),
        ['addon-fit.js', 'index.html', 'quelmaris-night-view.js', 'quelmaris-page.js', 'quelmaris-wasm.js',
          'quelmaris.css', 'quelmaris.js', 'xterm.css', 'xterm.js']);
      // The same screen the terminal program is tested against, and what it
      // shows in tmux.
      const fixture = loadScreenFixture('opening_80x24.screen', 24);
      assert.deepEqual({ scrolled: screen.scrolled, rows: screen.rows, cursor: screen.cursor }, fixture);
      await assertSameAsNative(native, screen);
    } finally {
      native.close();
      await page.close();
    }
  });

test('the sample session typed key by key gives the terminal program\'s screen and the reference\'s report lines',
  async () => {
    const page = await sameAsNative(chromium.browser, { columns: 80, rows: 24, steps: answered(sampleAnswers) });
    await webEnded(page);
    const screen = await webScreen(page);
    const report = sampleReportLines();
    assert.equal(report.length, 2, 'the sample session has one report: its date line and its result line');
    for (const line of report) {
      assert.ok(screen.rows.some((row) => row.trimEnd() === line),
        `the sample session's report line "${line}" is not on the screen:\n${screen.rows.join('\n')}`);
    }

    fs.mkdirSync(screenshotFolder, { recursive: true });
    const screenshot = path.join(screenshotFolder, 'sample-session.png');
    await page.screenshot({ path: screenshot });
    console.log(`screenshot of the sample session: ${screenshot}`);

    // Night: the page and the terminal turn deep red on black.
    await page.click('#night');
    const colours = await page.evaluate(() => ({
      page: getComputedStyle(document.body).color,
      background: getComputedStyle(document.body).backgroundColor,
      terminal: window.quelmarisPage.terminal.options.theme.white,
    }));
    assert.deepEqual(colours, { page: 'rgb(160, 0, 0)', background: 'rgb(0, 0, 0)', terminal: '#a00000' });
    const nightScreenshot = path.join(screenshotFolder, 'sample-session-night.png');
    await page.screenshot({ path: nightScreenshot });
    console.log(`the same at night: ${nightScreenshot}`);
    await page.click('#night');

    // The program has ended: the restart button starts a fresh instance,
    // which draws the opening screen again from the top.
    assert.equal(await page.$eval('#restart', (button) => getComputedStyle(button).visibility), 'visible');
    await page.click('#restart');
    await webIdle(page);
    const again = await webScreen(page);
    assert.deepEqual({ scrolled: again.scrolled, rows: again.rows, cursor: again.cursor },
      loadScreenFixture('opening_80x24.screen', 24));
    assert.equal(await page.$eval('#restart', (button) => getComputedStyle(button).visibility), 'hidden');
    await page.close();
  });

test('Backspace across the start of a row and at the bottom with a scroll owed, as in the terminal', async () => {
  // 80x24: an 85-character answer wraps; Backspace goes back over the row
  // start and the answer goes on from the first row. 40x12: the latitude
  // answer fills the bottom row exactly, so its scroll is owed when the
  // Backspaces come.
  const cases = [
    { columns: 80, rows: 24, steps: ['y\n', { wait: true }, '4'.repeat(85),
      ...Array(7).fill({ key: 'Backspace' }), ',1,2', { wait: true }] },
    { columns: 40, rows: 12, steps: ['y\n', { wait: true }, '4'.repeat(40), { wait: true },
      { key: 'Backspace' }, { key: 'Backspace' }, '5', { wait: true }, '6\n', { wait: true }] },
    { columns: 40, rows: 12, steps: ['y\n', { wait: true }, '1,2', ...Array(5).fill({ key: 'Backspace' }),
      '-3\n', { wait: true }] },
  ];
  for (const { columns, rows, steps } of cases) {
    const page = await sameAsNative(chromium.browser, { columns, rows, steps });
    await page.close();
  }
});

test('keys typed before the questions are shown answer them in order', async () => {
  // The whole sample session goes in before the program has drawn anything.
  const keys = sampleAnswers.join('\n') + '\n';
  const { page, problems } = await openPage(chromium.browser);
  const native = new NativeSession(80, 24);
  try {
    await typeInto(page, [keys]);
    native.type([keys]);
    await webEnded(page);
    await assertSameAsNative(native, await webScreen(page));
    assert.deepEqual(problems, []);
  } finally {
    native.close();
    await page.close();
  }
});

test('a resize in the middle of an answer: the answer goes on and the grid follows the window', async () => {
  // The page's grid follows the window; tmux is resized to the grid the
  // page got. The latitude is typed half before and half after, and then
  // the longitude, in the new grid.
  const { page, problems } = await openPage(chromium.browser, {
    query: '',
    before: (p) => p.setViewport({ width: 900, height: 640 }),
  });
  try {
    await webIdle(page);
    const first = await webScreen(page);
    const native = new NativeSession(first.columns, first.rows.length);
    try {
      await assertSameAsNative(native, first);
      // Blanks first, so that the answer is wider than the new grid: it is
      // laid out again in the new width.
      const steps = ['y\n', { wait: true }, ' '.repeat(56) + '40,2'];
      await typeInto(page, steps);
      native.type(steps);
      await webIdle(page);
      await page.setViewport({ width: 520, height: 400 });
      await page.waitForFunction((columns) => window.quelmarisPage.terminal.cols < columns,
        { timeout: 30000 }, first.columns);
      await webIdle(page);
      const resized = await webScreen(page);
      native.type([{ resize: { columns: resized.columns, rows: resized.rows.length } }]);
      const rest = ['6,46\n', { wait: true }, '-79,58,56\n', { wait: true }];
      await typeInto(page, rest);
      native.type(rest);
      await webIdle(page);
      const after = await webScreen(page);
      assert.ok(after.rows.some((row) => row.endsWith('40,26,46')), after.rows.join('\n'));
      assert.ok(after.rows.includes('Input the Longitude of site (D,M,S, W is negative)-'));
      // The page and the terminal agree on everything that stands on the
      // screen after the resize and where the cursor went.
      await assertSameAsNative(native, after, { withScrollback: false });
      assert.deepEqual(problems, []);
    } finally {
      native.close();
    }
  } finally {
    await page.close();
  }
});

test('on a phone: a tap brings up the keyboard, and a session typed there gives the terminal program\'s screen',
  async () => {
    const { KnownDevices } = require(path.join(top, 'web', 'node_modules', 'puppeteer-core'));
    const { page, problems } = await openPage(chromium.browser, {
      query: '',
      before: (p) => p.emulate(KnownDevices['Pixel 5']),
    });
    try {
      await webIdle(page);
      // Nothing focused until the tap (the page's own focus is dropped first).
      await page.evaluate(() => document.activeElement.blur());
      await page.tap('#terminal');
      const focused = await page.evaluate(() => document.activeElement.classList.contains('xterm-helper-textarea'));
      assert.equal(focused, true, 'the tap did not focus the terminal\'s input');
      const start = await webScreen(page);
      assert.ok(start.columns >= 30 && start.columns < 80, `a phone's grid of ${start.columns} columns`);
      const native = new NativeSession(start.columns, start.rows.length);
      try {
        const steps = answered(sampleAnswers);
        await typeInto(page, steps);
        native.type(steps);
        await webEnded(page);
        await assertSameAsNative(native, await webScreen(page));
        assert.deepEqual(problems, []);
      } finally {
        native.close();
      }
    } finally {
      await page.close();
    }
  });

test('the end-to-end transcripts give the same screens, digits included, in the page', async () => {
  // The sessions the terminal program is tested against (keys in, screen
  // out, at 80x24), typed ahead here in one go.
  const folder = path.join(top, 'tests', 'e2e', 'fixtures', 'sessions');
  const names = fs.readdirSync(folder).filter((name) => name.endsWith('.keys')).map((name) => name.slice(0, -5));
  assert.ok(names.length >= 4, `only ${names.length} transcripts`);
  for (const name of names) {
    const keys = fs.readFileSync(path.join(folder, `${name}.keys`), 'utf8');
    const { page, problems } = await openPage(chromium.browser);
    try {
      await typeInto(page, [keys]);
      await webEnded(page);
      const screen = await webScreen(page);
      assert.deepEqual({ scrolled: screen.scrolled, rows: screen.rows, cursor: screen.cursor },
        loadScreenFixture(path.join('sessions', `${name}.screen`), 24), name);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  }
});
