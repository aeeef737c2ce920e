// The page offline, in headless Chromium: once visited, it opens again with its server
// stopped (the browser's own offline emulation leaves a service worker's fetches alone,
// so the server itself goes), assembles, runs and grades; the site's exercise seen once
// opens too; and a new build on the server is taken at a later visit, the student told.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  boxText, browserTests, kOutputColumn, kFieldRow, cells, openTab, serve, setSource,
  waitForReady, waitForScreen, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("offline");

// Stops the site's server, its open connections too.
function stopServer(server) {
  return new Promise((resolve) => {
    server.close(resolve);
    server.closeAllConnections();
  });
}

// Serves the site's folder again, at the same port.
async function restartServer() {
  const port = new URL(site.server.url).port;
  site.server = await serve(site.dir, Number(port));
}

const kCountdown = "INP n\nloop: OUT n\nLDA n\nSUB one\nSTA n\nBPL loop\nHLT\nn: DAT 0\none: DAT 1\n";

describe("offline", () => {
  test("once visited, the page reloads with its server stopped, assembles, runs and grades, " +
       "and opens the exercise it has seen", async () => {
    const context = await site.browser.createBrowserContext();
    const page = await openTab(context, `${site.server.url}?exercise=sum`);
    await waitForReady(page);
    await page.waitForFunction(() => document.documentElement.dataset.offline === "ready",
                               { timeout: 30000 });
    await page.waitForSelector("#exercise:not([hidden])");
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null);

    await stopServer(site.server);
    try {
      await page.reload();
      await waitForReady(page);
      await page.waitForSelector("#exercise:not([hidden])");
      assert.equal(await page.$eval("#exercise-title", (title) => title.textContent),
                   "Sum until zero");
      await setSource(page, kCountdown);
      await page.click("#assemble");
      assert.match(await waitForStatus(page, (s) => s.startsWith("Assembled")), /^Assembled/);
      await page.focus("#screen");
      await page.keyboard.type("R2\r");
      const ran = await waitForScreen(page, (s) => s.state === "waiting" &&
                                                   boxText(s, 7) === "  -1");
      assert.equal(cells(ran, kFieldRow, kOutputColumn), "   0");
      // Grading runs in the studio's worker, from the kept module.
      await page.$eval("#status", (status) => { status.textContent = ""; });
      await page.click("#check");
      assert.match(await waitForStatus(page, (s) => s.startsWith("Checked")), /^Checked/);
      // The examples were kept with the build.
      await page.click("#examples summary");
      await page.waitForSelector('#examples-list button[data-example="add"]');
      assert.deepEqual(page.errors, []);
    } finally {
      await restartServer();
    }
    await context.close();
  });

  test("a new build on the server is taken at a later visit, and the student is told",
       async () => {
    const context = await site.browser.createBrowserContext();
    let page = await openTab(context, site.server.url);
    await waitForReady(page);
    await page.waitForFunction(() => document.documentElement.dataset.offline === "ready",
                               { timeout: 30000 });
    const first = await page.evaluate(() => document.documentElement.dataset.build);

    // Another build: the worker's list of files and their hashes differ.
    const workerFile = path.join(site.dir, "page_service_worker.js");
    const worker = fs.readFileSync(workerFile, "utf8");
    fs.writeFileSync(workerFile, worker.replace(/const kBuild = "[^"]*"/,
                                                'const kBuild = "another build"'));
    try {
      await page.reload();
      await waitForReady(page);
      assert.match(await waitForStatus(page, (s) => /new version/.test(s)),
                   /opens at your next visit/);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.build), first,
                   "this visit keeps the build it started with");

      // Every tab closed, and a later visit.
      await page.close();
      page = await openTab(context, site.server.url);
      await waitForReady(page);
      await page.waitForFunction(() =>
          document.documentElement.dataset.build === "another build", { timeout: 30000 });
      assert.match(await waitForStatus(page, (s) => /up to date/.test(s)),
                   /^VELDAN has been brought up to date since your last visit\.$/);
      assert.deepEqual(page.errors, []);
    } finally {
      fs.writeFileSync(workerFile, worker);
      await context.close();
    }
  });
});
