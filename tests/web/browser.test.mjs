// The web edition in Debian's chromium, headless, driven by real key events: it shows the
// native program's screens pixel for pixel, keeps its drives in the browser, and moves
// files in and out with their exact bytes.
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { after, before, test } from "node:test";

import * as web from "./browser.mjs";

const scripts = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../e2e/scripts");
const script = (name) => fs.readFileSync(path.join(scripts, name), "utf8");
const kStartUp = "Enter Enter Enter Enter Enter\n";
const { unzipSync } = createRequire(path.resolve(scripts, "../../../web/package.json"))("fflate");

let browser;
let profile;
let downloads;
before(async () => {
  assert.ok(fs.existsSync(path.join(web.site, "korvidex.wasm")), `no web build in ${web.site} (make web)`);
  assert.ok(fs.existsSync(web.nativeBinary), `no native program at ${web.nativeBinary}`);
  profile = web.temporaryFolder("profile");
  downloads = web.temporaryFolder("downloads");
  browser = await web.launchBrowser(profile, downloads);
});
after(async () => { if (browser) await browser.close(); });

// Each test serves the site at a port of its own: a new origin, so new drives.
async function freshPage() {
  const server = await web.serveSite();
  const page = await web.openPage(browser, server.url);
  page.server = server;
  return page;
}

async function closePage(page) {
  assert.deepEqual(page.errors, [], "no script errors in the page");
  await page.close();
  page.server.close();
}

async function assertShowsBothPhases(page, keys, name) {
  const references = await web.blinkReferences(page, keys, name);
  const unseen = await web.waitForPictures(page, references);
  assert.deepEqual(unseen.map((index) => ["cursor on", "cursor off"][index]), [],
                   `${name}: the canvas showed the native screen in every blink phase`);
}

test("the title screen and then the editor appear as the native program shows them", async () => {
  const page = await freshPage();
  const title = await web.decodedPng(page, web.nativeScreenshot("", "title"));
  assert.deepEqual(await web.waitForPictures(page, [title]), [], "the title screen");
  await web.sendKeys(page, kStartUp);
  await assertShowsBothPhases(page, kStartUp, "editor");
  await closePage(page);
});

for (const [mode, keys] of [["character mode", "character_session.keys"], ["bitmap mode", "bitmap_session.keys"],
                            ["glyph edit mode", "edit_session.keys"]]) {
  test(`a session in the ${mode} shows the native screen pixel for pixel in both blink phases`, async () => {
    const page = await freshPage();
    await web.sendKeys(page, script(keys));
    await assertShowsBothPhases(page, script(keys), mode);
    await closePage(page);
  });
}

test("right Shift with the keypad draws a line, and so does right Shift with the arrows once the page's switch is on", async () => {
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

test("a saved drawing survives a reload and a browser restart with the same profile", async () => {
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
  await page.waitForFunction(() => window.korvidex.figures.frames > 0);
  assert.deepEqual(await web.pageFile(page, "A", saved[0]), nativeBytes, "after a reload");
  await page.close();

  // A second browser on the same profile, after the first is gone.
  await browser.close();
  browser = await web.launchBrowser(profile, downloads);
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

test("uploads, downloads and a drive's .zip keep every byte", async () => {
  const page = await freshPage();
  const folder = web.temporaryFolder("upload");
  const bytes = Buffer.from(Array.from({ length: 3000 }, (_, i) => (i * 37 + (i >> 8)) & 255));
  fs.writeFileSync(path.join(folder, "Bytes.bin"), bytes);
  fs.writeFileSync(path.join(folder, "a long name.txt"), "refused");
  fs.writeFileSync(path.join(folder, "nul.txt"), "refused");
  await page.select("#drive", "B");
  const input = await page.$("#upload");
  await input.uploadFile(path.join(folder, "Bytes.bin"), path.join(folder, "a long name.txt"), path.join(folder, "nul.txt"));
  await page.waitForSelector('#files tr[data-file="BYTES.BIN"]');
  assert.deepEqual(await web.pageFile(page, "B", "BYTES.BIN"), bytes, "the uploaded file in drive B");
  assert.deepEqual(await page.evaluate(() => window.korvidex.filesIn("B")), ["BYTES.BIN"], "names that are no DOS file names are refused");
  assert.match(await page.$eval("#drive-message", (element) => element.textContent), /a long name\.txt, nul\.txt/);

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
  const native = path.join(web.temporaryFolder("print"), "data");
  const session = script("print_session.keys");
  web.nativeScreenshot(session, "print", native);
  // Natively the spool keeps a PDF beside each raw job; the page keeps the raw job only.
  const [nativeJob] = fs.readdirSync(path.join(native, "PRINTS")).filter((name) => !name.endsWith(".pdf"));
  await web.sendKeys(page, session);
  await web.drivesSynced(page);
  await page.select("#drive", "PRINTS");
  const jobs = await page.evaluate(() => window.korvidex.filesIn("PRINTS"));
  assert.equal(jobs.length, 1, "one print job");
  const job = await web.pageFile(page, "PRINTS", jobs[0]);
  assert.deepEqual(job, fs.readFileSync(path.join(native, "PRINTS", nativeJob)), "the job's bytes are the native job's");

  await page.click(`#files tr[data-file="${jobs[0]}"] button[data-action="page-picture"]`);
  const picture = await web.downloaded(downloads, jobs[0].replace(/\.[^.]*$/, "") + ".png", 30000);
  const shown = await web.decodedPng(page, picture);
  const expected = await web.decodedPng(page, web.nativePagePicture(job));
  assert.ok(expected.width > 0 && expected.height > 0);
  assert.ok(web.samePicture(shown, expected), "the same page picture as render-print");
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

test("unsaved work is kept in the browser and the page restores it when asked to, as --recover does", async () => {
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
  }, { timeout: 10000 });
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
