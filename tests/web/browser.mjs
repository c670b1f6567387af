// The web edition in real browsers for the browser suite: a static server for the site on
// 127.0.0.1, Debian's chromium (through CDP) or firefox-esr (through WebDriver BiDi) headless
// with a profile of the test's own, key scripts turned into real key events, and the native
// program's headless screenshots as references.
import { spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
const require = createRequire(path.join(root, "web/package.json"));
const puppeteer = require("puppeteer-core");

export const site = process.env.KORVIDEX_SITE || path.join(root, "build-web/site");
export const nativeBinary = process.env.KORVIDEX_BINARY || path.join(root, "build/korvidex");

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
                ".png": "image/png", ".webmanifest": "application/manifest+json" };

// Serves the site's folder on 127.0.0.1 at a free port; resolves to { url, close }.
// The servers serveSite started and nobody closed yet: a case that fails before it closes its
// own would otherwise keep the suite's process from ever ending.
const openServers = new Set();

export function closeOpenServers() { for (const close of [...openServers]) close(); }

export function serveSite(folder = site) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://127.0.0.1").pathname);
    const file = path.join(folder, name === "/" ? "index.html" : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { "content-type": types[path.extname(file)] || "application/octet-stream", "cache-control": "no-store" });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    // Closing ends the connections kept open too, so that the site is really gone.
    const close = () => { openServers.delete(close); server.close(); server.closeAllConnections(); };
    openServers.add(close);
    server.listen(0, "127.0.0.1", () => resolve({ url: `http://127.0.0.1:${server.address().port}/`, close }));
  });
}

// The browsers the suite drives, as named by KORVIDEX_BROWSERS (default both).
export const kinds = (process.env.KORVIDEX_BROWSERS || "chromium,firefox").split(",").filter(Boolean);

const executables = { chromium: ["KORVIDEX_CHROMIUM", "chromium"], firefox: ["KORVIDEX_FIREFOX", "firefox-esr"] };

export function findBrowser(kind = "chromium") {
  const [setting, command] = executables[kind];
  if (process.env[setting]) return process.env[setting];
  for (const folder of (process.env.PATH || "").split(":")) {
    const candidate = path.join(folder, command);
    if (folder && fs.existsSync(candidate)) return candidate;
  }
  throw new Error(`${command} is not installed (scripts/install-deps installs it)`);
}

export function temporaryFolder(name) { return fs.mkdtempSync(path.join(os.tmpdir(), `korvidex-${name}-`)); }

// A headless browser of `kind` on a profile folder, saving downloads into `downloads`.
// Chromium's sandbox is left out only when running as root, where it cannot start it.
export async function launchBrowser(profile, downloads, kind = "chromium") {
  if (kind === "firefox") {
    const prefs = {
      // No first-run pages, no updates, nothing from the network.
      "browser.shell.checkDefaultBrowser": false, "app.update.enabled": false, "network.captive-portal-service.enabled": false,
      "dom.serviceWorkers.testing.enabled": true,
    };
    if (downloads) {
      Object.assign(prefs, {
        "browser.download.dir": downloads, "browser.download.folderList": 2, "browser.download.useDownloadDir": true,
        "browser.download.always_ask_before_handling_new_types": false, "browser.download.manager.showWhenStarting": false,
        "browser.helperApps.neverAsk.saveToDisk": "application/octet-stream,application/zip,image/png",
      });
    }
    const browser = await puppeteer.launch({ browser: "firefox", executablePath: findBrowser("firefox"), headless: true,
                                             userDataDir: profile, extraPrefsFirefox: prefs });
    browser.kind = kind;
    return browser;
  }
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findBrowser("chromium"), headless: true, args, pipe: true,
                                           ignoreDefaultArgs: ["--user-data-dir"] });
  browser.kind = kind;
  if (downloads) {
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
  }
  return browser;
}

// Opens the page and waits for its first picture, with the canvas focused.
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (failure) => errors.push(String(failure)));
  page.errors = errors;
  // A page with unsaved work asks before it is left; the tests leave it on purpose.
  page.on("dialog", (dialog) => { if (dialog.type() === "beforeunload") dialog.accept(); });
  await page.setViewport({ width: 1100, height: 900 });
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(() => window.korvidex && window.korvidex.figures.frames > 0 && window.korvidex.pageReady,
                             { polling: 20, timeout: 20000 });
  await page.focus("#screen");
  return page;
}

// The page on a server of its own at a new port: a new origin, so new drives.
export async function freshPage(browser) {
  const server = await serveSite();
  const page = await openPage(browser, server.url);
  page.server = server;
  return page;
}

// Closes a page of freshPage and its server, failing when the page had script errors.
export async function closePage(page) {
  if (page.errors.length > 0) throw new Error(`script errors in the page: ${page.errors.join("; ")}`);
  await page.close();
  page.server.close();
}

// Key-script tokens as real key events: named keys, letters and digits, "text", and
// MOD+KEY with Ctrl, Alt, LShift and RShift.
const named = { enter: "Enter", esc: "Escape", tab: "Tab", backspace: "Backspace", space: "Space", up: "ArrowUp",
                down: "ArrowDown", left: "ArrowLeft", right: "ArrowRight", home: "Home", end: "End", pgup: "PageUp",
                pgdn: "PageDown", ins: "Insert", del: "Delete" };
const modifiers = { ctrl: "ControlLeft", alt: "AltLeft", lshift: "ShiftLeft", rshift: "ShiftRight" };

function keyName(token) {
  const lower = token.toLowerCase();
  if (named[lower]) return named[lower];
  if (/^f([1-9]|10)$/.test(lower)) return lower.toUpperCase();
  if (/^kp[0-9]$/.test(lower)) return `Numpad${lower[2]}`;
  if (/^[a-z]$/.test(lower)) return `Key${lower.toUpperCase()}`;
  if (/^[0-9]$/.test(lower)) return `Digit${lower}`;
  throw new Error(`no key for ${token}`);
}

export function tokens(script) {
  return script.replace(/#.*$/gm, "").match(/"(?:\\.|[^"\\])*"|\S+/g) || [];
}

// Waits until the program has read every key sent and waits for the next, as the scripted
// host hands keys over one at a time when the program polls.
export async function settled(page) {
  await page.waitForFunction(() => window.korvidex.module && window.korvidex.module.korvidexIdle === true,
                             { polling: 5, timeout: 20000 });
}

export async function sendKeys(page, script) {
  for (const token of tokens(script)) {
    if (token.startsWith('"')) {
      // Capitals and shifted symbols come with left Shift held, as in a key script.
      for (const character of JSON.parse(token)) {
        const shifted = /[A-Z~!@#$%^&*()_+{}|:"<>?]/.test(character);
        if (shifted) await page.keyboard.down("ShiftLeft");
        await page.keyboard.type(character);
        if (shifted) await page.keyboard.up("ShiftLeft");
        await settled(page);
      }
      continue;
    }
    const wait = /^wait:([0-9.]+)$/i.exec(token);
    if (wait) {
      await new Promise((resolve) => setTimeout(resolve, Number(wait[1]) * 1000));
      continue;
    }
    if (/^(clock|screenshot):/i.test(token)) throw new Error(`${token} has no meaning in a browser`);
    const parts = token.split("+");
    const key = keyName(parts.pop());
    const held = parts.map((part) => modifiers[part.toLowerCase()]);
    for (const modifier of held) await page.keyboard.down(modifier);
    await page.keyboard.press(key);
    for (const modifier of held.reverse()) await page.keyboard.up(modifier);
    await settled(page);
  }
}

// The native program's headless screen after `script`, as a PNG file's bytes, on the data
// folder `data` (a fresh one unless given), with more command-line `options`.
export function nativeScreenshot(script, name, data = path.join(temporaryFolder(`native-${name}`), "data"), options = []) {
  const folder = temporaryFolder(`native-${name}`);
  const keys = path.join(folder, "keys");
  const picture = path.join(folder, "screen.png");
  fs.writeFileSync(keys, script);
  const run = spawnSync(nativeBinary, ["--headless", "--keys", keys, "--screenshot", picture, "--data", data, ...options],
                        { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`native run failed (${run.status}): ${run.stderr}`);
  return fs.readFileSync(picture);
}

// The native `korvidex render-print` picture of a print job's bytes.
export function nativePagePicture(job) {
  const folder = temporaryFolder("render-print");
  fs.writeFileSync(path.join(folder, "job.prn"), job);
  const run = spawnSync(nativeBinary, ["render-print", path.join(folder, "job.prn"), path.join(folder, "page.png")],
                        { encoding: "utf8" });
  if (run.status !== 0) throw new Error(`render-print failed (${run.status}): ${run.stderr}`);
  return fs.readFileSync(path.join(folder, "page.png"));
}

// The references of a script: the screen right after its last key (the cursor's on phase)
// and 0.3 s later (its off phase); a screen that does not blink gives the same picture twice.
export async function blinkReferences(page, script, name) {
  return [await decodedPng(page, nativeScreenshot(script, `${name}-on`)),
          await decodedPng(page, nativeScreenshot(`${script}\nwait:0.3\n`, `${name}-off`))];
}

// A file of the data folder in the page, as bytes.
export async function pageFile(page, drive, name) {
  const data = await page.evaluate((d, n) => {
    const bytes = window.korvidex.readFile(d, n);
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
    return btoa(text);
  }, drive, name);
  return Buffer.from(data, "base64");
}

// Waits for a finished download in `folder` called `name`.
export async function downloaded(folder, name, timeoutMs = 10000) {
  const file = path.join(folder, name);
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    // Chromium writes a download as NAME.crdownload, Firefox as NAME.part, until it is whole.
    if (fs.existsSync(file) && !fs.existsSync(`${file}.crdownload`) && !fs.existsSync(`${file}.part`)) {
      const bytes = fs.readFileSync(file);
      if (bytes.length > 0 || Date.now() > end - timeoutMs / 2) return bytes;
    }
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  throw new Error(`${name} was not downloaded`);
}

// The pixels of a PNG as the browser decodes it, and of the canvas, as RGBA in base64.
export async function decodedPng(page, bytes) {
  return page.evaluate(async (data) => {
    const image = new Image();
    image.src = `data:image/png;base64,${data}`;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const pixels = context.getImageData(0, 0, image.width, image.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: image.width, height: image.height, rgba: btoa(text) };
  }, Buffer.from(bytes).toString("base64"));
}

export async function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById("screen");
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
    let text = "";
    for (let i = 0; i < pixels.length; i += 0x8000) text += String.fromCharCode(...pixels.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  });
}

export function samePicture(a, b) { return a.width === b.width && a.height === b.height && a.rgba === b.rgba; }

// Samples the canvas until each reference has shown, or `timeoutMs` passed; returns the
// references not seen.
export async function waitForPictures(page, references, timeoutMs = 5000) {
  const unseen = new Set(references.keys());
  const end = Date.now() + timeoutMs;
  while (unseen.size > 0 && Date.now() < end) {
    const shown = await canvasPixels(page);
    for (const index of unseen) if (samePicture(shown, references[index])) unseen.delete(index);
    await new Promise((resolve) => setTimeout(resolve, 40));
  }
  return [...unseen];
}

// Waits until the drives have no change left to sync into IndexedDB.
export async function drivesSynced(page) {
  await page.waitForFunction(() => {
    const drives = window.korvidex.module && window.korvidex.module.korvidexDrives;
    return drives && !drives.dirty && !drives.syncing;
  }, { polling: 20, timeout: 10000 });
}
