// The web page's figures:
//
//   size      all files of the page folder, in every folder below it,
//             against the 1 MiB the page is to stay under (tests/web
//             fails beyond it); the same page built with an empty program
//             (benchmarks/web/empty_program.cpp) in the details
//   load      beside that empty-program page, in the same run: headless
//             Chromium, a fresh tab each time, from the start of the
//             page's load to the first moment the program waits for a key
//             with all it wrote drawn (the continue question); for the
//             empty program, to its end with all it wrote drawn. Loads of
//             the two pages alternate; the medians are compared.
//
//   node benchmarks/web/load_figures.js PAGE-FOLDER EMPTY-PAGE-FOLDER [LOADS]
//
// Prints the details, then one line a figure for scripts/bench:
// ROW <tab> figure <tab> quelmaris <tab> baseline <tab> ratio.
'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { launchBrowser } = require('../../tests/web/support.js');

const [pageArgument, emptyArgument, loadsText] = process.argv.slice(2);
if (!pageArgument || !emptyArgument) {
  console.error('usage: load_figures.js PAGE-FOLDER EMPTY-PAGE-FOLDER [LOADS]');
  process.exit(2);
}
const pageFolder = path.resolve(pageArgument);
const emptyFolder = path.resolve(emptyArgument);
const loads = Number(loadsText || 21);

const aimBytes = 1024 * 1024;

function folderBytes(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).reduce((sum, entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return sum + folderBytes(file);
    return sum + (entry.isFile() ? fs.statSync(file).size : 0);
  }, 0);
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function loadTime(browser, folder) {
  const page = await browser.newPage();
  try {
    await page.goto('file://' + path.join(folder, 'index.html') + '?grid=80x24', { waitUntil: 'load' });
    await page.waitForFunction(() => window.quelmarisPage && window.quelmarisPage.settledAt !== undefined,
      { timeout: 30000, polling: 10 });
    return page.evaluate(() => window.quelmarisPage.settledAt);
  } finally {
    await page.close();
  }
}

(async () => {
  const pageBytes = folderBytes(pageFolder);
  const emptyBytes = folderBytes(emptyFolder);
  const fileBytes = (name) => fs.statSync(path.join(pageFolder, name)).size;
  console.log(`  page folder ${pageBytes} bytes, of which quelmaris.js ${fileBytes('quelmaris.js')}, ` +
    `quelmaris-night.js ${fileBytes('quelmaris-night.js')}, xterm.js ${fileBytes('xterm.js')}`);
  console.log(`  empty-program page folder ${emptyBytes} bytes`);

  const chromium = await launchBrowser();
  const times = { page: [], empty: [] };
  try {
    // One load of each first, not counted: the browser's own start-up.
    await loadTime(chromium.browser, pageFolder);
    await loadTime(chromium.browser, emptyFolder);
    for (let i = 0; i < loads; i += 1) {
      times.page.push(await loadTime(chromium.browser, pageFolder));
      times.empty.push(await loadTime(chromium.browser, emptyFolder));
    }
  } finally {
    await chromium.close();
  }
  const pageMs = median(times.page);
  const emptyMs = median(times.empty);
  console.log(`  ${loads} loads each; medians: page ${pageMs.toFixed(1)} ms, empty program ${emptyMs.toFixed(1)} ms`);
  const kib = (bytes) => `${(bytes / 1024).toFixed(1)} KiB`;
  console.log(['ROW', 'web page size, the whole folder', `${kib(pageBytes)} (${pageBytes} bytes)`,
    `${kib(aimBytes)}, 1 MiB: the page's limit`, (pageBytes / aimBytes).toFixed(2)].join('\t'));
  console.log(['ROW', `web page load to the continue question, headless Chromium (median of ${loads})`,
    `${pageMs.toFixed(1)} ms`, `${emptyMs.toFixed(1)} ms same page, empty program`, (pageMs / emptyMs).toFixed(2)]
    .join('\t'));
})().catch((error) => {
  console.error(error);
  process.exit(1);
});
