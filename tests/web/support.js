// What the browser tests share: headless Chromium driven by puppeteer-core,
// the page's screen read from xterm.js's buffer, and the native program run
// in tmux on a private server for the side-by-side comparisons.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const top = path.resolve(__dirname, '..', '..');
const puppeteer = require(path.join(top, 'web', 'node_modules', 'puppeteer-core'));

// Set by scripts/check; the defaults are the folders it builds.
const pageFolder = process.env.QUELMARIS_PAGE || path.join(top, 'build-web', 'page');
const emptyPageFolder = process.env.QUELMARIS_EMPTY_PAGE || path.join(top, 'build-web', 'empty-page');
const nativeProgram = process.env.QUELMARIS_NATIVE || path.join(top, 'build', 'quelmaris');
const chromium = process.env.QUELMARIS_CHROMIUM || '/usr/bin/chromium';

const waitMilliseconds = 30000;

function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}

// ---------------------------------------------------------------------------
// The browser

// Chromium without any network of its own: no background fetches, no
// component or safe-browsing updates, a fresh profile every time.
async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quelmaris-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [
      '--no-sandbox', '--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
      '--disable-default-apps', '--disable-extensions', '--no-default-browser-check',
      '--mute-audio', `--user-data-dir=${profile}`,
    ],
  });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

function pageUrl(folder, query) {
  const url = new URL('file://' + path.join(folder, 'index.html'));
  if (query) url.search = query;
  return url.href;
}

// Opens the page and records what a test must see nothing of: console
// errors and warnings, uncaught errors, failed requests, and requests for
// anything but the page's own files.
async function openPage(browser, { query = 'grid=80x24', folder = pageFolder, before } = {}) {
  const page = await browser.newPage();
  const problems = [];
  const requests = [];
  const own = 'file://' + folder + '/';
  page.on('console', (message) => {
    if (message.type() === 'error' || message.type() === 'warn') {
      problems.push(`console ${message.type()}: ${message.text().slice(0, 300)}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`failed request: ${request.url().slice(0, 120)}`));
  page.on('request', (request) => {
    const url = request.url();
    requests.push(url);
    if (!url.startsWith(own)) problems.push(`foreign request: ${url.slice(0, 120)}`);
  });
  if (before) await before(page);
  await page.goto(pageUrl(folder, query), { waitUntil: 'load' });
  await page.waitForFunction(() => window.quelmarisPage && window.quelmarisPage.state !== 'loading',
    { timeout: waitMilliseconds });
  return { page, problems, requests };
}

// The screen as xterm.js holds it: the rows scrolled off the top, oldest
// first, the rows of the screen, and the cursor. Trailing blanks are dropped.
async function webScreen(page) {
  return page.evaluate(() => {
    const terminal = window.quelmarisPage.terminal;
    const buffer = terminal.buffer.active;
    const lines = [];
    for (let i = 0; i < buffer.length; i += 1) {
      lines.push(buffer.getLine(i).translateToString(true).replace(/ +$/, ''));
    }
    return {
      scrolled: lines.slice(0, buffer.baseY),
      rows: lines.slice(buffer.baseY, buffer.baseY + terminal.rows),
      cursor: { row: buffer.cursorY, column: buffer.cursorX },
      columns: terminal.cols,
    };
  });
}

// Waits until the program waits for a key with everything it wrote drawn and
// every typed byte taken.
async function webIdle(page) {
  await page.waitForFunction(() => {
    const p = window.quelmarisPage;
    return p.state === 'ended' || (p.waiting && p.pendingWrites === 0 && p.typedBytes() === 0);
  }, { timeout: waitMilliseconds, polling: 20 });
  // Two frames, for anything the emulator finishes on its next tick.
  await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

async function webEnded(page) {
  await page.waitForFunction(() => window.quelmarisPage.state === 'ended' && window.quelmarisPage.pendingWrites === 0,
    { timeout: waitMilliseconds, polling: 20 });
}

// Types a script of steps into the page key by key: a string is typed as
// it stands ('\n' presses Enter), { key } presses one named key, { wait }
// waits until the program is idle.
async function typeInto(page, steps) {
  for (const step of steps) {
    if (typeof step === 'string') {
      for (const character of step) {
        if (character === '\n') await page.keyboard.press('Enter');
        else await page.keyboard.type(character);
      }
    } else if (step.key) {
      await page.keyboard.press(step.key);
    } else if (step.wait) {
      await webIdle(page);
    }
  }
}

// ---------------------------------------------------------------------------
// The native program in tmux

// tmux on a private socket, its one pane running the program and then, as
// the pane's title, the program's exit status. Only this server is ever
// stopped, by its socket.
class NativeSession {
  constructor(columns, rows) {
    this.socket = `quelmaris-web-${process.pid}-${NativeSession.count = (NativeSession.count || 0) + 1}`;
    const quoted = `'${nativeProgram.replace(/'/g, "'\\''")}'`;
    this.tmux('start-server', ';', 'set-option', '-g', 'history-limit', '100000', ';',
      'set-option', '-g', 'default-shell', '/bin/sh', ';',
      'new-session', '-d', '-s', 'q', '-x', String(columns), '-y', String(rows),
      `${quoted}; printf '\\033]2;quelmaris-ended-%d\\007' $?; exec sleep 600`);
  }

  tmux(...args) {
    const env = { ...process.env };
    delete env.TMUX;
    delete env.TMUX_PANE;
    return childProcess.execFileSync('tmux', ['-L', this.socket, '-f', '/dev/null', ...args],
      { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] });
  }

  // The same steps as typeInto, sent to tmux at once (the program takes
  // them as type-ahead; { wait } needs nothing here), and { resize }.
  type(steps) {
    for (const step of steps) {
      if (typeof step === 'string') {
        const parts = step.split('\n');
        parts.forEach((part, index) => {
          if (part) this.tmux('send-keys', '-t', 'q', '-l', '--', part.endsWith(';') ? part.slice(0, -1) + '\\;' : part);
          if (index < parts.length - 1) this.tmux('send-keys', '-t', 'q', 'Enter');
        });
      } else if (step.key === 'Backspace') {
        this.tmux('send-keys', '-t', 'q', 'BSpace');
      } else if (step.key) {
        throw new Error(`no tmux key for ${step.key}`);
      } else if (step.resize) {
        this.tmux('resize-window', '-t', 'q', '-x', String(step.resize.columns), '-y', String(step.resize.rows));
      }
    }
  }

  screen() {
    const lines = this.tmux('capture-pane', '-p', '-t', 'q', '-S', '-', '-E', '-').split('\n');
    lines.pop();  // after the last line break
    const [history, rows, cursorRow, cursorColumn] =
      this.tmux('display-message', '-p', '-t', 'q', '#{history_size} #{pane_height} #{cursor_y} #{cursor_x}')
        .trim().split(' ').map(Number);
    const trimmed = lines.map((line) => line.replace(/ +$/, ''));
    return {
      scrolled: trimmed.slice(0, history),
      rows: trimmed.slice(history, history + rows),
      cursor: { row: cursorRow, column: cursorColumn },
    };
  }

  ended() {
    return this.tmux('display-message', '-p', '-t', 'q', '#{pane_title}').startsWith('quelmaris-ended-');
  }

  close() {
    try {
      this.tmux('kill-server');
    } catch (error) {
      // Already gone.
    }
  }
}

// Waits until the native screen equals the page's (the program in tmux may
// still be drawing), then compares them, so a difference is shown whole.
// Without the scroll-back when the grid has changed width: the rows that
// left the screen are rewrapped by each emulator in its own way.
async function assertSameAsNative(native, web, { withScrollback = true } = {}) {
  const strip = (screen) => (withScrollback ? { scrolled: screen.scrolled, rows: screen.rows, cursor: screen.cursor }
    : { rows: screen.rows, cursor: screen.cursor });
  const expected = strip(web);
  const deadline = Date.now() + waitMilliseconds;
  let seen = strip(native.screen());
  while (Date.now() < deadline && !isDeepStrictEqual(seen, expected)) {
    await sleep(50);
    seen = strip(native.screen());
  }
  assert.deepStrictEqual(expected, seen, 'the page (actual) and the native program in tmux (expected) differ');
}

function isDeepStrictEqual(a, b) {
  return require('node:util').isDeepStrictEqual(a, b);
}

// A screen fixture of the end-to-end tests: '#' comments, 'cursor ROW COL',
// then the scrolled rows and the screen's rows between bars.
function loadScreenFixture(name, rows) {
  const text = fs.readFileSync(path.join(top, 'tests', 'e2e', 'fixtures', name), 'utf8');
  const lines = [];
  let cursor = null;
  for (const line of text.split('\n')) {
    if (line.startsWith('cursor ')) {
      const [row, column] = line.slice(7).split(' ').map(Number);
      cursor = { row, column };
    } else if (line.startsWith('|')) {
      lines.push(line.slice(1, line.lastIndexOf('|')).replace(/ +$/, ''));
    }
  }
  return { scrolled: lines.slice(0, lines.length - rows), rows: lines.slice(lines.length - rows), cursor };
}

module.exports = {
  top, pageFolder, emptyPageFolder, nativeProgram, waitMilliseconds,
  sleep, launchBrowser, openPage, webScreen, webIdle, webEnded, typeInto,
  NativeSession, assertSameAsNative, loadScreenFixture,
};
