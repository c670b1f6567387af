// make measure, the web edition's figures, in chromium and in firefox-esr: the first load's
// size, the first frame, the idle CPU of the page's renderer while the cursor blinks, and key
// to changed canvas. Each is printed as a ratio beside its reference measured in the same run
// and the same browser: a bare page of the same size, style and viewport whose canvas is
// drawn at once (and, for the idle figure, one whose canvas changes as often as the editor's).
//
//   node scripts/measure-web.mjs [SITE-FOLDER] [--first-frame]
// --first-frame measures the first load and the first frame only.
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

import * as web from "../tests/web/browser.mjs";

const options = process.argv.slice(2).filter((argument) => argument.startsWith("--"));
const site = path.resolve(process.argv.slice(2).find((argument) => !argument.startsWith("--")) || web.site);
const firstFrameOnly = options.includes("--first-frame");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const verdict = (ok) => (ok ? "met" : "NOT MET");
const ratio = (value, reference) => `${(value / reference).toFixed(2)}x`;
const kViewport = { width: 1100, height: 900 };

if (!fs.existsSync(path.join(site, "korvidex.wasm"))) {
  console.log(`web figures: skipped (no web build in ${site}; make web)`);
  process.exit(0);
}

// The reference pages: the editor page's own head (viewport, style) and the same canvas in
// the same place, drawn by an inline script at once and then left alone, or changed by it a
// band of rows at a time as often as the editor's picture changes while it blinks.
const referenceFolder = web.temporaryFolder("reference-site");
fs.copyFileSync(path.join(site, "page.css"), path.join(referenceFolder, "page.css"));
function referencePage(script) {
  return `<!doctype html><html lang="en"><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1"><link rel="stylesheet" href="page.css"></head>
<body><main><div id="machine-area"><div id="machine"><canvas id="screen" width="640" height="200"></canvas></div></div></main>
<script>const c = document.getElementById("screen").getContext("2d", { alpha: false }); ${script}</script></body></html>`;
}
fs.writeFileSync(path.join(referenceFolder, "index.html"), referencePage(
  `c.fillStyle = "#0aa"; c.fillRect(10, 10, 100, 50); window.firstFrameMs = performance.now();`));

const siteServer = await web.serveSite(site);
const referenceServer = await web.serveSite(referenceFolder);

// The processes below `root` (the browser this script started), by the process tree.
function descendants(root) {
  const children = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {
      // The process ended meanwhile.
    }
  }
  const found = [];
  const pending = [root];
  while (pending.length > 0) {
    for (const child of children.get(pending.pop()) || []) {
      found.push(child);
      pending.push(child);
    }
  }
  return found;
}

// CPU seconds used so far by the renderers of `browser`: chromium's --type=renderer, firefox's
// web content processes.
function rendererCpuSeconds(browser) {
  const ticks = 100;  // USER_HZ
  let total = 0;
  for (const pid of descendants(browser.process().pid)) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, "utf8");
      const renderer = browser.kind === "firefox" ? command.includes("-contentproc") && command.includes("-isForBrowser")
                                                  : command.includes("--type=renderer");
      if (!renderer) continue;
      const stat = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      total += (Number(fields[11]) + Number(fields[12])) / ticks;
    } catch {
      // The process ended meanwhile.
    }
  }
  return total;
}

async function withBrowser(kind, work) {
  const browser = await web.launchBrowser(web.temporaryFolder(`measure-profile-${kind}`), undefined, kind);
  try {
    return await work(browser);
  } finally {
    await browser.close();
  }
}

async function open(browser, url) {
  const page = await browser.newPage();
  await page.setViewport(kViewport);
  await page.goto(url, { waitUntil: "load" });
  return page;
}

// Size: everything the page fetches before its first frame, gzip-compressed as a server
// sends it, read from the browser's own record of what it fetched.
async function firstLoadGzip(browser) {
  const page = await open(browser, siteServer.url);
  await page.waitForFunction(() => window.korvidex && window.korvidex.figures.firstFrameMs !== null, { polling: 20 });
  const names = await page.evaluate(() => performance.getEntriesByType("resource")
    .filter((entry) => entry.startTime <= window.korvidex.figures.firstFrameMs)
    .map((entry) => new URL(entry.name).pathname.slice(1)));
  await page.close();
  const files = ["index.html", ...names].filter((name) => fs.existsSync(path.join(site, name)));
  return files.reduce((sum, name) => sum + zlib.gzipSync(fs.readFileSync(path.join(site, name)), { level: 9 }).length, 0);
}

// First frame: from the start of navigation to the first picture drawn on the canvas.
async function firstFrames(browser) {
  const editor = [];
  const reference = [];
  for (let run = 0; run < 5; ++run) {
    let page = await open(browser, `${siteServer.url}?run=${run}`);
    await page.waitForFunction(() => window.korvidex && window.korvidex.figures.firstFrameMs !== null, { polling: 20 });
    editor.push(await page.evaluate(() => window.korvidex.figures.firstFrameMs));
    await page.close();
    page = await open(browser, `${referenceServer.url}?run=${run}`);
    await page.waitForFunction(() => window.firstFrameMs !== undefined, { polling: 20 });
    reference.push(await page.evaluate(() => window.firstFrameMs));
    await page.close();
  }
  return { editor: median(editor), reference: median(reference) };
}

// Idle CPU: `url` for 20 s in a browser of its own after `prepare`; `count` tells how many
// pictures it drew.
const kSeconds = 20;
async function idleCpu(kind, url, prepare = async () => {}, count = async () => 0) {
  return withBrowser(kind, async (browser) => {
    const page = await open(browser, url);
    await prepare(page);
    await sleep(1000);
    const start = rendererCpuSeconds(browser);
    const before = await count(page);
    await sleep(kSeconds * 1000);
    const cpu = ((rendererCpuSeconds(browser) - start) / kSeconds) * 100;
    return { cpu, changes: (await count(page)) - before };
  });
}

async function measure(kind) {
  const { size, frame } = await withBrowser(kind, async (browser) => ({ size: await firstLoadGzip(browser), frame: await firstFrames(browser) }));
  console.log(`web ${kind} first load: ${(size / 1024).toFixed(1)} KB gzip   target < 200 KB: ${verdict(size < 200 * 1024)}`);
  const frameTarget = kind === "firefox" ? 2.5 : 2;
  console.log(`web ${kind} first frame: ${frame.editor.toFixed(1)} ms, ${ratio(frame.editor, frame.reference)} the bare page's ` +
              `${frame.reference.toFixed(1)} ms   target <= ${frameTarget}x: ${verdict(frame.editor <= frameTarget * frame.reference)}`);
  if (firstFrameOnly) return;

  const framesDrawn = (page) => page.evaluate(() => (window.korvidex ? window.korvidex.figures.frames : 0));
  const editor = await idleCpu(kind, siteServer.url, async (page) => {
    await page.waitForFunction(() => window.korvidex && window.korvidex.module, { polling: 20 });
    await page.focus("#screen");
    await web.sendKeys(page, "Enter Enter Enter Enter Enter");
  }, framesDrawn);
  const still = await idleCpu(kind, referenceServer.url);
  const changesPerSecond = Math.max(1, editor.changes / kSeconds);
  const blinkingFolder = web.temporaryFolder("blinking-site");
  fs.copyFileSync(path.join(site, "page.css"), path.join(blinkingFolder, "page.css"));
  fs.writeFileSync(path.join(blinkingFolder, "index.html"), referencePage(`let lit = false;
    setInterval(() => requestAnimationFrame(() => { lit = !lit; c.fillStyle = lit ? "#fff" : "#000"; c.fillRect(0, 96, 640, 8); }),
                ${Math.round(1000 / changesPerSecond)});`));
  const blinkingServer = await web.serveSite(blinkingFolder);
  const blinking = await idleCpu(kind, blinkingServer.url);
  blinkingServer.close();
  console.log(`web ${kind} idle CPU while the cursor blinks: ${editor.cpu.toFixed(2)} % of one core over ${kSeconds} s ` +
              `(${changesPerSecond.toFixed(1)} pictures a second), ${ratio(editor.cpu, Math.max(blinking.cpu, 0.01))} a canvas changed as often ` +
              `(${blinking.cpu.toFixed(2)} %); the still bare page: ${still.cpu.toFixed(2)} %   target < 1 %: ${verdict(editor.cpu < 1)}`);

  // Key to changed canvas: Right in the editor moves the cursor; the page notes the key's
  // time and the frame that drew the change. The reference is the display refresh measured
  // in the same page.
  await withBrowser(kind, async (browser) => {
    const page = await open(browser, siteServer.url);
    await page.waitForFunction(() => window.korvidex && window.korvidex.module, { polling: 20 });
    await page.focus("#screen");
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
    const frameMs = median(refresh.slice(1).map((time, i) => time - refresh[i]));
    const worst = Math.max(...latencies);
    console.log(`web ${kind} key to changed canvas: median ${median(latencies).toFixed(1)} ms, worst ${worst.toFixed(1)} ms over ` +
                `${latencies.length} keys, ${ratio(worst, frameMs)} one display refresh (${frameMs.toFixed(1)} ms)   ` +
                `target within one refresh: ${verdict(worst <= frameMs + 1)}`);
  });
}

for (const kind of web.kinds) await measure(kind);
siteServer.close();
referenceServer.close();
