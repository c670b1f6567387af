// The page's downloads of drawings and printouts, in Debian's chromium, headless: the SVG
// and PNG of a drawing are the native `korvidex render`'s, and the PDFs made by the page's
// PDF library show what the native ones show, with the same text to search.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { after, before, test } from "node:test";

import * as web from "./browser.mjs";

const scripts = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../e2e/scripts");
const kStartUp = "Enter Enter Enter Enter Enter\n";

let browser;
let downloads;
let native;
before(async () => {
  assert.ok(fs.existsSync(path.join(web.site, "korvidex.wasm")), `no web build in ${web.site} (make web)`);
  assert.ok(fs.existsSync(web.nativeBinary), `no native program at ${web.nativeBinary}`);
  downloads = web.temporaryFolder("export-downloads");
  browser = await web.launchBrowser(web.temporaryFolder("export-profile"), downloads);
  // The native program's data folder, with the shipped drive A the page has too.
  native = path.join(web.temporaryFolder("export-native"), "data");
  web.nativeScreenshot(kStartUp, "export", native);
});
after(async () => { web.closeOpenServers(); if (browser) await browser.close(); });

function run(command, args) {
  const done = spawnSync(command, args, { encoding: "utf8" });
  assert.equal(done.status, 0, `${command} ${args.join(" ")}: ${done.stderr}`);
  return done.stdout;
}

// The native program's file of a drawing on drive A.
function nativeRender(name, out, options = []) {
  const file = path.join(web.temporaryFolder("export-render"), out);
  run(web.nativeBinary, ["render", path.join(native, "A", name), file, ...options]);
  return file;
}

// A PDF's first page rasterized by poppler, decoded in the page.
async function rasterized(page, pdf, dpi) {
  const folder = web.temporaryFolder("export-raster");
  fs.writeFileSync(path.join(folder, "in.pdf"), pdf);
  run("pdftocairo", ["-png", "-singlefile", "-r", String(dpi), "-f", "1", "-l", "1", path.join(folder, "in.pdf"), path.join(folder, "page")]);
  return web.decodedPng(page, fs.readFileSync(path.join(folder, "page.png")));
}

// Two decoded pictures of one size whose every channel differs by `shade` or less.
function alike(a, b, shade = 8) {
  if (a.width !== b.width || a.height !== b.height) return false;
  const [left, right] = [Buffer.from(a.rgba, "base64"), Buffer.from(b.rgba, "base64")];
  return left.every((value, i) => Math.abs(value - right[i]) <= shade);
}

function pdfInfo(pdf) {
  const folder = web.temporaryFolder("export-info");
  fs.writeFileSync(path.join(folder, "in.pdf"), pdf);
  return { info: run("pdfinfo", [path.join(folder, "in.pdf")]), text: run("pdftotext", [path.join(folder, "in.pdf"), "-"]) };
}

async function downloadFrom(page, drive, name, action, file) {
  await page.select("#drive", drive);
  await page.click(`#files tr[data-file="${name}"] button[data-action="${action}"]`);
  return web.downloaded(downloads, file, 30000);
}

test("a drawing's SVG and PNG from the page are those of korvidex render, its PDF the same page with its text", async () => {
  const page = await web.freshPage(browser);
  for (const name of ["KRV-ART.FLT", "KRV-ART.FLO"]) {
    const svg = await downloadFrom(page, "A", name, "export-svg", `${name}.svg`);
    assert.deepEqual(svg, fs.readFileSync(nativeRender(name, "out.svg")), `${name}: the native SVG, byte for byte`);

    const png = await downloadFrom(page, "A", name, "export-png", `${name}.png`);
    assert.ok(web.samePicture(await web.decodedPng(page, png), await web.decodedPng(page, fs.readFileSync(nativeRender(name, "out.png")))),
              `${name}: the native PNG's pixels`);

    const pdf = await downloadFrom(page, "A", name, "export-pdf", `${name}.pdf`);
    const nativePdf = fs.readFileSync(nativeRender(name, "out.pdf"));
    const shown = pdfInfo(pdf);
    const expected = pdfInfo(nativePdf);
    const title = /Title:\s+(.*)\n/.exec(expected.info)[1];
    assert.match(title, new RegExp(`^${name.replace(".", "\\.")} - `));
    assert.equal(/Title:\s+(.*)\n/.exec(shown.info)[1], title, `${name}: the PDF's title`);
    assert.equal(/Page size:\s+(.*)\n/.exec(shown.info)[1], /Page size:\s+(.*)\n/.exec(expected.info)[1], `${name}: the sheet`);
    assert.ok(shown.text.includes(title), `${name}: pdftotext finds the title`);
    // Every text run of the drawing is there to search, as in the native PDF.
    const words = (text) => text.split(/\s+/).filter(Boolean).sort();
    assert.deepEqual(words(shown.text), words(expected.text), `${name}: the same text`);
    // The two libraries write the same shapes with other rounding: no pixel more than a
    // shade apart.
    assert.ok(alike(await rasterized(page, pdf, 100), await rasterized(page, nativePdf, 100)),
              `${name}: the page looks as the native one`);
  }
  await web.closePage(page);
});

test("a print job's PDF from the page has the sheets of the native spool's PDF", async () => {
  const page = await web.freshPage(browser);
  const data = path.join(web.temporaryFolder("export-print"), "data");
  const session = fs.readFileSync(path.join(scripts, "print_session.keys"), "utf8");
  web.nativeScreenshot(session, "export-print", data);
  const [nativePdf] = fs.readdirSync(path.join(data, "PRINTS")).filter((name) => name.endsWith(".pdf"));
  await web.sendKeys(page, session);
  await web.drivesSynced(page);
  await page.select("#drive", "PRINTS");
  const [job] = await page.evaluate(() => window.korvidex.filesIn("PRINTS"));
  const pdf = await downloadFrom(page, "PRINTS", job, "printout-pdf", job.replace(/\.[^.]*$/, "") + ".pdf");
  const expected = fs.readFileSync(path.join(data, "PRINTS", nativePdf));
  const [shown, wanted] = [pdfInfo(pdf).info, pdfInfo(expected).info];
  for (const field of ["Pages", "Page size"]) {
    assert.equal(new RegExp(`${field}:\\s+(.*)\\n`).exec(shown)[1], new RegExp(`${field}:\\s+(.*)\\n`).exec(wanted)[1], field);
  }
  // At the picture's own 216 pixels an inch each dot of the first sheet lands where it does natively.
  assert.ok(web.samePicture(await rasterized(page, pdf, 216), await rasterized(page, expected, 216)), "the first sheet");
  await web.closePage(page);
});
