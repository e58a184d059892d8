// Opens SVG files in headless Chromium (Debian's, driven by the page
// tests' puppeteer-core) and takes each as a PNG at its own size. Prints one
// JSON line: for each file, its size, the number of <img> elements in the
// document, the dialogs that opened, any request for anything but the
// file itself, and each text's box as Chromium lays it out (x, y, width,
// height in the SVG's units, with its text).
//
// Usage: node chart_render.js CHROMIUM PUPPETEER_CORE_DIR IN.svg OUT.png [IN.svg OUT.png]...
'use strict';

const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const [chromium, puppeteerDir, ...files] = process.argv.slice(2);
const puppeteer = require(puppeteerDir);

async function main() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'quelmaris-chart-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    args: [
      '--no-sandbox', '--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync', '--disable-default-apps', '--disable-extensions',
      '--mute-audio', '--hide-scrollbars', `--user-data-dir=${profile}`,
    ],
  });
  const results = [];
  try {
    for (let i = 0; i + 1 < files.length; i += 2) {
      const svgPath = path.resolve(files[i]);
      const page = await browser.newPage();
      const dialogs = [];
      const foreign = [];
      const own = 'file://' + svgPath;
      page.on('dialog', async (dialog) => {
        dialogs.push(dialog.message());
        await dialog.dismiss();
      });
      page.on('request', (request) => {
        if (request.url() !== own) foreign.push(request.url().slice(0, 120));
      });
      await page.setViewport({ width: 100, height: 100, deviceScaleFactor: 1 });
      await page.goto(own, { waitUntil: 'load' });
      const size = await page.evaluate(() => {
        const root = document.documentElement;
        return { root: root.localName, width: root.width.baseVal.value, height: root.height.baseVal.value };
      });
      await page.setViewport({ width: Math.ceil(size.width), height: Math.ceil(size.height), deviceScaleFactor: 1 });
      // Time for anything a script or handler in the file could start.
      await new Promise((resolve) => setTimeout(resolve, 300));
      const images = await page.evaluate(() => document.getElementsByTagName('img').length +
        document.getElementsByTagNameNS('http://www.w3.org/2000/svg', 'image').length);
      const texts = await page.evaluate(() => [...document.getElementsByTagNameNS('http://www.w3.org/2000/svg', 'text')]
        .map((text) => {
          const box = text.getBBox();
          const corners = [[box.x, box.y], [box.x + box.width, box.y + box.height]].map(([x, y]) => {
            const point = new DOMPoint(x, y).matrixTransform(text.getCTM());
            return [point.x, point.y];
          });
          return {
            text: text.textContent,
            x: Math.min(corners[0][0], corners[1][0]), y: Math.min(corners[0][1], corners[1][1]),
            width: Math.abs(corners[1][0] - corners[0][0]), height: Math.abs(corners[1][1] - corners[0][1]),
          };
        }));
      await page.screenshot({ path: files[i + 1], clip: { x: 0, y: 0, width: size.width, height: size.height } });
      results.push({ file: files[i], ...size, images, dialogs, foreign, texts });
      await page.close();
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  process.stdout.write(JSON.stringify(results) + '\n');
}

main().catch((error) => {
  process.stderr.write(`${error.stack || error}\n`);
  process.exit(1);
});
