// The web edition in Debian's chromium and firefox-esr, headless, driven by real key and
// pointer events: it shows the native program's screens pixel for pixel, keeps its drives in
// the browser, and moves files in and out with their exact bytes. Every case runs in
// chromium; those marked `both` run in firefox too.
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { after, before, describe, test as nodeTest } from "node:test";

import * as web from "./browser.mjs";

const scripts = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../e2e/scripts");
const script = (name) => fs.readFileSync(path.join(scripts, name), "utf8");
const kStartUp = "Enter Enter Enter Enter Enter\n";
const { unzipSync } = createRequire(path.resolve(scripts, "../../../web/package.json"))("fflate");

// The browser of the cases running now, with its profile and download folder.
let browser;
let profile;
let downloads;
let kind;

const cases = [];
// A case for chromium alone, and one for both browsers.
function test(name, run) { cases.push({ name, run, firefox: false }); }
function both(name, run) { cases.push({ name, run, firefox: true }); }

// Each test serves the site at a port of its own: a new origin, so new drives.
const freshPage = () => web.freshPage(browser);
const closePage = web.closePage;

async function assertShowsBothPhases(page, keys, name) {
  const references = await web.blinkReferences(page, keys, name);
  const unseen = await web.waitForPictures(page, references);
  assert.deepEqual(unseen.map((index) => ["cursor on", "cursor off"][index]), [],
                   `${name}: the canvas showed the native screen in every blink phase`);
}

both("the title screen and then the editor appear as the native program shows them", async () => {
  const page = await freshPage();
  const title = await web.decodedPng(page, web.nativeScreenshot("", "title"));
  assert.deepEqual(await web.waitForPictures(page, [title]), [], "the title screen");
  await web.sendKeys(page, kStartUp);
  await assertShowsBothPhases(page, kStartUp, "editor");
  await closePage(page);
});

for (const [mode, keys] of [["character mode", "character_session.keys"], ["bitmap mode", "bitmap_session.keys"],
                            ["glyph edit mode", "edit_session.keys"]]) {
  (mode === "character mode" ? both : test)(`a session in the ${mode} shows the native screen pixel for pixel in both blink phases`, async () => {
    const page = await freshPage();
    await web.sendKeys(page, script(keys));
    await assertShowsBothPhases(page, script(keys), mode);
    await closePage(page);
  });
}

both("right Shift with the keypad draws a line, and so does right Shift with the arrows once the page's switch is on", async () => {
  const page = await freshPage();
  const line = `${kStartUp}RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP2 RShift+KP2\n`;
  const [plain] = await web.blinkReferences(page, kStartUp, "plain");
  const [drawn] = await web.blinkReferences(page, line, "line");
  assert.ok(!web.samePicture(plain, drawn), "the keys draw something natively");
  await web.sendKeys(page, line);
  assert.deepEqual(await web.waitForPictures(page, [drawn]), [], "the line drawn with the keypad");

  const page2 = await freshPage();
  await web.sendKeys(page2, kStartUp);
  await page2.click("#arrows-as-keypad");
  await page2.focus("#screen");
  await web.sendKeys(page2, "RShift+Right RShift+Right RShift+Right RShift+Down RShift+Down");
  assert.deepEqual(await web.waitForPictures(page2, [drawn]), [], "the same line drawn with the arrows");
  await closePage(page);
  await closePage(page2);
});

both("a saved drawing survives a reload and a browser restart with the same profile", async () => {
  const server = await web.serveSite();
  const native = path.join(web.temporaryFolder("saved"), "data");
  const session = script("character_session.keys");
  web.nativeScreenshot(session, "saved", native);
  const saved = ["KRV-ART.AMP"];
  assert.ok(fs.existsSync(path.join(native, "A", saved[0])), "the session saves its drawing natively");
  const nativeBytes = fs.readFileSync(path.join(native, "A", saved[0]));

  let page = await web.openPage(browser, server.url);
  await web.sendKeys(page, session);
  await web.drivesSynced(page);
  assert.deepEqual(await web.pageFile(page, "A", saved[0]), nativeBytes, "the page saved the native file's bytes");

  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => window.korvidex.figures.frames > 0 && window.korvidex.pageReady, { polling: 20 });
  assert.deepEqual(await web.pageFile(page, "A", saved[0]), nativeBytes, "after a reload");
  await page.close();

  // A second browser on the same profile, after the first is gone.
  await browser.close();
  browser = await web.launchBrowser(profile, downloads, kind);
  page = await web.openPage(browser, server.url);
  assert.deepEqual(await web.pageFile(page, "A", saved[0]), nativeBytes, "after a browser restart");
  const reload = `${kStartUp}F3 "amp" Enter\n`;
  const loaded = await web.decodedPng(page, web.nativeScreenshot(reload, "reloaded", native));
  await web.sendKeys(page, reload);
  assert.deepEqual(await web.waitForPictures(page, [loaded]), [], "the drawing loads as it does natively");
  assert.deepEqual(page.errors, []);
  await page.close();
  server.close();
});

both("uploads, downloads and a drive's .zip keep every byte; names that are not plain DOS names are refused, not folded", async () => {
  const page = await freshPage();
  const folder = web.temporaryFolder("upload");
  const bytes = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 37 + (i >> 8)) & 255));
  const refused = ["a long name.txt", "nul.txt", "ß.TXT", "ﬁle.txt"];
  fs.writeFileSync(path.join(folder, "Bytes.bin"), bytes);
  for (const name of refused) fs.writeFileSync(path.join(folder, name), "refused");
  await page.select("#drive", "B");
  const input = await page.$("#upload");
  await input.uploadFile(path.join(folder, "Bytes.bin"), ...refused.map((name) => path.join(folder, name)));
  await page.waitForSelector('#files tr[data-file="BYTES.BIN"]');
  assert.deepEqual(await web.pageFile(page, "B", "BYTES.BIN"), bytes, "the uploaded file in drive B");
  assert.deepEqual(await page.evaluate(() => window.korvidex.filesIn("B")), ["BYTES.BIN"],
                   "names that are no DOS file names are refused, and \"ß\" or \"ﬁ\" are not folded into SS or FI");
  const message = await page.$eval("#drive-message", (element) => element.textContent);
  for (const name of refused) assert.ok(message.includes(name), `${name} is named as refused: ${message}`);
  assert.ok(await page.evaluate(() => document.activeElement === document.getElementById("screen")), "the screen has the keys again");

  await page.click('#files tr[data-file="BYTES.BIN"] button[data-action="download"]');
  assert.deepEqual(await web.downloaded(downloads, "BYTES.BIN"), bytes, "the downloaded file");

  await page.select("#drive", "A");
  await page.click("#download-zip");
  const zip = unzipSync(new Uint8Array(await web.downloaded(downloads, "korvidex-drive-A.zip")));
  const names = await page.evaluate(() => window.korvidex.filesIn("A"));
  assert.deepEqual(Object.keys(zip).sort(), names, "every file of drive A");
  for (const name of names) {
    assert.deepEqual(Buffer.from(zip[name]), await web.pageFile(page, "A", name), `${name} in the zip`);
  }
  await closePage(page);
});

test("a printout's page picture is the picture render-print makes of the same job", async () => {
  const page = await freshPage();
  const nativeData = path.join(web.temporaryFolder("print"), "data");
  const session = script("print_session.keys");
  web.nativeScreenshot(session, "print", nativeData);
  // Natively the spool keeps a PDF beside each raw job; the page keeps the raw job only.
  const [nativeJob] = fs.readdirSync(path.join(nativeData, "PRINTS")).filter((name) => !name.endsWith(".pdf"));
  await web.sendKeys(page, session);
  await web.drivesSynced(page);
  await page.select("#drive", "PRINTS");
  const jobs = await page.evaluate(() => window.korvidex.filesIn("PRINTS"));
  assert.equal(jobs.length, 1, "one print job");
  const job = await web.pageFile(page, "PRINTS", jobs[0]);
  assert.deepEqual(job, fs.readFileSync(path.join(nativeData, "PRINTS", nativeJob)), "the job's bytes are the native job's");

  await page.click(`#files tr[data-file="${jobs[0]}"] button[data-action="page-picture"]`);
  const picture = await web.downloaded(downloads, jobs[0].replace(/\.[^.]*$/, "") + ".png", 30000);
  const native = web.nativePagePicture(job);
  const shown = await web.decodedPng(page, picture);
  const expected = await web.decodedPng(page, native);
  assert.ok(expected.width > 0 && expected.height > 0);
  assert.ok(web.samePicture(shown, expected), "the same page picture as render-print");
  assert.ok(Math.abs(picture.length - native.length) <= native.length / 10,
            `the picture's file is within a tenth of the native one's size (${picture.length} and ${native.length} bytes)`);
  await closePage(page);
});

test("the page's Close button leaves the bitmap mode and asks the exit questions, as a window close does", async () => {
  const page = await freshPage();
  await web.sendKeys(page, `${kStartUp}Ctrl+B`);
  const questions = await web.blinkReferences(page, `${kStartUp}Ctrl+B Esc Esc Esc Esc F10`, "close");
  await page.click("#close");
  await web.settled(page);
  assert.deepEqual(await web.waitForPictures(page, questions.slice(0, 1)), [], "the exit questions");
  await closePage(page);
});

both("unsaved work is kept in the browser and the page restores it when asked to, as --recover does", async () => {
  const server = await web.serveSite();
  const native = path.join(web.temporaryFolder("recover"), "data");
  const typed = `${kStartUp}"Lost 1"\n`;
  web.nativeScreenshot(`${typed}wait:3\n`, "recover-first", native);
  const restoredNatively = web.nativeScreenshot(kStartUp, "recover-second", native, ["--recover"]);

  let page = await web.openPage(browser, server.url);
  await web.sendKeys(page, typed);
  // The copy is written within two seconds after the changes stop.
  await page.waitForFunction(() => {
    try {
      return window.korvidex.module.FS.readdir("/data/RECOVER").some((name) => name.endsWith(".krv"));
    } catch {
      return false;
    }
  }, { polling: 50, timeout: 10000 });
  await web.drivesSynced(page);
  await page.close();

  page = await web.openPage(browser, `${server.url}?recover`);
  await web.sendKeys(page, kStartUp);
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, restoredNatively)]), [],
                   "the restored drawing, as the native program restores it");
  assert.deepEqual(page.errors, []);
  await page.close();
  server.close();
});

// Start-up answered, "abc" typed: the cursor stands on window cell (21, 11).
const kEditing = `${kStartUp}"abc"\n`;
const times = (key, n) => ` ${key}`.repeat(n);

// Where the middle of emulated pixel (x, y) of the 320 x 200 screen is on the page.
async function pagePoint(page, x, y) {
  const box = await (await page.$("#screen")).boundingBox();
  return { x: box.x + ((x + 0.5) * box.width) / 320, y: box.y + ((y + 0.5) * box.height) / 200 };
}

async function clickPixel(page, x, y) {
  const point = await pagePoint(page, x, y);
  await page.mouse.click(point.x, point.y);
  await web.settled(page);
}

// A wheel step over the middle of the screen (firefox turns the wheel where the pointer last
// moved, not where it last clicked).
async function wheel(page, deltaY) {
  const middle = await pagePoint(page, 160, 100);
  await page.mouse.move(middle.x, middle.y);
  await page.mouse.wheel({ deltaY });
  await web.settled(page);
}

both("clicks and wheel steps show the screens of the keys they stand for, as in the window", async () => {
  const page = await freshPage();
  await web.sendKeys(page, kEditing);
  await clickPixel(page, 8 * 25 + 4, 8 * 4 + 4);
  await wheel(page, 100);
  await wheel(page, 100);
  await clickPixel(page, 314, 9 * 6 + 4);
  await wheel(page, -100);
  // A click on the ruler means nothing.
  await clickPixel(page, 4, 8 * 8 + 4);
  const keys = `${kEditing}${times("Right", 4)}${times("Up", 7)} PgDn PgDn${times("PgDn", 4)} PgUp\n`;
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, web.nativeScreenshot(keys, "mouse"))]), [],
                   "the native screen of the keys");

  // In the bitmap mode a click takes the cross to the cell.
  await web.sendKeys(page, "Ctrl+B");
  await clickPixel(page, 8 * 10 + 4, 8 * 5 + 4);
  const bitmap = `${keys}Ctrl+B${times("Left", 15)} Down\n`;
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, web.nativeScreenshot(bitmap, "mouse-bitmap"))]), [],
                   "the cross where the click was");
  await closePage(page);
});

both("the screen keeps the keys: a focus ring while it has them, the hint while not, and no key lost", async () => {
  const page = await freshPage();
  const focus = () => page.evaluate(() => ({
    onScreen: document.activeElement === document.getElementById("screen"),
    ring: getComputedStyle(document.getElementById("screen")).outlineStyle,
    hint: document.getElementById("focus-hint").hidden ? "" : document.getElementById("focus-hint").textContent,
  }));
  await web.sendKeys(page, kStartUp);
  assert.deepEqual(await focus(), { onScreen: true, ring: "solid", hint: "" }, "the screen has the keys at the start");

  // Typed keys reach the program after the page's controls are used: a download, the
  // drive choice, a button.
  await page.click('#files tr[data-file="KRV-PRN.CDE"] button[data-action="download"]');
  await web.downloaded(downloads, "KRV-PRN.CDE");
  await web.sendKeys(page, '"a"');
  await page.select("#drive", "B");
  await web.sendKeys(page, '"b"');
  await page.click("#files-sort");
  await web.sendKeys(page, '"c"');
  assert.equal((await focus()).onScreen, true, "the keys are back on the screen");

  // A click beside the screen takes the keys away; the hint says how to get them back, and
  // a key typed meanwhile still reaches the program.
  await page.mouse.click(2, 2);
  assert.deepEqual(await focus(), { onScreen: false, ring: "none", hint: "click the screen to type" });
  await web.sendKeys(page, '"d"');
  assert.equal((await focus()).onScreen, true, "the key brought the keys back to the screen");

  // The pointer hides while typing and shows again when it moves.
  const cursor = () => page.$eval("#screen", (screen) => getComputedStyle(screen).cursor);
  const middle = await pagePoint(page, 160, 100);
  await page.mouse.move(middle.x, middle.y);
  await web.sendKeys(page, "Left");
  assert.equal(await cursor(), "none", "no pointer while typing");
  await page.mouse.move(middle.x + 5, middle.y + 5);
  assert.notEqual(await cursor(), "none", "the pointer shows when it moves");

  const typed = `${kStartUp}"abcd" Left\n`;
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, web.nativeScreenshot(typed, "keys-kept"))]), [],
                   "every key reached the program");
  await closePage(page);
});

// Drops host files on the file panel as a desktop's drag and drop does.
async function dropFiles(page, files) {
  await page.evaluate((list) => {
    const transfer = new DataTransfer();
    for (const [name, text] of list) transfer.items.add(new File([text], name));
    const panel = document.getElementById("drives");
    for (const type of ["dragenter", "dragover", "drop"]) {
      panel.dispatchEvent(new DragEvent(type, { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }
  }, files);
}

async function answer(page, button) {
  await page.waitForSelector("#question[open]", { timeout: 5000 });
  await page.click(`#question-${button}`);
  await page.waitForSelector("#question", { hidden: true });
}

both("files dropped on the panel go into the drive, a bad name is refused, and a file already there is replaced only when the user says so", async () => {
  const page = await freshPage();
  await page.select("#drive", "C");
  await dropFiles(page, [["one.txt", "first"], ["Two.Dat", "second"], ["bad name.txt", "refused"]]);
  await page.waitForSelector('#files tr[data-file="TWO.DAT"]', { timeout: 5000 });
  assert.deepEqual(await page.evaluate(() => window.korvidex.filesIn("C")), ["ONE.TXT", "TWO.DAT"], "both files in drive C");
  assert.equal((await web.pageFile(page, "C", "TWO.DAT")).toString(), "second");
  assert.match(await page.$eval("#drive-message", (element) => element.textContent), /Not a DOS name.*bad name\.txt/);

  await dropFiles(page, [["ONE.TXT", "newer"]]);
  await answer(page, "no");
  assert.equal((await web.pageFile(page, "C", "ONE.TXT")).toString(), "first", "kept when the user says keep");
  await dropFiles(page, [["one.txt", "newer"]]);
  await answer(page, "yes");
  await page.waitForFunction(() => new TextDecoder().decode(window.korvidex.readFile("C", "ONE.TXT")) === "newer", { polling: 50 });

  // The table: name, size and date; sorted by name, the other way round after a click.
  const rows = () => page.$$eval("#files tbody tr", (trs) => trs.map((tr) => [...tr.cells].slice(0, 2).map((cell) => cell.textContent)));
  assert.deepEqual(await rows(), [["ONE.TXT", "5"], ["TWO.DAT", "6"]]);
  assert.match(await page.$eval("#files tbody tr td:nth-child(3)", (cell) => cell.textContent), /^\d{4}-\d\d-\d\d \d\d:\d\d$/);
  await page.click("#files-sort");
  assert.deepEqual((await rows()).map(([name]) => name), ["TWO.DAT", "ONE.TXT"]);
  assert.equal(await page.$eval("#files-name", (header) => header.getAttribute("aria-sort")), "descending");
  await closePage(page);
});

both("a file is deleted only once the user confirms it", async () => {
  const page = await freshPage();
  await page.select("#drive", "D");
  await dropFiles(page, [["gone.txt", "x"]]);
  await page.waitForSelector('#files tr[data-file="GONE.TXT"]');
  const remove = '#files tr[data-file="GONE.TXT"] button[data-action="delete"]';
  await page.click(remove);
  assert.match(await page.$eval("#question-text", (text) => text.textContent), /Delete GONE\.TXT from drive D:\?/);
  await answer(page, "no");
  assert.deepEqual(await page.evaluate(() => window.korvidex.filesIn("D")), ["GONE.TXT"], "cancelled: still there");
  await page.click(remove);
  await answer(page, "yes");
  await page.waitForFunction(() => window.korvidex.filesIn("D").length === 0, { polling: 50 });
  await web.drivesSynced(page);
  assert.ok(await page.evaluate(() => document.activeElement === document.getElementById("screen")), "the keys are back on the screen");
  await closePage(page);
});


// Waits until the service worker runs the page and keeps every file of the site.
async function siteKept(page) {
  await page.waitForFunction(async () => {
    if (!navigator.serviceWorker.controller) return false;
    const names = await caches.keys();
    return names.length === 1 && (await (await caches.open(names[0])).keys()).length > 10;
  }, { polling: 100, timeout: 20000 });
}

test("a second visit starts with the server gone, and Chromium can install the page", async () => {
  const server = await web.serveSite();
  let page = await web.openPage(browser, server.url);
  await siteKept(page);
  const client = await page.createCDPSession();
  assert.deepEqual((await client.send("Page.getInstallabilityErrors")).installabilityErrors, [], "installable");
  const manifest = await client.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, [], "the manifest reads without errors");
  await page.close();
  server.close();

  page = await web.openPage(browser, server.url);
  await web.sendKeys(page, kStartUp);
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, web.nativeScreenshot(kStartUp, "offline"))]), [],
                   "the editor, offline");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a newer build is announced, and once it takes over its files replace the older cache", async () => {
  const folder = web.temporaryFolder("site-copy");
  fs.cpSync(web.site, folder, { recursive: true });
  const server = await web.serveSite(folder);
  const page = await web.openPage(browser, server.url);
  await siteKept(page);
  const [older] = await page.evaluate(() => caches.keys());
  assert.equal(await page.$eval("#update-notice", (notice) => notice.hidden), true, "no notice while the build is the same");

  // The next build: a changed style and a service worker of another version.
  fs.appendFileSync(path.join(folder, "page.css"), "\n/* the next build */\n");
  const worker = path.join(folder, "service_worker.js");
  fs.writeFileSync(worker, fs.readFileSync(worker, "utf8").replace(/const version = "([^"]*)"/, 'const version = "$1-next"'));
  await page.evaluate(() => navigator.serviceWorker.getRegistration().then((registration) => registration.update()));
  await page.waitForSelector("#update-notice:not([hidden])", { timeout: 20000 });

  // Taking over reloads the page; what is asked of it before then would meet a page going away.
  await Promise.all([page.waitForNavigation({ waitUntil: "load", timeout: 20000 }), page.click("#update-now")]);
  await page.waitForFunction(async (old) => {
    const names = await caches.keys();
    return names.length === 1 && names[0] !== old && window.korvidex && window.korvidex.figures.frames > 0;
  }, { polling: 100, timeout: 20000 }, older);
  const style = await page.evaluate(async () => (await (await caches.match("page.css")).text()));
  assert.match(style, /the next build/, "the new build's files are kept");
  await page.close();
  server.close();
});

// The rectangles of the screen and the keypad.
async function layout(page) {
  return page.evaluate(() => {
    const box = (id) => { const r = document.getElementById(id).getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
    return { screen: box("screen"), keypad: box("keypad"), width: innerWidth, height: innerHeight, shown: !document.getElementById("keypad").hidden };
  });
}

test("on a touch screen the keypad draws a keypad line with right Shift latched, and a tap on the screen is a click", async () => {
  const page = await browser.newPage();
  const server = await web.serveSite();
  page.errors = [];
  page.on("pageerror", (failure) => page.errors.push(String(failure)));
  page.server = server;
  await page.setViewport({ width: 1024, height: 768, hasTouch: true, isMobile: true });
  await page.goto(server.url, { waitUntil: "load" });
  await page.waitForFunction(() => window.korvidex && window.korvidex.figures.frames > 0 && window.korvidex.pageReady, { polling: 20 });
  await web.sendKeys(page, kStartUp);

  const landscape = await layout(page);
  assert.ok(landscape.shown, "the keypad shows on a touch screen");
  assert.ok(landscape.keypad.left >= landscape.screen.right && landscape.keypad.right <= landscape.width &&
            landscape.keypad.bottom <= landscape.height && landscape.screen.bottom <= landscape.height,
            `beside the screen in a 1024 x 768 landscape: ${JSON.stringify(landscape)}`);

  const tap = async (selector) => {
    const box = await (await page.$(selector)).boundingBox();
    await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
    await web.settled(page);
  };
  // The cursor stands on window cell (18, 11) after the start-up.
  const cell = await pagePoint(page, 8 * 30 + 4, 8 * 6 + 4);
  await page.touchscreen.tap(cell.x, cell.y);
  await web.settled(page);
  const tapped = `${kStartUp}${times("Right", 12)}${times("Up", 5)}\n`;
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, web.nativeScreenshot(tapped, "tap"))]), [],
                   "the cursor where the tap was");

  await tap('#keypad [data-code="ShiftRight"]');
  for (const digit of [6, 6, 6, 2, 2]) await tap(`#keypad [data-code="Numpad${digit}"]`);
  await tap('#keypad [data-code="ShiftRight"]');
  const line = `${tapped}RShift+KP6 RShift+KP6 RShift+KP6 RShift+KP2 RShift+KP2\n`;
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, web.nativeScreenshot(line, "keypad-line"))]), [],
                   "the line the keys draw");
  assert.equal(await page.$eval('#keypad [data-code="ShiftRight"]', (key) => key.getAttribute("aria-pressed")), "false",
               "the second tap let right Shift go");

  await page.setViewport({ width: 768, height: 1024, hasTouch: true, isMobile: true });
  const portrait = await layout(page);
  assert.ok(portrait.keypad.top >= portrait.screen.bottom && portrait.keypad.right <= portrait.width &&
            portrait.keypad.bottom <= portrait.height, `below the screen in portrait: ${JSON.stringify(portrait)}`);
  await closePage(page);
});

test("without a touch screen the Keypad button shows and hides the keypad", async () => {
  const page = await freshPage();
  assert.equal((await layout(page)).shown, false, "no keypad on a desktop at first");
  await page.click("#keypad-button");
  assert.equal((await layout(page)).shown, true);
  assert.ok(await page.evaluate(() => document.activeElement === document.getElementById("screen")), "the keys stay on the screen");
  await page.click("#keypad-button");
  assert.equal((await layout(page)).shown, false);
  await closePage(page);
});

// What the page fetched and when, from the browser's own record.
both("the program is fetched from the first moment, its second part after the first picture, and the zip library only when a .zip is asked for", async () => {
  const page = await freshPage();
  const fetched = () => page.evaluate(() => performance.getEntriesByType("resource").map((entry) => ({
    name: new URL(entry.name).pathname.slice(1), start: entry.startTime, initiator: entry.initiatorType })));
  const first = await fetched();
  const wasm = first.find((entry) => entry.name === "korvidex.wasm");
  const pageScript = first.find((entry) => entry.name === "page.js");
  assert.ok(wasm && pageScript, `the program and the page's script were fetched: ${JSON.stringify(first)}`);
  assert.equal(wasm.initiator, "link", "the program is fetched by the preload in the head, not after the scripts ran");
  const secondPart = first.find((entry) => entry.name === "korvidex.deferred.wasm");
  const firstFrameMs = await page.evaluate(() => window.korvidex.figures.firstFrameMs);
  assert.ok(secondPart && secondPart.start >= firstFrameMs, `the second part once the first picture was drawn (${firstFrameMs} ms): ${JSON.stringify(secondPart)}`);
  assert.ok(!first.some((entry) => entry.name === "fflate.js"), "no zip library before a .zip is asked for");
  fs.rmSync(path.join(downloads, "korvidex-drive-A.zip"), { force: true });
  await page.click("#download-zip");
  await web.downloaded(downloads, "korvidex-drive-A.zip");
  assert.ok((await fetched()).some((entry) => entry.name === "fflate.js"), "the zip library once a .zip was asked for");
  await closePage(page);
});

// The page's own fetch of the program's second part is held back: the keys that need it
// fetch it at once, and the editor still shows what the native program shows.
test("keys that need the program's second part before it came in fetch it at once", async () => {
  const server = await web.serveSite();
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (failure) => page.errors.push(String(failure)));
  page.server = server;
  await page.setRequestInterception(true);
  let held = 0;
  page.on("request", (request) => {
    if (request.url().endsWith("/korvidex.deferred.wasm") && held++ === 0) return;  // never answered
    request.continue();
  });
  await page.setViewport({ width: 1100, height: 900 });
  await page.goto(server.url, { waitUntil: "load" });
  await page.waitForFunction(() => window.korvidex && window.korvidex.figures.frames > 0 && window.korvidex.module, { polling: 20 });
  await page.focus("#screen");
  await web.sendKeys(page, kStartUp);
  await assertShowsBothPhases(page, kStartUp, "editor");
  assert.equal(held, 2, "the page's fetch was held and the keys fetched the second part themselves");
  await closePage(page);
});

for (const browserKind of web.kinds) {
  describe(browserKind, () => {
    before(async () => {
      assert.ok(fs.existsSync(path.join(web.site, "korvidex.wasm")), `no web build in ${web.site} (make web)`);
      assert.ok(fs.existsSync(web.nativeBinary), `no native program at ${web.nativeBinary}`);
      kind = browserKind;
      profile = web.temporaryFolder(`profile-${kind}`);
      downloads = web.temporaryFolder(`downloads-${kind}`);
      browser = await web.launchBrowser(profile, downloads, kind);
    });
    after(async () => { web.closeOpenServers(); if (browser) await browser.close(); });
    for (const { name, run, firefox } of cases) if (browserKind === "chromium" || firefox) nodeTest(name, run);
  });
}
