// The Night view's figures, in headless Chromium, each against the native
// planner run the same two times (JSON and SVG, each a process of its own)
// side by side:
//
//   submit      from the form's submit to the chart drawn (the planner run
//               in the page four times: the night's span for the table's
//               size, JSON, text and SVG; the text laid out and the chart
//               inserted). The planner is loaded once before the
//               first submit; every submit after it is counted.
//   first plan  in a fresh tab, once the terminal program waits for its
//               first key: from the click on Night plan with the form
//               filled and submitted at once, to the chart drawn; the
//               planner's script loaded, its WebAssembly inflated and
//               compiled, then the same work as a submit.
//
//   node benchmarks/web/night_figures.js PAGE-FOLDER NATIVE-PLANNER [RUNS]
//
// Prints the details, then one line a figure for scripts/bench:
// ROW <tab> figure <tab> quelmaris <tab> baseline <tab> ratio.
'use strict';

const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { launchBrowser } = require('../../tests/web/support.js');

const [pageArgument, nativeArgument, runsText] = process.argv.slice(2);
if (!pageArgument || !nativeArgument) {
  console.error('usage: night_figures.js PAGE-FOLDER NATIVE-PLANNER [RUNS]');
  process.exit(2);
}
const pageFolder = path.resolve(pageArgument);
const runs = Number(runsText || 21);

// The README's night: three stars, k, air mass, a step of 15 minutes.
const form = { latitude: '40.4461', longitude: '-79.9822', height: '300', zone: 'America/New_York',
  date: '2020-07-14', objects: 'Vega\nAltair\nDeneb', k: '0.2', maxAirmass: '2' };
const args = ['--site', '40.4461,-79.9822,300', '--zone', 'America/New_York', '--date', '2020-07-14',
  '--object', 'Vega', '--object', 'Altair', '--object', 'Deneb', '--k', '0.2', '--max-airmass', '2'];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

function nativeMilliseconds() {
  const start = process.hrtime.bigint();
  for (const format of ['json', 'svg']) {
    const run = childProcess.spawnSync(nativeArgument, [...args, '--format', format]);
    if (run.status !== 0) throw new Error(`the native planner stopped with ${run.status}`);
  }
  return Number(process.hrtime.bigint() - start) / 1e6;
}

function fillForm(values) {
  const ids = { latitude: 'nv-latitude', longitude: 'nv-longitude', height: 'nv-height', zone: 'nv-zone',
    date: 'nv-date', objects: 'nv-objects', k: 'nv-k', maxAirmass: 'nv-max-airmass' };
  for (const [name, id] of Object.entries(ids)) document.getElementById(id).value = values[name];
}

// The chart drawn: the frame after the submit's work has been painted. The
// milliseconds since the submit, or since the moment noted in
// window[startName]; null when there is no chart.
function whenDrawn(startName) {
  return new Promise((resolve) => requestAnimationFrame(() => {
    const view = window.quelmarisNightView;
    if (view.lastError || !document.querySelector('#nv-chart svg')) resolve(null);
    else resolve(performance.now() - (startName ? window[startName] : view.submittedAt));
  }));
}

async function firstPlan(browser) {
  const page = await browser.newPage();
  try {
    await page.goto('file://' + path.join(pageFolder, 'index.html'), { waitUntil: 'load' });
    await page.waitForFunction(() => window.quelmarisPage && window.quelmarisPage.settledAt !== undefined,
      { timeout: 30000, polling: 10 });
    // The form filled while the view is hidden: nothing runs until Plan.
    await page.evaluate(fillForm, form);
    await page.evaluate(() => {
      window.figureStart = performance.now();
      document.getElementById('show-night-view').click();
      document.getElementById('nv-plan').click();
    });
    await page.waitForFunction(() => window.quelmarisNightView.runs > 0, { timeout: 30000, polling: 5 });
    const drawn = await page.evaluate(whenDrawn, 'figureStart');
    if (drawn === null) throw new Error('the first night was not drawn');
    return drawn;
  } finally {
    await page.close();
  }
}

(async () => {
  const planner = fs.statSync(path.join(pageFolder, 'quelmaris-night.js')).size;
  console.log(`  quelmaris-night.js ${planner} bytes, quelmaris-night-view.js ` +
    `${fs.statSync(path.join(pageFolder, 'quelmaris-night-view.js')).size} bytes`);
  const chromium = await launchBrowser();
  const times = { page: [], native: [], first: [], firstNative: [] };
  try {
    const page = await chromium.browser.newPage();
    try {
      await page.goto('file://' + path.join(pageFolder, 'index.html'), { waitUntil: 'load' });
      await page.click('#show-night-view');
      await page.evaluate(fillForm, form);
      // One submit first, not counted: the planner's script loaded and compiled.
      for (let i = 0; i <= runs; i += 1) {
        const before = await page.evaluate(() => window.quelmarisNightView.runs);
        await page.click('#nv-plan');
        await page.waitForFunction((n) => window.quelmarisNightView.runs > n, { timeout: 30000, polling: 5 }, before);
        const drawn = await page.evaluate(whenDrawn);
        if (drawn === null) throw new Error('the night was not drawn');
        if (i > 0) {
          times.page.push(drawn);
          times.native.push(nativeMilliseconds());
        }
      }
    } finally {
      await page.close();
    }
    for (let i = 0; i < runs; i += 1) {
      times.first.push(await firstPlan(chromium.browser));
      times.firstNative.push(nativeMilliseconds());
    }
  } finally {
    await chromium.close();
  }
  const pageMs = median(times.page);
  const nativeMs = median(times.native);
  const firstMs = median(times.first);
  const firstNativeMs = median(times.firstNative);
  console.log(`  ${runs} submits; medians: page ${pageMs.toFixed(1)} ms, native planner (json + svg) ${nativeMs.toFixed(1)} ms`);
  console.log(`  ${runs} first plans in fresh tabs; medians: page ${firstMs.toFixed(1)} ms, ` +
    `native planner (json + svg) ${firstNativeMs.toFixed(1)} ms`);
  console.log(['ROW', `Night view: submit to the chart drawn, headless Chromium (median of ${runs})`,
    `${pageMs.toFixed(1)} ms`, `${nativeMs.toFixed(1)} ms native planner, json + svg`, (pageMs / nativeMs).toFixed(2)]
    .join('\t'));
  console.log(['ROW', `Night view: the first plan in a fresh tab, the planner loaded, headless Chromium (median of ${runs})`,
    `${firstMs.toFixed(1)} ms`, `${firstNativeMs.toFixed(1)} ms native planner, json + svg`,
    (firstMs / firstNativeMs).toFixed(2)].join('\t'));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
