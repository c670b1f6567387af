// The web edition keeps the user's work: the last keys of a tab that closes, each tab's files
// when several tabs share the drives (one holding them at a time), a program started again
// after it ended, and the earlier versions of replaced files.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import * as web from "./browser.mjs";

const kStartUp = "Enter Enter Enter Enter Enter\n";

let browser;
before(async () => {
  assert.ok(fs.existsSync(path.join(web.site, "korvidex.wasm")), `no web build in ${web.site} (make web)`);
  assert.ok(fs.existsSync(web.nativeBinary), `no native program at ${web.nativeBinary}`);
  browser = await web.launchBrowser(web.temporaryFolder("keeping-profile"));
});
after(async () => { web.closeOpenServers(); if (browser) await browser.close(); });

// A page of the site that does not wait for its first picture: one that waits for the drives
// shows none.
async function openWaiting(url) {
  const page = await browser.newPage();
  page.errors = [];
  page.on("pageerror", (failure) => page.errors.push(String(failure)));
  page.on("dialog", (dialog) => { if (dialog.type() === "beforeunload") dialog.accept(); });
  await page.setViewport({ width: 1100, height: 900 });
  await page.goto(url, { waitUntil: "load" });
  return page;
}

async function shownText(page, selector) {
  return page.$eval(selector, (element) => (element.closest("[hidden]") ? null : element.textContent));
}

// Waits until the tab holds the drives and its program has drawn.
async function running(page) {
  await page.waitForFunction(() => document.getElementById("drives-elsewhere").hidden &&
                                   window.korvidex.module && window.korvidex.figures.frames > 0, { timeout: 20000 });
  await page.focus("#screen");
}

// What the browser's storage holds of the data folder, as a new visit finds it.
async function storedNames(page, folder) {
  return page.evaluate((wanted) => new Promise((resolve, reject) => {
    const request = indexedDB.open("/data");
    request.onerror = () => reject(request.error);
    request.onsuccess = () => {
      const keys = request.result.transaction(["FILE_DATA"]).objectStore("FILE_DATA").getAllKeys();
      keys.onsuccess = () => resolve(keys.result.filter((key) => key.startsWith(`${wanted}/`))
                                                .map((key) => key.slice(wanted.length + 1)).filter((name) => !name.includes("/")));
    };
  }), folder);
}

test("a tab closed 300 ms after its last key gives every key back, through the page's Restore button", async (t) => {
  const server = await web.serveSite();
  t.after(server.close);
  const native = path.join(web.temporaryFolder("last-keys"), "data");
  const typed = `${kStartUp}"First" wait:3 "TYPED-LAST"\n`;
  web.nativeScreenshot(typed, "last-keys-first", native);
  const restoredNatively = web.nativeScreenshot(kStartUp, "last-keys-second", native, ["--recover"]);

  let page = await web.openPage(browser, server.url);
  await web.sendKeys(page, typed);
  // Less than the idle loop waits before it keeps a copy of its own accord.
  await new Promise((resolve) => setTimeout(resolve, 300));
  await page.close();

  page = await web.openPage(browser, server.url);
  await page.waitForSelector("#recovery:not([hidden])", { timeout: 10000 });
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("#restore-work")]);
  assert.match(page.url(), /\?recover/);
  await running(page);
  await web.sendKeys(page, kStartUp);
  assert.deepEqual(await web.waitForPictures(page, [await web.decodedPng(page, restoredNatively)]), [],
                   "every key came back, as --recover brings it back natively");
  assert.match(await shownText(page, "#status"), /^restored drawing 1 \(hlp\)/);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("Discard drops the waiting work once it is confirmed", async (t) => {
  const server = await web.serveSite();
  t.after(server.close);
  let page = await web.openPage(browser, server.url);
  await web.sendKeys(page, `${kStartUp}"lost"`);
  await page.close();
  page = await web.openPage(browser, server.url);
  await page.waitForSelector("#recovery:not([hidden])", { timeout: 10000 });
  await page.click("#discard-work");
  await page.waitForSelector("#question[open]");
  await page.click("#question-yes");
  await page.waitForSelector("#recovery[hidden]");
  await web.drivesSynced(page);
  assert.deepEqual((await storedNames(page, "/data/RECOVER")).filter((name) => name.endsWith(".krv")), []);
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("a second tab says the drives are open in another tab and gets them when that tab closes", async (t) => {
  const server = await web.serveSite();
  t.after(server.close);
  const first = await web.openPage(browser, server.url);
  const second = await openWaiting(server.url);
  await second.waitForSelector("#drives-elsewhere:not([hidden])", { timeout: 10000 });
  assert.equal(await shownText(second, "#drives-elsewhere-text"), "The drives are open in another tab.");
  assert.equal(await second.evaluate(() => window.korvidex.figures.frames), 0, "its program waits for the drives");
  await first.close();
  await running(second);
  assert.deepEqual(second.errors, []);
  await second.close();
});

test("two tabs that take the drives over in turn keep both tabs' drawings and recovery copies", async (t) => {
  const server = await web.serveSite();
  t.after(server.close);
  const tabA = await web.openPage(browser, server.url);
  await web.sendKeys(tabA, `${kStartUp}"a1"`);

  const tabB = await openWaiting(server.url);
  await tabB.waitForSelector("#drives-elsewhere:not([hidden])", { timeout: 10000 });
  await tabB.click("#take-over");
  await running(tabB);
  // A handed over what it had, and takes no keys now.
  assert.match(await shownText(tabA, "#drives-elsewhere-text"), /open in another tab now/);
  await web.sendKeys(tabB, `${kStartUp}"b1" F9 "bbb" Enter "b2"`);
  await web.drivesSynced(tabB);

  // The user goes back to A, which takes the drives back.
  await tabA.bringToFront();
  await tabA.click("#take-over");
  await running(tabA);
  await web.sendKeys(tabA, `F9 "aaa" Enter "a2"`);
  await tabA.evaluate(() => window.korvidex.module._korvidex_keep_recovery_now());
  await web.drivesSynced(tabA);
  await tabA.close();
  await tabB.close();

  // A new visit finds both drawings and both tabs' unsaved work, though A never saw B's.
  const tabC = await web.openPage(browser, server.url);
  const drawings = await tabC.evaluate(() => window.korvidex.filesIn("A"));
  assert.ok(drawings.includes("KRV-ART.AAA") && drawings.includes("KRV-ART.BBB"), drawings.join(" "));
  const copies = (await storedNames(tabC, "/data/RECOVER")).filter((name) => name.endsWith(".krv"));
  assert.equal(copies.length, 2, `both tabs' recovery copies: ${copies.join(" ")}`);
  assert.deepEqual([...tabA.errors, ...tabB.errors, ...tabC.errors], []);
  await tabC.close();
});

test("Start again runs the program once more after it has ended, without a reload", async (t) => {
  const server = await web.serveSite();
  t.after(server.close);
  const page = await web.openPage(browser, server.url);
  // The last Enter ends the program, which then waits for no key.
  await web.sendKeys(page, `${kStartUp}F10 y Enter n`);
  await page.keyboard.press("Enter");
  await page.waitForSelector("#start-again:not([hidden])", { timeout: 10000 });
  const title = await web.decodedPng(page, web.nativeScreenshot("", "start-again-title"));
  await page.evaluate(() => { window.loadedOnce = true; });
  await page.click("#start-again");
  assert.deepEqual(await web.waitForPictures(page, [title], 20000), [], "the title screen again");
  await page.focus("#screen");
  const editor = await web.decodedPng(page, web.nativeScreenshot(kStartUp, "start-again-editor"));
  await web.sendKeys(page, kStartUp);
  assert.deepEqual(await web.waitForPictures(page, [editor]), [], "the editor, answering its keys");
  assert.equal(await page.evaluate(() => window.loadedOnce), true, "the page was not reloaded");
  assert.deepEqual(page.errors, []);
  await page.close();
});

test("the versions of a replaced drawing are listed beside it and one restores it byte for byte", async (t) => {
  const server = await web.serveSite();
  t.after(server.close);
  const native = path.join(web.temporaryFolder("versions"), "data");
  web.nativeScreenshot("", "versions-shipped", native);
  const shipped = fs.readFileSync(path.join(native, "A", "KRV-ART.FLT"));

  const page = await web.openPage(browser, server.url);
  assert.equal(await page.$('#files tr[data-file="KRV-ART.FLT"] button[data-action="versions"]'), null,
               "a file never replaced has no versions");
  await web.sendKeys(page, `${kStartUp}Alt+2 "OOPS" F9 "flt" Enter`);
  await web.drivesSynced(page);
  const saved = await web.pageFile(page, "A", "KRV-ART.FLT");
  assert.notDeepEqual(saved, shipped);
  assert.match(await shownText(page, "#status"), /^Saved A\/KRV-ART\.FLT, earlier version kept/);

  await page.click('#files tr[data-file="KRV-ART.FLT"] button[data-action="versions"]');
  await page.waitForSelector("#versions:not([hidden]) #version-list tr");
  assert.equal(await page.$$eval("#version-list tr", (rows) => rows.length), 1);
  await page.click('#version-list tr button[data-version-action="restore"]');
  await page.waitForFunction(() => document.querySelectorAll("#version-list tr").length === 2);
  assert.deepEqual(await web.pageFile(page, "A", "KRV-ART.FLT"), shipped, "the shipped drawing is back");
  const newest = await page.$eval("#version-list tr", (row) => row.dataset.version);
  const kept = await page.evaluate((name) => Array.from(window.korvidex.module.FS.readFile(`/data/VERSIONS/A/KRV-ART.FLT/${name}`)), newest);
  assert.deepEqual(Buffer.from(kept), saved, "what the file held before the restore is its newest version");
  assert.deepEqual(page.errors, []);
  await page.close();
});
