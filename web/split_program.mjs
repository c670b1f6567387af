// Splits the linked program in two, as the build's last step: korvidex.wasm, the code the page
// runs up to its first picture, which is fetched with the page, and korvidex.deferred.wasm,
// the rest, which the page fetches once the first picture is on the canvas (program.js).
//
// The link leaves the program in korvidex.wasm.orig and, in korvidex.wasm, the same program
// built to note every function it runs. That one is run in headless chromium, on a first
// visit, until its first picture is drawn; what it noted decides the split. Whatever the run
// did not reach still works from the first part: its first call fetches the rest.
//
//   node web/split_program.mjs SITE-FOLDER
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

import * as web from "../tests/web/browser.mjs";

const site = path.resolve(process.argv[2]);
const program = path.join(site, "korvidex.wasm.orig");
const source = path.dirname(new URL(import.meta.url).pathname);

// The page as the build left it in the source folder, with the noting program.
const folder = web.temporaryFolder("split-site");
for (const name of fs.readdirSync(source)) {
  if (/\.(html|css|js)$/.test(name) && name !== "pre.js") fs.copyFileSync(path.join(source, name), path.join(folder, name));
}
for (const name of ["korvidex.js", "korvidex.wasm"]) fs.copyFileSync(path.join(site, name), path.join(folder, name));

const server = await web.serveSite(folder);
const browserProfile = web.temporaryFolder("split-profile");
const browser = await web.launchBrowser(browserProfile);
let profile;
try {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (failure) => errors.push(String(failure)));
  await page.goto(server.url, { waitUntil: "load" });
  await page.waitForFunction(() => window.korvidex && window.korvidex.figures.firstFrameMs !== null && window.korvidex.module,
                             { polling: 20, timeout: 60000 });
  if (errors.length > 0) throw new Error(`script errors in the page: ${errors.join("; ")}`);
  // The noted functions, one byte each, written into the program's memory.
  profile = Buffer.from(await page.evaluate(() => {
    const module = window.korvidex.module;
    const size = 1 << 20;
    const pointer = module._malloc(size);
    const length = module.asm.__write_profile(pointer, size);
    const bytes = Array.from(module.HEAPU8.subarray(pointer, pointer + length));
    module._free(pointer);
    return bytes;
  }));
} finally {
  await browser.close();
  server.close();
}

const profileFile = path.join(folder, "first-picture.profile");
fs.writeFileSync(profileFile, profile);
const split = spawnSync("wasm-split", ["--enable-mutable-globals", "--enable-sign-ext", `--profile=${profileFile}`, program,
                                       "-o1", path.join(site, "korvidex.wasm"), "-o2", path.join(site, "korvidex.deferred.wasm")],
                        { stdio: ["ignore", "ignore", "inherit"] });
if (split.status !== 0) throw new Error(`wasm-split failed (${split.status})`);
fs.rmSync(program);
for (const made of [folder, browserProfile]) fs.rmSync(made, { recursive: true, force: true });
