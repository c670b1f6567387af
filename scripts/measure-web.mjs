// make measure, the web edition's figures: download size, first frame, idle CPU of the
// page's renderer while the cursor blinks, and key to changed canvas, each beside a
// reference measured in the same run and its target.
//
//   node scripts/measure-web.mjs [SITE-FOLDER]
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import * as web from "../tests/web/browser.mjs";

const site = path.resolve(process.argv[2] || web.site);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (ok) => (ok ? "met" : "NOT MET");

if (!fs.existsSync(path.join(site, "korvidex.wasm"))) {
  console.log(`web figures: skipped (no web build in ${site}; make web)`);
  process.exit(0);
}

// Size: what a first visit downloads for the program, gzip-compressed as a server sends it.
const gzipped = (name) => zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length;
const raw = (name) => fs.statSync(path.join(site, name)).size;
const programGzip = gzipped("korvidex.wasm") + gzipped("korvidex.js");
const pageGzip = gzipped("page.js") + gzipped("index.html") + gzipped("page.css") + gzipped("fflate.js");
console.log(`web size of wasm + js: ${(programGzip / 1024).toFixed(1)} KB gzip (${((raw("korvidex.wasm") + raw("korvidex.js")) / 1024).toFixed(1)} KB raw); ` +
            `the page's own files beside it ${(pageGzip / 1024).toFixed(1)} KB gzip   target < 200 KB: ${verdict(programGzip < 200 * 1024)}`);

// The reference page: a canvas of the same size drawn by an inline script at once, and then
// left alone; it shows what the browser itself costs.
const referenceFolder = web.temporaryFolder("reference-site");
fs.writeFileSync(path.join(referenceFolder, "index.html"), `<!doctype html><canvas id="screen" width="640" height="200"
  style="width:880px;image-rendering:pixelated"></canvas><script>
  const c = document.getElementById("screen").getContext("2d"); c.fillStyle = "#0aa"; c.fillRect(10, 10, 100, 50);
  requestAnimationFrame(() => { window.firstFrameMs = performance.now(); });</script>`);

const site_server = await web.serveSite(site);
const reference_server = await web.serveSite(referenceFolder);

// CPU seconds used by the browser's renderer processes.
function rendererCpuSeconds(browser) {
  const root = browser.process().pid;
  const ticks = 100;  // USER_HZ
  let total = 0;
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const command = fs.readFileSync(`/proc/${entry}/cmdline`, "utf8");
      if (!command.includes("--type=renderer")) continue;
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      if (parent !== root && !command.includes(`--user-data-dir`)) continue;
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}

async function withBrowser(work) {
  const browser = await web.launchBrowser(web.temporaryFolder("measure-profile"));
  try {
    return await work(browser);
  } finally {
    await browser.close();
  }
}

// First frame: from the start of navigation to the first picture on the canvas.
const firstFrames = [];
const referenceFrames = [];
await withBrowser(async (browser) => {
  for (let run = 0; run < 5; ++run) {
    const page = await browser.newPage();
    await page.goto(`${site_server.url}?run=${run}`, { waitUntil: "load" });
    await page.waitForFunction(() => window.korvidex && window.korvidex.figures.firstFrameMs !== null);
    firstFrames.push(await page.evaluate(() => window.korvidex.figures.firstFrameMs));
    await page.close();
    const reference = await browser.newPage();
    await reference.goto(`${reference_server.url}?run=${run}`, { waitUntil: "load" });
    await reference.waitForFunction(() => window.firstFrameMs !== undefined);
    referenceFrames.push(await reference.evaluate(() => window.firstFrameMs));
    await reference.close();
  }
});
console.log(`web first frame after load on localhost: median ${median(firstFrames).toFixed(1)} ms, worst ${Math.max(...firstFrames).toFixed(1)} ms; ` +
            `a page that draws a canvas at once: ${median(referenceFrames).toFixed(1)} ms   target < 200 ms: ${verdict(median(firstFrames) < 200)}`);

// Idle CPU: the editor with its blinking cursor, 20 s, against two reference pages of the
// same run: the still one above, and one whose canvas of the same size and shape changes a
// band of rows as often as the editor's picture changed while it blinked, drawn the usual
// way at an animation frame, which makes the browser paint the page for each change.
const kSeconds = 20;
async function idleCpu(url, prepare, finish = async () => {}) {
  return withBrowser(async (browser) => {
    const page = await browser.newPage();
    await page.goto(url, { waitUntil: "load" });
    await prepare(page);
    await sleep(1000);
    const start = rendererCpuSeconds(browser);
    const before = await finish(page);
    await sleep(kSeconds * 1000);
    const cpu = ((rendererCpuSeconds(browser) - start) / kSeconds) * 100;
    return { cpu, changes: (await finish(page)) - before };
  });
}
const framesDrawn = (page) => page.evaluate(() => (window.korvidex ? window.korvidex.figures.frames : 0));
const editor = await idleCpu(site_server.url, async (page) => {
  await page.waitForFunction(() => window.korvidex && window.korvidex.figures.frames > 0);
  await page.focus("#screen");
  await web.sendKeys(page, "Enter Enter Enter Enter Enter");
}, framesDrawn);
const still = await idleCpu(reference_server.url, async () => {});
const changesPerSecond = Math.max(1, editor.changes / kSeconds);
const blinkingFolder = web.temporaryFolder("blinking-site");
fs.writeFileSync(path.join(blinkingFolder, "index.html"), `<!doctype html><canvas id="screen" width="640" height="200"
  style="width:880px;image-rendering:pixelated"></canvas><script>
  const c = document.getElementById("screen").getContext("2d"); let lit = false;
  setInterval(() => requestAnimationFrame(() => {
    lit = !lit; c.fillStyle = lit ? "#fff" : "#000"; c.fillRect(0, 96, 640, 8);
  }), ${Math.round(1000 / changesPerSecond)});</script>`);
const blinking_server = await web.serveSite(blinkingFolder);
const blinking = await idleCpu(blinking_server.url, async () => {});
console.log(`web idle CPU of the page's renderer while the cursor blinks: ${editor.cpu.toFixed(2)} % of one core over ${kSeconds} s ` +
            `(${changesPerSecond.toFixed(1)} pictures a second); the still reference page: ${still.cpu.toFixed(2)} %; ` +
            `a canvas changed as often at animation frames: ${blinking.cpu.toFixed(2)} %   target < 1 %: ${verdict(editor.cpu < 1)}`);

// Key to changed canvas: Right in the editor moves the cursor; the page notes the key's
// time and the frame that drew the change. The reference is the display refresh measured
// in the same page.
await withBrowser(async (browser) => {
  const page = await web.openPage(browser, site_server.url);
  await web.sendKeys(page, "Enter Enter Enter Enter Enter");
  await page.evaluate(() => { window.korvidex.figures.keyToFrameMs.length = 0; });
  for (let i = 0; i < 20; ++i) {
    await web.sendKeys(page, i % 2 === 0 ? "Right" : "Left");
    await sleep(120);
  }
  const latencies = await page.evaluate(() => window.korvidex.figures.keyToFrameMs);
  const refresh = await page.evaluate(() => new Promise((resolve) => {
    const times = [];
    const step = (time) => { times.push(time); if (times.length < 61) requestAnimationFrame(step); else resolve(times); };
    requestAnimationFrame(step);
  }));
  const intervals = refresh.slice(1).map((time, i) => time - refresh[i]);
  const frame = median(intervals);
  const worst = Math.max(...latencies);
  console.log(`web key to changed canvas: median ${median(latencies).toFixed(1)} ms, worst ${worst.toFixed(1)} ms over ${latencies.length} keys; ` +
              `one display refresh in the same page: ${frame.toFixed(1)} ms   target within one refresh: ${verdict(worst <= frame + 1)}`);
});

site_server.close();
reference_server.close();
blinking_server.close();
