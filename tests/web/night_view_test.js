// The page's Night view in headless Chromium: the form typed into as a
// person would, and what the page shows against the native planner
// (QUELMARIS_NATIVE_NIGHT) run with the same arguments: its JSON byte for
// byte, its chart's curves, its one-line refusals.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { top, launchBrowser, openPage, webIdle, webScreen, waitMilliseconds } = require('./support.js');

const nativeNight = process.env.QUELMARIS_NATIVE_NIGHT || path.join(top, 'build', 'quelmaris-night');
const screenshotFolder = process.env.QUELMARIS_SCREENSHOTS || path.join(top, 'build-web');

// The native planner: { status, output, error }.
function runNative(args) {
  const run = childProcess.spawnSync(nativeNight, args, { encoding: 'utf8', maxBuffer: 256 * 1024 * 1024 });
  return { status: run.status, output: run.stdout, error: run.stderr.trim() };
}

function polylines(svg) {
  return [...svg.matchAll(/<polyline\b[^>]*\bpoints="([^"]*)"/g)].map((match) => match[1]);
}

// The README's night at Pittsburgh, with a star by name and one by place.
const pittsburgh = {
  latitude: '40.4461', longitude: '-79.9822', height: '300', zone: 'America/New_York', date: '2020-07-14',
  objects: ['Vega', 'M 13=16:41:41.6,+36:27:41'], k: '0.2,0.3', maxAirmass: '2', step: '60',
};
const pittsburghArgs = ['--site', '40.4461,-79.9822,300', '--zone', 'America/New_York', '--date', '2020-07-14',
  '--object', 'Vega', '--object', 'M 13=16:41:41.6,+36:27:41', '--k', '0.2,0.3', '--max-airmass', '2',
  '--step', '60'];

const fieldIds = {
  latitude: '#nv-latitude', longitude: '#nv-longitude', height: '#nv-height', zone: '#nv-zone', date: '#nv-date',
  k: '#nv-k', minAltitude: '#nv-min-altitude', maxAirmass: '#nv-max-airmass', moonDistance: '#nv-moon-distance',
  step: '#nv-step', brighterThan: '#nv-brighter-than', top: '#nv-top', from: '#nv-from', to: '#nv-to',
  minWindow: '#nv-min-window',
};

// Opens the page and its Night view (a click on the view's button unless the
// link opened it), and records any dialog as a problem.
async function openNightView(browser, options = {}) {
  const opened = await openPage(browser, { query: '', ...options });
  opened.page.on('dialog', async (dialog) => {
    opened.problems.push(`dialog: ${dialog.message()}`);
    await dialog.dismiss();
  });
  if (await opened.page.$eval('#night-view', (view) => view.hidden)) await opened.page.click('#show-night-view');
  return opened;
}

// Types the values into the form field by field, as a person would (a
// click, select all, the text), the objects line by line; then Plan.
async function fillAndPlan(page, values, { tap = false } = {}) {
  const runs = await page.evaluate(() => window.quelmarisNightView.runs);
  // The catalogue first: its choice enables the fields that go with it.
  if ('catalog' in values) await page.select('#nv-catalog', values.catalog);
  // A season's fields shown, the night's date and step and the catalogue
  // unused.
  if ('season' in values && values.season !== await page.$eval('#nv-season', (box) => box.checked)) {
    await page.click('#nv-season');
  }
  if ('best' in values) await page.select('#nv-best', values.best);
  for (const [name, selector] of Object.entries(fieldIds)) {
    if (!(name in values)) continue;
    if (tap) await page.tap(selector);
    else await page.click(selector, { clickCount: 3 });
    await page.$eval(selector, (field) => field.select());
    await page.keyboard.press('Backspace');
    await page.keyboard.type(values[name]);
  }
  if (values.objects) {
    await page.click('#nv-objects');
    await page.$eval('#nv-objects', (field) => field.select());
    await page.keyboard.press('Backspace');
    for (const [index, line] of values.objects.entries()) {
      if (index > 0) await page.keyboard.press('Enter');
      await page.keyboard.type(line);
    }
  }
  if (tap) await page.tap('#nv-plan');
  else await page.click('#nv-plan');
  await waitForRuns(page, runs + 1);
}

async function waitForRuns(page, count) {
  await page.waitForFunction((n) => window.quelmarisNightView.runs >= n, { timeout: waitMilliseconds, polling: 20 },
    count);
  return page.evaluate(() => ({ ...window.quelmarisNightView, night: undefined }));
}

async function screenshot(page, name, options = {}) {
  fs.mkdirSync(screenshotFolder, { recursive: true });
  const file = path.join(screenshotFolder, name);
  await page.screenshot({ path: file, ...options });
  console.log(`screenshot: ${file}`);
}

let chromium;
before(async () => {
  chromium = await launchBrowser();
});
after(async () => {
  await chromium.close();
});

test('the form typed in: the native planner\'s JSON and chart, laid out as text, day and night', async () => {
  const { page, problems, requests } = await openNightView(chromium.browser,
    { before: (p) => p.setViewport({ width: 1280, height: 900 }) });
  try {
    // The terminal program went on as it was: the same grid, the same screen.
    await page.click('#show-terminal');
    await webIdle(page);
    const terminalBefore = await webScreen(page);
    await page.click('#show-night-view');
    await fillAndPlan(page, pittsburgh);
    const view = await page.evaluate(() => ({ ...window.quelmarisNightView, night: undefined }));
    assert.equal(view.lastError, null, view.lastError);
    const json = runNative([...pittsburghArgs, '--format', 'json']);
    assert.equal(json.status, 0, json.error);
    assert.equal(view.lastJson, json.output);
    const svg = runNative([...pittsburghArgs, '--format', 'svg']);
    assert.equal(view.lastSvg, svg.output);

    // The chart in the page is the planner's: its curves, point for point.
    const drawn = await page.$$eval('#nv-chart svg polyline', (lines) => lines.map((l) => l.getAttribute('points')));
    assert.ok(polylines(svg.output).length >= 3, 'the native chart has the Moon\'s and two objects\' curves');
    assert.deepEqual(drawn, polylines(svg.output));
    const size = await page.$eval('#nv-chart svg', (chart) => chart.getBoundingClientRect().width);
    assert.ok(size > 300, `the chart is ${size} px wide`);

    // The header, the windows and the table from the JSON.
    const night = JSON.parse(json.output);
    const text = await page.$eval('#nv-result', (result) => result.innerText);
    assert.match(text, /the night of Tuesday 2020-07-14/);
    assert.match(text, /Sun\s+sets 20:49:18, rises Wed 06:02:50/);
    assert.match(text, /Moon\s+sets 15:14:59, rises Wed 02:04:14/);
    assert.match(text, /22:47:51 to Wed 04:04:17, best Wed 00:23:38, air mass 1\.000/);
    const objectNames = await page.$$eval('#nv-windows h3', (names) => names.map((n) => n.textContent));
    assert.deepEqual(objectNames, ['Vega', 'M 13']);
    const rows = await page.$$eval('#nv-table tbody tr', (trs) => trs.map((tr) => tr.children[0].textContent));
    assert.deepEqual(rows, night.rows.map((row) => row.local.slice(11, 16)));

    await screenshot(page, 'night-view.png');

    // OpenNGC credited as its licence asks, in sight beside the night.
    const credit = await page.$eval('#nv-credit', (p) => {
      const box = p.getBoundingClientRect();
      return { text: p.textContent.replace(/\s+/g, ' ').trim(), links: [...p.querySelectorAll('a')].map((a) => a.href),
        shown: box.width > 0 && box.height > 0 && getComputedStyle(p).visibility === 'visible' };
    });
    assert.deepEqual(credit, {
      text: 'Deep-sky objects: OpenNGC by Mattia Verga, CC BY-SA 4.0.',
      links: ['https://github.com/mattiaverga/OpenNGC', 'https://creativecommons.org/licenses/by-sa/4.0/'],
      shown: true,
    });

    // Night: the page deep red, and the chart drawn again with --night.
    await page.click('#night');
    await page.waitForFunction(() => window.quelmarisNightView.lastSvg.includes('#000'), { timeout: waitMilliseconds });
    const nightSvg = runNative([...pittsburghArgs, '--format', 'svg', '--night']);
    assert.equal(await page.evaluate(() => window.quelmarisNightView.lastSvg), nightSvg.output);
    assert.deepEqual(await page.$$eval('#nv-chart svg polyline', (l) => l.map((x) => x.getAttribute('points'))),
      polylines(nightSvg.output));
    assert.equal(await page.evaluate(() => getComputedStyle(document.body).color), 'rgb(160, 0, 0)');
    await screenshot(page, 'night-view-night.png');
    await page.click('#night');

    await page.click('#show-terminal');
    await webIdle(page);
    assert.deepEqual(await webScreen(page), terminalBefore);
    assert.equal(await page.evaluate(() => window.quelmarisPage.state), 'running');

    // Only the page's own files, the planner's among them, and nothing else.
    const files = requests.filter((url) => url.startsWith('file:')).map((url) => path.basename(new URL(url).pathname));
    assert.ok(files.includes('quelmaris-night.js'));
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('a refusal is the planner\'s own line beside the form, and the view keeps working', async () => {
  const { page, problems } = await openNightView(chromium.browser);
  try {
    const cases = [
      [{ ...pittsburgh, latitude: '95' }, pittsburghArgs.map((a) => (a === '40.4461,-79.9822,300' ? '95,-79.9822,300' : a))],
      [{ ...pittsburgh, zone: 'Mars/Olympus_Mons' }, pittsburghArgs.map((a) => (a === 'America/New_York' ? 'Mars/Olympus_Mons' : a))],
      [{ ...pittsburgh, objects: ['Vega', 'Nosuchstar'] }, pittsburghArgs.map((a) => (a === 'M 13=16:41:41.6,+36:27:41' ? 'Nosuchstar' : a))],
      // A misspelt planet, with the three nearest names of every catalogue;
      // a common name that two objects share.
      [{ ...pittsburgh, objects: ['Jupitr'] }, [...pittsburghArgs.slice(0, 6), '--object', 'Jupitr',
        ...pittsburghArgs.slice(10)]],
      [{ ...pittsburgh, objects: ['Vega', 'Eagle Nebula'] }, pittsburghArgs.map((a) => (a === 'M 13=16:41:41.6,+36:27:41' ? 'Eagle Nebula' : a))],
    ];
    const shown = () => page.evaluate(() => ({
      message: document.getElementById('nv-message').textContent,
      night: !document.getElementById('nv-result').hidden,
      link: !document.getElementById('nv-link').hidden,
    }));
    for (const [values, args] of cases) {
      await fillAndPlan(page, pittsburgh);
      assert.deepEqual(await shown(), { message: '', night: true, link: true });
      await fillAndPlan(page, values);
      const native = runNative([...args, '--format', 'json']);
      assert.equal(native.status, 2);
      // The refusal alone: the night before it is no longer shown.
      assert.deepEqual(await shown(), { message: native.error, night: false, link: false });
    }
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('a catalogue chosen: the planner\'s listing of what is up tonight, its lines and chart, and its link',
  async () => {
    const { page, problems } = await openNightView(chromium.browser);
    try {
      // The objects typed stay in the form, unplanned, while a catalogue is
      // chosen; its fields are for a catalogue only.
      assert.deepEqual(await page.$eval('#nv-brighter-than', (field) => field.disabled), true);
      await fillAndPlan(page, pittsburgh);
      const listing = { ...pittsburgh, objects: undefined, catalog: 'messier', brighterThan: '7', top: '5' };
      await fillAndPlan(page, listing);
      assert.deepEqual(await page.$eval('#nv-objects', (field) => [field.disabled, field.value]),
        [true, pittsburgh.objects.join('\n')]);
      const args = [...pittsburghArgs.slice(0, 6), '--catalog', 'messier', '--brighter-than', '7', '--top', '5',
        ...pittsburghArgs.slice(10)];
      const view = await page.evaluate(() => ({ ...window.quelmarisNightView, night: undefined }));
      assert.equal(view.lastError, null, view.lastError);
      const json = runNative([...args, '--format', 'json']);
      assert.equal(json.status, 0, json.error);
      assert.equal(view.lastJson, json.output);
      assert.equal(view.lastSvg, runNative([...args, '--format', 'svg']).output);
      const listed = JSON.parse(json.output).objects.map((object) => object.name);
      assert.ok(listed.length >= 1 && listed.length <= 5, listed.join(', '));
      // Every line of the native text, word for word, and no table.
      const shown = await viewText(page);
      const native = nativeText(args);
      assert.deepEqual(words(shown.before), words(native.rest.map((block) => block.join('\n')).join('\n')));
      assert.deepEqual(shown.rows, []);
      for (const name of listed) assert.ok(shown.before.includes(name), `${name} listed`);

      // The link gives the same listing in a fresh browser.
      const href = await page.$eval('#nv-link', (a) => a.href);
      const opened = await openLink(new URL(href).search.slice(1));
      try {
        assert.equal(opened.view.lastJson, json.output);
        assert.equal(await opened.page.$eval('#nv-catalog', (select) => select.value), 'messier');
      } finally {
        await opened.close();
      }

      // A bad --top is the planner's own line; no catalogue plans the
      // objects again.
      await fillAndPlan(page, { ...listing, top: '0' });
      const refused = runNative(args.map((arg, i) => (args[i - 1] === '--top' ? '0' : arg)));
      assert.equal(refused.status, 2);
      assert.equal(await page.$eval('#nv-message', (m) => m.textContent), refused.error);
      await fillAndPlan(page, { catalog: '' });
      assert.equal(await page.evaluate(() => window.quelmarisNightView.lastJson),
        runNative([...pittsburghArgs, '--format', 'json']).output);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

test('element lines pasted: comets and minor planets planned and listed as the native planner does from a file',
  async () => {
    const { page, problems } = await openNightView(chromium.browser);
    try {
      const lines = fs.readFileSync(path.join(top, 'tests', 'cross', 'night-elements'), 'utf8');
      const file = path.join(fs.mkdtempSync(path.join(require('node:os').tmpdir(), 'elements-')), 'elements.txt');
      fs.writeFileSync(file, lines);
      // Pasted as a whole: the lines keep their columns, a comet's leading
      // blanks among them.
      await page.$eval('#nv-elements', (field, text) => {
        field.value = text;
        field.dispatchEvent(new Event('input'));
      }, lines);
      const night = {
        latitude: '31.96', longitude: '-111.6', height: '2096', zone: 'America/Phoenix', date: '2023-01-20',
        objects: ['C/2022 E3', '(433) Eros'], k: '0.15', maxAirmass: '', step: '60', catalog: '',
      };
      await fillAndPlan(page, night);
      const args = ['--site', '31.96,-111.6,2096', '--zone', 'America/Phoenix', '--date', '2023-01-20',
        '--elements', file, '--object', 'C/2022 E3', '--object', '(433) Eros', '--k', '0.15', '--step', '60'];
      let view = await page.evaluate(() => ({ ...window.quelmarisNightView, night: undefined }));
      assert.equal(view.lastError, null, view.lastError);
      const json = runNative([...args, '--format', 'json']);
      assert.equal(json.status, 0, json.error);
      assert.equal(view.lastJson, json.output);
      assert.deepEqual(JSON.parse(view.lastJson).objects.map((o) => [o.name, o.type]),
        [['C/2022 E3 (ZTF)', 'comet'], ['(433) Eros', 'minor planet']]);
      assert.equal(view.lastSvg, runNative([...args, '--format', 'svg']).output);
      await screenshot(page, 'night-view-elements.png', { fullPage: true });

      // The pasted bodies listed.
      await fillAndPlan(page, { catalog: 'elements', brighterThan: '14' });
      view = await page.evaluate(() => ({ ...window.quelmarisNightView, night: undefined }));
      const listing = runNative([...args.slice(0, 8), '--catalog', 'elements', '--brighter-than', '14', '--k', '0.15',
        '--step', '60', '--format', 'json']);
      assert.equal(listing.status, 0, listing.error);
      assert.equal(view.lastJson, listing.output);
      assert.ok(JSON.parse(listing.output).objects.length >= 1);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });

test('a browser that cannot inflate the programs: the terminal and the Night view say so, and nothing waits', async () => {
  const { page, problems } = await openNightView(chromium.browser, {
    before: (p) => p.evaluateOnNewDocument(() => {
      delete window.DecompressionStream;
    }),
  });
  try {
    await page.click('#show-terminal');
    await page.waitForFunction(() => window.quelmarisPage.state === 'ended', { timeout: waitMilliseconds });
    const screen = await webScreen(page);
    const reason = 'this browser cannot inflate the program (no DecompressionStream)';
    // The line as wrapped at the grid's width.
    assert.ok(screen.rows.join('').includes(`The program could not be started: ${reason}`), screen.rows.join('\n'));
    assert.equal(await page.$eval('#restart', (button) => getComputedStyle(button).visibility), 'visible');
    await page.click('#show-night-view');
    await fillAndPlan(page, pittsburgh);
    const shown = await page.evaluate(() => ({
      message: document.getElementById('nv-message').textContent,
      night: !document.getElementById('nv-result').hidden,
    }));
    assert.deepEqual(shown, { message: `The planner could not be loaded in this browser: ${reason}.`, night: false });
    // The reasons in the console, and nothing else.
    assert.equal(problems.length, 2, problems.join('\n'));
    assert.ok(problems.every((problem) => problem.startsWith('console error: ') && problem.includes(reason)),
      problems.join('\n'));
  } finally {
    await page.close();
  }
});

test('an object named as markup shows as those characters in the table and the chart', async () => {
  const { page, problems } = await openNightView(chromium.browser);
  const name = '<img src=x onerror=alert(1)>';
  try {
    await fillAndPlan(page, { ...pittsburgh, objects: [`${name}=16:41:41.6,+36:27:41`] });
    assert.equal(await page.evaluate(() => window.quelmarisNightView.lastError), null);
    assert.deepEqual(await page.$$eval('#nv-table th.name', (th) => th.map((x) => x.textContent)), [name]);
    assert.deepEqual(await page.$$eval('#nv-windows h3', (h) => h.map((x) => x.textContent)), [name]);
    const chartTexts = await page.$$eval('#nv-chart svg text', (texts) => texts.map((t) => t.textContent));
    assert.ok(chartTexts.includes(name), `the chart's labels: ${JSON.stringify(chartTexts)}`);
    assert.equal(await page.$$eval('img', (images) => images.length), 0);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('a link reopened in a fresh browser, in another zone, gives the same night; the site and objects are kept',
  async () => {
    // The zone and date left to their defaults: the browser's zone, tonight.
    const { page, problems } = await openNightView(chromium.browser,
      { before: (p) => p.emulateTimezone('Europe/Berlin') });
    let href;
    let first;
    try {
      await fillAndPlan(page, { latitude: '52.52', longitude: '13.405', height: '', objects: ['Deneb', 'Altair'], k: '0.25' });
      first = await page.evaluate(() => window.quelmarisNightView);
      assert.equal(first.lastError, null, first.lastError);
      assert.equal(first.night.zone, 'Europe/Berlin');
      href = await page.$eval('#nv-link', (a) => a.href);
      const query = new URL(href).searchParams;
      assert.equal(query.get('zone'), 'Europe/Berlin');
      assert.equal(query.get('date'), first.night.date);
      // Tonight by the planner's own rule: the native planner in the same
      // zone, at the same moment, without --date (unless the run straddles
      // the moment the rule changes its answer, the same night).
      const native = runNative(['--site', '52.52,13.405', '--zone', 'Europe/Berlin', '--object', 'Deneb',
        '--object', 'Altair', '--k', '0.25', '--format', 'json']);
      assert.equal(native.output, first.lastJson);
      assert.deepEqual(query.getAll('object'), ['Deneb', 'Altair']);

      // The same page again: the site and objects come back from storage.
      await page.reload({ waitUntil: 'load' });
      await page.click('#show-night-view');
      assert.deepEqual(await page.evaluate(() => [document.getElementById('nv-latitude').value,
        document.getElementById('nv-longitude').value, document.getElementById('nv-objects').value]),
      ['52.52', '13.405', 'Deneb\nAltair']);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }

    const context = await chromium.browser.createBrowserContext();
    try {
      const fresh = await context.newPage();
      const freshProblems = [];
      fresh.on('console', (m) => { if (m.type() === 'error' || m.type() === 'warn') freshProblems.push(m.text()); });
      fresh.on('pageerror', (error) => freshProblems.push(error.message));
      await fresh.emulateTimezone('America/Chicago');
      await fresh.goto(href, { waitUntil: 'load' });
      const again = await waitForRuns(fresh, 1);
      assert.equal(again.lastJson, first.lastJson);
      assert.equal(again.lastSvg, first.lastSvg);
      assert.equal(await fresh.$eval('#night-view', (v) => v.hidden), false);
      assert.deepEqual(freshProblems, []);
    } finally {
      await context.close();
    }
  });

test('a malformed link or stored value shows the form with a message', async () => {
  const links = [
    ['site=40.4', /site is not LATITUDE,LONGITUDE/],
    ['site=40,-79&colour=red', /"colour" is not a setting/],
    ['site=40,-79&zone=UTC&zone=UTC', /"zone" more than once/],
    ['site=40,-79&moon-down=yes', /moon-down/],
    ['site=40,-79&date=%E0%A4%A', null],  // a broken escape: the planner's refusal of the date
  ];
  for (const [query, expected] of links) {
    const { page, problems } = await openPage(chromium.browser, { query });
    try {
      await page.waitForFunction(() => document.getElementById('nv-message').textContent !== '',
        { timeout: waitMilliseconds });
      const shown = await page.evaluate(() => ({
        view: !document.getElementById('night-view').hidden,
        form: document.getElementById('nv-form').getBoundingClientRect().height > 0,
        message: document.getElementById('nv-message').textContent,
      }));
      assert.equal(shown.view && shown.form, true, query);
      if (expected) assert.match(shown.message, expected);
      else assert.match(shown.message, /^quelmaris-night: --date/);
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  }

  const context = await chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.goto('file://' + path.join(process.env.QUELMARIS_PAGE || path.join(top, 'build-web', 'page'),
      'index.html'), { waitUntil: 'load' });
    for (const stored of ['{"latitude": 4', '{"latitude": 40, "objects": "Vega"}', '[1,2]']) {
      await page.evaluate((text) => localStorage.setItem('quelmaris-night-form', text), stored);
      await page.reload({ waitUntil: 'load' });
      await page.click('#show-night-view');
      const message = await page.$eval('#nv-message', (m) => m.textContent);
      assert.match(message, /could not be read/, stored);
      assert.equal(await page.$eval('#nv-form', (f) => f.getBoundingClientRect().height > 0), true);
    }
  } finally {
    await context.close();
  }
});

test('on a phone held upright: the night before the table, the chart\'s text readable, day and night', async () => {
  const { KnownDevices } = require(path.join(top, 'web', 'node_modules', 'puppeteer-core'));
  const { page, problems } = await openNightView(chromium.browser,
    { before: (p) => p.emulate(KnownDevices['Pixel 5']) });
  try {
    await fillAndPlan(page, pittsburgh, { tap: true });
    assert.equal(await page.evaluate(() => window.quelmarisNightView.lastError), null);
    const layout = await page.evaluate(() => {
      const top = (id) => document.getElementById(id).getBoundingClientRect().top;
      const view = document.getElementById('night-view');
      const box = document.getElementById('nv-table-box');
      const chart = document.getElementById('nv-chart');
      return {
        order: ['nv-header', 'nv-windows', 'nv-chart', 'nv-table-box'].map(top),
        pageWidth: document.documentElement.scrollWidth,
        windowWidth: window.innerWidth,
        viewWidth: view.scrollWidth,
        viewBox: view.clientWidth,
        chartBoxWidth: chart.getBoundingClientRect().width,
        chartScrolls: chart.scrollWidth > chart.clientWidth,
        // The chart's smallest text as drawn: its font size in the chart's
        // units times the chart's scale on the screen (turned or not).
        smallestText: Math.min(...[...document.querySelectorAll('#nv-chart svg text')].map((text) => {
          const scale = text.getScreenCTM();
          return parseFloat(getComputedStyle(text).fontSize) * Math.hypot(scale.a, scale.b);
        })),
        tableScrolls: box.scrollWidth > box.clientWidth,
      };
    });
    const sorted = [...layout.order].sort((a, b) => a - b);
    assert.deepEqual(layout.order, sorted, 'header, windows, chart, table, from the top');
    assert.ok(layout.pageWidth <= layout.windowWidth, `the page is ${layout.pageWidth} px wide in ${layout.windowWidth}`);
    assert.ok(layout.viewWidth <= layout.viewBox, `the view is ${layout.viewWidth} px wide in ${layout.viewBox}`);
    // The chart at its own width, in a box of the window's that scrolls.
    assert.ok(layout.chartBoxWidth <= layout.windowWidth);
    assert.equal(layout.chartScrolls, true, 'the chart scrolls sideways in its own box');
    assert.ok(layout.smallestText >= 10, `the chart's smallest text is ${layout.smallestText.toFixed(1)} px`);
    assert.equal(layout.tableScrolls, true, 'the wide table scrolls in its own box');
    await screenshot(page, 'night-view-phone.png', { fullPage: true });
    await page.tap('#night');
    await page.waitForFunction(() => window.quelmarisNightView.lastSvg.includes('#000'), { timeout: waitMilliseconds });
    await screenshot(page, 'night-view-phone-night.png', { fullPage: true });
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

test('"use my location": only where the browser has geolocation, asked only on the click', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      window.locationAsked = 0;
      const original = navigator.geolocation.getCurrentPosition.bind(navigator.geolocation);
      navigator.geolocation.getCurrentPosition = (...args) => {
        window.locationAsked += 1;
        return original(...args);
      };
    });
    await context.overridePermissions('file://', ['geolocation']);
    await page.setGeolocation({ latitude: -31.2733, longitude: 149.0617, accuracy: 10 });
    await page.goto('file://' + path.join(process.env.QUELMARIS_PAGE || path.join(top, 'build-web', 'page'),
      'index.html'), { waitUntil: 'load' });
    await page.click('#show-night-view');
    assert.equal(await page.evaluate(() => window.locationAsked), 0);
    await page.click('#nv-locate');
    await page.waitForFunction(() => document.getElementById('nv-latitude').value !== '', { timeout: waitMilliseconds });
    assert.deepEqual(await page.evaluate(() => [window.locationAsked, document.getElementById('nv-latitude').value,
      document.getElementById('nv-longitude').value]), [1, '-31.2733', '149.0617']);

    // Without geolocation, no button.
    const without = await context.newPage();
    await without.evaluateOnNewDocument(() => {
      delete Navigator.prototype.geolocation;
    });
    await without.goto('file://' + path.join(process.env.QUELMARIS_PAGE || path.join(top, 'build-web', 'page'),
      'index.html'), { waitUntil: 'load' });
    await without.click('#show-night-view');
    assert.equal(await without.$eval('#nv-locate', (button) => button.hidden), true);
  } finally {
    await context.close();
  }
});

// ---------------------------------------------------------------------------
// Nights opened by link, and what the view shows of them against the
// native planner's text.

// A night as the planner's arguments and as a link's query.
function nightArgs(night) {
  const args = ['--site', night.site, '--zone', night.zone, '--date', night.date];
  for (const object of night.objects) args.push('--object', object);
  for (const [name, option] of [['k', '--k'], ['maxAirmass', '--max-airmass'], ['minAltitude', '--min-altitude'],
    ['dark', '--dark'], ['moonDistance', '--moon-distance'], ['step', '--step'], ['catalog', '--catalog'],
    ['brighterThan', '--brighter-than'], ['top', '--top']]) {
    if (night[name]) args.push(option, night[name]);
  }
  return args;
}

function nightQuery(night) {
  const query = new URLSearchParams({ site: night.site, zone: night.zone, date: night.date });
  for (const object of night.objects) query.append('object', object);
  for (const [name, parameter] of [['k', 'k'], ['maxAirmass', 'max-airmass'], ['minAltitude', 'min-altitude'],
    ['dark', 'dark'], ['moonDistance', 'moon-distance'], ['step', 'step'], ['catalog', 'catalog'],
    ['brighterThan', 'brighter-than'], ['top', 'top']]) {
    if (night[name]) query.set(parameter, night[name]);
  }
  return query.toString();
}

// Opens a link in a browser context of its own (its own storage) and waits
// until its night is shown or refused.
async function openLink(query, { context } = {}) {
  const own = context || await chromium.browser.createBrowserContext();
  const { page, problems } = await openPage(own, { query });
  const view = await waitForRuns(page, 1);
  return { page, problems, view, close: () => (context ? page.close() : own.close()) };
}

const words = (text) => text.split(/\s+/).filter(Boolean);

// The native text in blocks of lines (between blank lines): the tables,
// whose second line names the Local column, and the rest.
function nativeText(args) {
  const run = runNative([...args, '--format', 'text']);
  assert.equal(run.status, 0, run.error);
  const blocks = run.output.split('\n\n').map((block) => block.split('\n').filter((line) => line !== ''))
    .filter((block) => block.length);
  const tables = blocks.filter((block) => block.length > 1 && block[1].startsWith('Local '));
  return { output: run.output, tables, rest: blocks.filter((block) => !tables.includes(block)) };
}

// What the view shows: its text above the table, and the table's cells.
function viewText(page) {
  return page.evaluate(() => ({
    before: ['nv-header', 'nv-windows', 'nv-caption'].map((id) => document.getElementById(id).innerText).join('\n'),
    names: [...document.querySelectorAll('#nv-table th.name')].map((th) => th.textContent),
    heads: [...document.querySelectorAll('#nv-table thead tr:last-child th')].map((th) => th.textContent),
    rows: [...document.querySelectorAll('#nv-table tbody tr')].map((tr) => [...tr.children].map((td) => td.textContent)),
  }));
}

// The view reads word for word as the native text: every line above the
// table, the columns' names, and each row, the clock's cells of the text's
// first table followed by every table's objects' cells.
function assertSameAsText(shown, native, where) {
  assert.deepEqual(words(shown.before), words(native.rest.map((block) => block.join('\n')).join('\n')), where);
  const clock = 5;
  const tables = native.tables;
  assert.deepEqual(shown.heads, [...words(tables[0][1]).slice(0, clock), ...tables.flatMap((t) => words(t[1]).slice(clock))],
    where);
  assert.equal(shown.rows.length, tables[0].length - 2, where);
  shown.rows.forEach((cells, r) => {
    const clockWords = words(cells.slice(0, clock).join(' ')).length;
    const expected = [...words(tables[0][r + 2]).slice(0, clockWords),
      ...tables.flatMap((table) => words(table[r + 2]).slice(clockWords))];
    assert.deepEqual(words(cells.join(' ')), expected, `${where}, row ${r + 1}`);
  });
}

const readmeNight = {
  site: '40.4461,-79.9822,300', zone: 'America/New_York', date: '2020-07-14', objects: ['Vega'], k: '0.2',
  maxAirmass: '2',
};
// The clocks go back at 02:00 EDT: the hour from 01:00 read twice, the
// zone's abbreviation on those readings; two objects, two text tables.
const fallBackNight = {
  site: '40.7,-74', zone: 'America/New_York', date: '2024-11-02', objects: ['Vega', 'Capella'],
};

test('the view shows the native text\'s lines and cells, word for word', async () => {
  const longName = 'The brightest star of the Summer Triangle, high overhead at midnight in June, called Vega';
  const nights = [
    ['the README\'s night', readmeNight],
    ['the night the clocks go back', fallBackNight],
    // No astronomical darkness; a name longer than a line, cut; a step of
    // 30 s, the table's times to the second.
    ['London at midsummer', { site: '51.4779,-0.0015', zone: 'Europe/London', date: '2021-06-21',
      objects: [`${longName}=18:36:56.34,+38:47:01.3`], step: '0.5' }],
    // A planet, the Moon as a target, and the deep sky by its Messier
    // number, its NGC number and a common name.
    ['a planet, the Moon and the deep sky', { ...readmeNight, objects: ['Jupiter', 'Moon', 'M 13', 'NGC 7000',
      'Orion Nebula'], step: '60' }],
    // Four k values: each object's columns run on into the next text
    // table; the clocks go back at Paranal.
    ['Paranal, four k values', { site: '-24.6272,-70.4042,2635', zone: 'America/Santiago', date: '2021-04-03',
      objects: ['Canopus', 'LMC=05:23:34.5,-69:45:22'], k: '0.1,0.2,0.3,0.4', dark: 'nautical',
      moonDistance: '30' }],
  ];
  for (const [where, night] of nights) {
    const opened = await openLink(nightQuery(night));
    try {
      assert.equal(opened.view.lastError, null, `${where}: ${opened.view.lastError}`);
      const native = nativeText(nightArgs(night));
      const shown = await viewText(opened.page);
      assertSameAsText(shown, native, where);
      if (night === fallBackNight) {
        assert.match(shown.before, /EDT \(UTC-04:00\) until Sun 02:00, then EST \(UTC-05:00\)/);
        assert.deepEqual(shown.names, ['Vega', 'Capella']);
        assert.deepEqual(shown.rows.filter((cells) => / E[DS]T$/.test(cells[0])).map((cells) => cells[0]),
          ['01:00 EDT', '01:15 EDT', '01:30 EDT', '01:45 EDT', '01:00 EST', '01:15 EST', '01:30 EST', '01:45 EST']);
      }
      if (night === readmeNight) {
        assert.match(shown.before, /RA 18:36:56\.34, Dec \+38:47:01\.3 \(J2000\)/);
        assert.match(shown.before, /k 0\.2: A 0\.\d{4}, 0\.\d{3} mag beyond the zenith/);
        assert.match(shown.before, /EDT \(UTC-04:00\)/);
      }
      if (where === 'a planet, the Moon and the deep sky') {
        // OpenNGC's Orion Nebula is M 42.
        assert.deepEqual(shown.names, ['Jupiter', 'Moon', 'M 13', 'NGC 7000', 'M 42']);
        assert.match(shown.before, /globular cluster, magnitude 5\.8/);
      }
      if (where === 'London at midsummer') {
        assert.match(shown.before, /no astronomical darkness tonight/);
        assert.equal(shown.names.length, 1);
        assert.ok(shown.names[0].endsWith('...') && longName.startsWith(shown.names[0].slice(0, -3)), shown.names[0]);
        assert.ok(shown.rows.every((cells) => /^\d\d:\d\d:\d\d/.test(cells[0])), 'the times to the second');
      }
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  }
});

test('a link shows its night and leaves the site and objects kept in the browser as they were', async () => {
  const context = await chromium.browser.createBrowserContext();
  try {
    const { page, problems } = await openNightView(context);
    await fillAndPlan(page, { latitude: '52.52', longitude: '13.405', height: '', zone: 'Europe/Berlin',
      date: '2021-03-27', objects: ['Deneb', 'Altair'] });
    assert.equal(await page.evaluate(() => window.quelmarisNightView.lastError), null);
    const stored = () => page.evaluate(() => localStorage.getItem('quelmaris-night-form'));
    const kept = await stored();
    assert.deepEqual(JSON.parse(kept),
      { latitude: '52.52', longitude: '13.405', height: '', objects: 'Deneb\nAltair', elements: '' });

    // Someone's link: its night, its site and objects in the form, and the
    // storage as it was.
    await page.goto(new URL(`?${nightQuery(readmeNight)}`, page.url()).href, { waitUntil: 'load' });
    const view = await waitForRuns(page, 1);
    assert.equal(view.lastJson, runNative([...nightArgs(readmeNight), '--format', 'json']).output);
    assert.equal(await page.$eval('#nv-objects', (field) => field.value), 'Vega');
    assert.equal(await stored(), kept);

    // The page opened again without a link: the kept site and objects.
    await page.goto(page.url().replace(/\?.*$/, ''), { waitUntil: 'load' });
    await page.click('#show-night-view');
    assert.deepEqual(await page.evaluate(() => ['nv-latitude', 'nv-longitude', 'nv-objects']
      .map((id) => document.getElementById(id).value)), ['52.52', '13.405', 'Deneb\nAltair']);

    // Planned from the form, the link's site and objects are the user's.
    await page.goto(new URL(`?${nightQuery(readmeNight)}`, page.url()).href, { waitUntil: 'load' });
    await waitForRuns(page, 1);
    await page.click('#nv-plan');
    await waitForRuns(page, 2);
    assert.deepEqual(JSON.parse(await stored()),
      { latitude: '40.4461', longitude: '-79.9822', height: '300', objects: 'Vega', elements: '' });
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a value with a control character is one argument, refused in the planner\'s words; a link\'s dark is the planner\'s',
  async () => {
    const base = { site: '40.4461,-79.9822,300', zone: 'America/New_York', date: '2020-07-14', objects: ['Vega'] };
    const nativeError = (night) => {
      const run = runNative([...nightArgs(night), '--format', 'json']);
      assert.equal(run.status, 2, run.output);
      return run.error;
    };
    const cases = [
      // A NUL, which no native command line can hold: the refusal the
      // planner gives a name with any control character.
      [{ ...base, objects: ['Vega\0--model\0calculator'] },
        'quelmaris-night: --object: the name "Vega\\x00--model\\x00calculator" holds a control character ' +
        '(the 1st --object)'],
      [{ ...base, objects: ['Vega', 'A\tB'] }, nativeError({ ...base, objects: ['Vega', 'A\tB'] })],
      [{ ...base, objects: ['Vega\n--model calculator'] }, nativeError({ ...base, objects: ['Vega\n--model calculator'] })],
      [{ ...base, site: '40\u0001--model,-79.9822' }, nativeError({ ...base, site: '40\u0001--model,-79.9822' })],
      [{ ...base, zone: 'UTC\u0001--model' }, nativeError({ ...base, zone: 'UTC\u0001--model' })],
      [{ ...base, date: '2020-07-14\0' }, nativeError({ ...base, date: '2020-07-14\u0001' })],
      [{ ...base, k: '0.2\0--model\0calculator' }, nativeError({ ...base, k: '0.2\u0001' })],
      [{ ...base, dark: 'bright' }, nativeError({ ...base, dark: 'bright' })],
    ];
    for (const [night, expected] of cases) {
      const opened = await openLink(nightQuery(night));
      try {
        const shown = await opened.page.evaluate(() => ({
          message: document.getElementById('nv-message').textContent,
          night: !document.getElementById('nv-result').hidden,
          link: !document.getElementById('nv-link').hidden,
          json: window.quelmarisNightView.lastJson,
        }));
        assert.deepEqual(shown, { message: expected, night: false, link: false, json: null }, JSON.stringify(night));
        assert.deepEqual(opened.problems, []);
      } finally {
        await opened.close();
      }
    }

    // The same NUL kept in the browser's storage, planned from the form.
    const context = await chromium.browser.createBrowserContext();
    try {
      const { page } = await openNightView(context);
      await page.evaluate(() => localStorage.setItem('quelmaris-night-form',
        JSON.stringify({ latitude: '40.4461', longitude: '-79.9822', height: '300', objects: 'Vega\0--model\0calculator' })));
      await page.reload({ waitUntil: 'load' });
      await page.click('#show-night-view');
      await fillAndPlan(page, { zone: 'America/New_York', date: '2020-07-14' });
      assert.equal(await page.$eval('#nv-message', (m) => m.textContent), cases[0][1]);
      // A field of the site holding the comma that joins them: refused,
      // not read as the next field (40, 5 and -79.9822 as the height).
      await fillAndPlan(page, { latitude: '40,5', objects: ['Vega'] });
      assert.equal(await page.$eval('#nv-message', (m) => m.textContent),
        'The latitude "40,5" holds a comma: a decimal point (40.5) or D:M:S (40:30:00).');
      assert.equal(await page.$eval('#nv-result', (r) => r.hidden), true);
    } finally {
      await context.close();
    }

    // Every dark the planner takes, astronomical (its default) among them.
    for (const dark of ['astronomical', 'nautical', 'civil']) {
      const night = { ...base, dark };
      const opened = await openLink(nightQuery(night));
      try {
        assert.equal(opened.view.lastError, null, `dark=${dark}: ${opened.view.lastError}`);
        assert.equal(opened.view.lastJson, runNative([...nightArgs(night), '--format', 'json']).output);
        assert.equal(await opened.page.$eval('#nv-dark', (select) => select.selectedOptions[0].textContent), dark);
      } finally {
        await opened.close();
      }
    }
  });

test('a night whose table is too large for the page is refused at once, its size and the limit said', async () => {
  const objects = Array.from({ length: 500 }, (_, i) => `S${i}=${(i * 0.048).toFixed(3)},${(-60 + i * 0.28).toFixed(2)}`);
  const { page, problems } = await openNightView(chromium.browser);
  try {
    await page.$eval('#nv-objects', (field, text) => { field.value = text; }, objects.join('\n'));
    await fillAndPlan(page, { latitude: '40.4461', longitude: '-79.9822', height: '300', zone: 'America/New_York',
      date: '2020-07-14', step: '1' });
    const shown = await page.evaluate(() => ({
      message: document.getElementById('nv-message').textContent,
      night: !document.getElementById('nv-result').hidden,
      limit: window.quelmarisNightView.mostCells,
    }));
    assert.equal(shown.night, false);
    const said = /would have about ([\d,]+) cells \(([\d,]+) rows of ([\d,]+) columns\); the Night view draws at most ([\d,]+)\./
      .exec(shown.message);
    assert.ok(said, shown.message);
    const [cells, , columns, limit] = said.slice(1).map((n) => Number(n.replace(/,/g, '')));
    assert.equal(limit, shown.limit);
    // The native table's size: its rows times the clock's 5 columns and
    // each object's 5 (HA, Alt, Az, X, MoonD).
    const args = ['--site', '40.4461,-79.9822,300', '--zone', 'America/New_York', '--date', '2020-07-14',
      ...objects.flatMap((object) => ['--object', object]), '--step', '1', '--format', 'csv'];
    const rows = (runNative(args).output.trim().split('\n').length - 1) / objects.length;  // a line an object
    assert.ok(Number.isInteger(rows) && rows > 500, `${rows} rows`);
    assert.equal(columns, 5 + 500 * 5);
    assert.ok(Math.abs(cells - rows * columns) <= columns, `said ${cells}, the native table ${rows * columns}`);
    assert.ok(cells > limit);
    // The same objects an hour apart: a table within the limit, drawn.
    await fillAndPlan(page, { step: '60' });
    assert.equal(await page.evaluate(() => window.quelmarisNightView.lastError), null);
    const drawn = await page.evaluate(() => document.querySelectorAll('#nv-table td').length);
    assert.ok(drawn > 500 * 5 && drawn <= limit, `${drawn} cells`);
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// The pixels of a PNG screenshot, decoded by the browser in a blank page:
// [r, g, b, a, r, g, b, a, ...].
async function pixelsOf(png) {
  const page = await chromium.browser.newPage();
  try {
    return await page.evaluate(async (base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const context = canvas.getContext('2d');
      context.drawImage(bitmap, 0, 0);
      return [...context.getImageData(0, 0, bitmap.width, bitmap.height).data];
    }, Buffer.from(png).toString('base64'));
  } finally {
    await page.close();
  }
}

test('at night the form and its checkboxes, checked or not, are red on black', async () => {
  const { page, problems } = await openNightView(chromium.browser);
  try {
    // Night, whatever the page kept from before.
    if (!(await page.$eval('#night', (box) => box.checked))) await page.click('#night');
    // Every pixel of the form and the footer: green and blue at most half
    // the red (with 2 levels for the edges' smoothing).
    const assertRed = async (selector, where) => {
      const pixels = await pixelsOf(await (await page.$(selector)).screenshot());
      let reddest = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        const [r, g, b] = pixels.slice(i, i + 3);
        assert.ok(g <= r / 2 + 2 && b <= r / 2 + 2, `${where}: a pixel ${r},${g},${b}`);
        reddest = Math.max(reddest, r);
      }
      return reddest;
    };
    for (const checked of [false, true]) {
      await page.$eval('#nv-moon-down', (box, on) => { box.checked = on; }, checked);
      // The box is drawn, its edge as bright as the text (#a00000).
      assert.ok(await assertRed('#nv-moon-down', `Moon down, checked ${checked}`) >= 128);
      await assertRed('#nv-form', `the form, Moon down checked ${checked}`);
    }
    assert.ok(await assertRed('#night', 'the Night switch') >= 128);
    await assertRed('footer', 'the footer');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});

// ---------------------------------------------------------------------------
// A season: the planner's text and chart for every night from one evening to
// another.

// What the view shows of a season: the header's and the summary's text, and
// each table of nights line for line (its head, then its nights).
function seasonShown(page) {
  return page.evaluate(() => ({
    header: document.getElementById('nv-header').innerText,
    summary: document.getElementById('nv-windows').innerText,
    tables: [...document.querySelectorAll('#nv-nights > div')].map((box) => [...box.querySelectorAll('.head > div'),
      ...box.querySelectorAll(':scope > div:not(.head)')].map((line) => line.textContent)),
    shown: [...document.querySelectorAll('#nv-header, #nv-windows, #nv-chart svg, #nv-nights')]
      .map((node) => node.getBoundingClientRect().height > 0),
  }));
}

// The view against the native planner's text and chart for these arguments:
// the header and the summary word for word, the tables of nights character
// for character.
async function assertSeasonAsNative(page, args, where) {
  const view = await page.evaluate(() => ({ ...window.quelmarisNightView, night: undefined }));
  assert.equal(view.lastError, null, `${where}: ${view.lastError}`);
  const text = runNative([...args, '--format', 'text']);
  assert.equal(text.status, 0, text.error);
  assert.equal(view.lastText, text.output, where);
  // The chart in the page's palette: a page left in Night draws it with --night.
  const night = await page.evaluate(() => document.body.classList.contains('night'));
  assert.equal(view.lastSvg, runNative([...args, '--format', 'svg', ...(night ? ['--night'] : [])]).output, where);
  const blocks = text.output.split('\n\n').map((block) => block.split('\n').filter((line) => line !== ''))
    .filter((block) => block.length);
  const summary = blocks.pop();
  assert.match(summary[0], /^Summary:/);
  const shown = await seasonShown(page);
  assert.deepEqual(words(shown.header), words(blocks[0].join(' ')), where);
  assert.deepEqual(words(shown.summary), words(summary.join(' ')), where);
  assert.deepEqual(shown.tables, blocks.slice(1), where);
  assert.deepEqual(shown.shown, [true, true, true, true], `${where}: header, summary, chart and nights in sight`);
  return shown;
}

const pittsburghSeason = { season: true, from: '2020-07-01', to: '2020-07-31', minWindow: '2', best: 'moon' };
const pittsburghSeasonArgs = ['--site', '40.4461,-79.9822,300', '--zone', 'America/New_York', '--from', '2020-07-01',
  '--to', '2020-07-31', '--object', 'Vega', '--object', 'M 13=16:41:41.6,+36:27:41', '--k', '0.2,0.3',
  '--max-airmass', '2', '--min-window', '2', '--best', 'moon'];

test('a season from the form: the planner\'s summary, chart and nights; its link reopens it, wide and narrow',
  async () => {
    const { page, problems } = await openNightView(chromium.browser,
      { before: (p) => p.setViewport({ width: 1280, height: 900 }) });
    let href;
    try {
      // A night with a date and a step planned first, then a catalogue
      // chosen: the season leaves all three out (the planner refuses
      // --date and --catalog with --from).
      await fillAndPlan(page, pittsburgh);
      await page.select('#nv-catalog', 'messier');
      await fillAndPlan(page, pittsburghSeason);
      const shown = await assertSeasonAsNative(page, pittsburghSeasonArgs, 'Pittsburgh in July');
      // Two objects: one table, their hours side by side, a line a night.
      assert.equal(shown.tables.length, 1);
      assert.equal(shown.tables[0].length, 3 + 31);
      assert.deepEqual(await page.$$eval('#nv-windows h3', (h) => h.map((x) => x.textContent)), ['Vega', 'M 13']);
      assert.deepEqual(await page.evaluate(() => ['nv-date', 'nv-step', 'nv-catalog']
        .map((id) => document.getElementById(id).disabled)), [true, true, true]);
      href = await page.$eval('#nv-link', (a) => a.href);
      const query = new URL(href).searchParams;
      assert.deepEqual([...query.keys()].sort(),
        ['best', 'from', 'k', 'max-airmass', 'min-window', 'object', 'object', 'site', 'to', 'zone']);
      await screenshot(page, 'night-view-season.png', { fullPage: true });
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }

    // The link in a fresh browser on a phone: the same season, its fields
    // in the form, and nothing wider than the window but the boxes that
    // scroll.
    const { KnownDevices } = require(path.join(top, 'web', 'node_modules', 'puppeteer-core'));
    const context = await chromium.browser.createBrowserContext();
    try {
      const { page: phone, problems: phoneProblems } = await openPage(context,
        { query: new URL(href).search, before: (p) => p.emulate(KnownDevices['Pixel 5']) });
      await waitForRuns(phone, 1);
      await assertSeasonAsNative(phone, pittsburghSeasonArgs, 'Pittsburgh in July, by link');
      assert.deepEqual(await phone.evaluate(() => ['nv-season', 'nv-from', 'nv-to', 'nv-min-window', 'nv-best', 'nv-date']
        .map((id) => { const f = document.getElementById(id); return f.type === 'checkbox' ? f.checked : f.value; })),
      [true, '2020-07-01', '2020-07-31', '2', 'moon', '']);
      assert.ok(await phone.evaluate(() => document.documentElement.scrollWidth <= window.innerWidth));
      await screenshot(phone, 'night-view-season-phone.png', { fullPage: true });
      assert.deepEqual(phoneProblems, []);
    } finally {
      await context.close();
    }
  });

test('a season by link: more objects than one table holds, each its own table of nights', async () => {
  // Five objects, nautical darkness, the Moon kept 30 degrees away; the
  // clocks go back on the night of 2021-04-03.
  const objects = ['Canopus', 'Jupiter', 'M 42', 'LMC=05:23:34.5,-69:45:22', 'Sirius'];
  const query = new URLSearchParams({ site: '-24.6272,-70.4042,2635', zone: 'America/Santiago', from: '2021-03-28',
    to: '2021-04-06', dark: 'nautical', 'moon-distance': '30' });
  for (const object of objects) query.append('object', object);
  const args = ['--site', '-24.6272,-70.4042,2635', '--zone', 'America/Santiago', '--from', '2021-03-28',
    '--to', '2021-04-06', '--dark', 'nautical', '--moon-distance', '30',
    ...objects.flatMap((object) => ['--object', object])];
  const opened = await openLink(query.toString());
  try {
    const shown = await assertSeasonAsNative(opened.page, args, 'Paranal, five objects');
    // The nights' darkness and Moon, then a table for each object.
    assert.deepEqual(shown.tables.map((table) => table.length), [12, 12, 12, 12, 12, 12]);
    assert.deepEqual(opened.problems, []);
  } finally {
    await opened.close();
  }
});

test('a season refused: the planner\'s own line, or the page\'s for a season too large to draw', async () => {
  const { page, problems } = await openNightView(chromium.browser);
  try {
    const base = { ...pittsburgh, ...pittsburghSeason };
    const native = (from, to) => runNative(pittsburghSeasonArgs.map((a) => (a === '2020-07-01' ? from
      : a === '2020-07-31' ? to : a)));
    for (const [from, to] of [['2020-07-31', '2020-07-01'], ['', '2020-07-01'], ['2020-02-30', '2020-03-01']]) {
      await fillAndPlan(page, { ...base, from, to });
      const expected = native(from, to);
      assert.equal(expected.status, 2, expected.output);
      assert.deepEqual(await page.evaluate(() => [document.getElementById('nv-message').textContent,
        document.getElementById('nv-result').hidden]), [expected.error, true], `${from} to ${to}`);
    }
    // Ten years of five objects: six columns each, a table each.
    await fillAndPlan(page, { ...base, from: '2020-01-01', to: '2029-12-31',
      objects: ['Vega', 'Deneb', 'Altair', 'M 13', 'M 31'] });
    assert.equal(await page.$eval('#nv-message', (m) => m.textContent),
      'This season\'s tables would have about 131,508 cells (3,653 nights of 36 columns); the Night view draws ' +
      'at most 50,000. Take fewer nights or fewer objects, or run quelmaris-night, which has no such limit.');
    assert.deepEqual(problems, []);
  } finally {
    await page.close();
  }
});
