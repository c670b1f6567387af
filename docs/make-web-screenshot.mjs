// Makes the README's picture of the web edition: the page in Debian's chromium (headless),
// a sample drawing loaded, written to docs/images/web/page.png.
//
//   node docs/make-web-screenshot.mjs [SITE-FOLDER]        (or: make docs)
import path from "node:path";

import * as web from "../tests/web/browser.mjs";

const site = path.resolve(process.argv[2] || web.site);
const out = path.join(path.dirname(new URL(import.meta.url).pathname), "images/web/page.png");
const server = await web.serveSite(site);
const browser = await web.launchBrowser(web.temporaryFolder("docs-profile"));
try {
  const page = await web.openPage(browser, server.url);
  await page.setViewport({ width: 1000, height: 860 });
  await web.sendKeys(page, 'Enter Enter Enter Enter Enter F3 "dic" Enter');
  await page.screenshot({ path: out });
  console.log(`picture written to ${path.relative(process.cwd(), out)}`);
} finally {
  await browser.close();
  server.close();
}
