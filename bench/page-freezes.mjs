// How long the page's thread is held up (its longest task, which no click or key can
// interrupt) while the page does its longest work: grading ten cases against a program
// that never halts, grading a case file of a million cases, and opening a crafted link
// of 1.4 MB that inflates to 1 GB; and, for comparison, opening the page alone. Each
// counts from the page's start, which the browser takes longer over for a long address. Runs against the page as the web preset builds it
// (VELDAN_WEB_DIR, build-web/ unless told), installed and served from 127.0.0.1.
//
//   node bench/page-freezes.mjs
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";

import { base64url } from "../src/web/studio/links.js";
import {
  closeBrowser, installPage, launchBrowser, programText, serve, sleep, waitForState,
} from "../tests/web/page_support.mjs";

// Notes every task of the page's thread over 50 ms, from the page's first script on.
function watchTasks() {
  window.longTasks = [];
  new PerformanceObserver((list) => {
    for (const entry of list.getEntries()) window.longTasks.push(entry.duration);
  }).observe({ type: "longtask", buffered: true });
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "veldan-freezes-"));
const file = (name, text) => {
  fs.writeFileSync(path.join(scratch, name), text);
  return path.join(scratch, name);
};
const site = path.join(scratch, "site");
installPage(site);
const server = await serve(site);
const browser = await launchBrowser();

// Opens the page at `url`, does `act`, and waits until `done(page)` holds; returns the
// longest task of the page's thread meanwhile and the wall time, in seconds.
async function measure(url, act, done, limitMs = 600000) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1400, height: 900 });
  await page.evaluateOnNewDocument(watchTasks);
  const started = Date.now();
  await page.goto(url.startsWith("#") ? server.url : url);
  await waitForState(page, "waiting", limitMs);
  await act(page);
  while (!await page.evaluate(done).catch(() => false) && Date.now() - started < limitMs) {
    await sleep(100);
  }
  const seconds = (Date.now() - started) / 1000;
  const longest = await page.evaluate(() => Math.max(0, ...window.longTasks));
  await context.close();
  return { longest: longest / 1000, seconds };
}

const graded = () => /^(Graded|Not graded)/.test(document.getElementById("status").textContent);

async function grade(page, cases, program) {
  await (await page.$("#grade-cases")).uploadFile(cases);
  await (await page.$("#grade-programs")).uploadFile(program);
  await page.$eval("#status", (line) => { line.textContent = ""; });
  await page.click("#grade");
}

try {
  const loop = file("loop.OBJ", programText([700]));  // 00: JMP 00
  const ten = file("ten.cases", Array.from({ length: 10 }, (_, i) => `case loop ${i}\n`).join(""));
  const million = file("million.cases",
                       Array.from({ length: 1000000 }, (_, i) => `case c${i}\n`).join(""));
  const bomb = zlib.deflateRawSync(Buffer.concat([Buffer.from("s"), Buffer.alloc(1 << 30, 59)]),
                                   { level: 9 });
  const cases = [
    ["opening the page alone, for comparison", server.url, async () => {},
     () => document.getElementById("screen").dataset.state === "waiting"],
    ["ten cases against a program that never halts", server.url,
     (page) => grade(page, ten, loop), graded],
    ["a case file of a million cases", server.url,
     (page) => grade(page, million, file("halt.OBJ", programText([0]))), graded],
    [`a link of ${(bomb.length * 4 / 3 / 1e6).toFixed(1)} MB that inflates to 1 GB`,
     server.url + "#p=" + base64url(bomb), async () => {},
     () => /^The address/.test(document.getElementById("status").textContent)],
  ];
  console.log("the page's longest task (no click or key is handled meanwhile), and the time " +
              "until the page says it is done:");
  for (const [what, url, act, done] of cases) {
    const { longest, seconds } = await measure(url, act, done);
    console.log(`  ${what}: ${longest.toFixed(2)} s longest task, done in ${seconds.toFixed(1)} s`);
  }
} finally {
  await closeBrowser(browser);
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
