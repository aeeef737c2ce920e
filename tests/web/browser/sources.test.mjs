// The sources on the page, in headless Chromium: every source is kept by name and listed
// whatever the number of tabs; two tabs editing one source never lose an edit silently;
// a source downloads as NAME.vas and a .vas file opens as a source of its own.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import { packProgram } from "../../../src/web/studio/links.js";
import {
  browserTests, openTab, scratchFile, sleep, sourceText, startPage, waitForSource, waitForState,
  waitForStatus,
  waitForReady,
} from "../page_support.mjs";

const site = browserTests("sources");

const listed = (page) => page.$$eval("#sources li .name", (names) =>
    names.map((name) => name.textContent));

async function openList(page) {
  const open = await page.$eval("#sources-panel", (details) => details.open);
  if (!open) await page.click("#sources-panel summary");
  await page.waitForFunction(() => document.querySelectorAll("#sources li").length > 0);
}

// The caret to the end of the editor.
async function toEnd(page) {
  await page.focus("#source");
  await page.keyboard.down("Control");
  await page.keyboard.press("End");
  await page.keyboard.up("Control");
}

// Types `text` at the end of the editor, and waits until it is kept.
async function typeAndKeep(page, text) {
  await toEnd(page);
  await page.keyboard.type(text);
  await sleep(1500);  // the editor keeps the text at most a second after the last key
}

// Two tabs of one browser on the source "shared work", kept.
async function twoTabs() {
  const a = await startPage(site);
  await typeAndKeep(a, "; shared work\n  HLT\n");
  const b = await openTab(a.browserContext(), site.server.url);
  await waitForReady(b);
  return [a, b];
}

// Both tabs type into one source before either edit is kept: the first kept wins, the
// other tab is told (which one comes first is the browser's to decide: a tab in the
// background runs its timers late). Resolves to the tab told (`second`) and the other,
// with what each typed.
async function typeInBoth(a, b) {
  await toEnd(b);
  await b.keyboard.type("; from b\n");
  await toEnd(a);
  await a.keyboard.type("; from a\n");
  // Polled on a timer: a page in the background draws no frames to poll on.
  const told = await Promise.race([a, b].map((page) =>
      page.waitForFunction(() => !document.getElementById("source-conflict").hidden,
                           { polling: 50, timeout: 15000 }).then(() => page)));
  await told.bringToFront();
  return told === a ? { second: a, first: b, mine: "; from a\n", theirs: "; from b\n" } :
                      { second: b, first: a, mine: "; from b\n", theirs: "; from a\n" };
}

// The page hidden, as when the student switches tabs or closes this one.
const hide = (page) => page.evaluate(() => {
  Object.defineProperty(document, "visibilityState", { value: "hidden", configurable: true });
  document.dispatchEvent(new Event("visibilitychange"));
});

describe("sources", () => {
  test("a ninth tab leaves the first tab's source listed, and it opens", async () => {
    const first = await startPage(site);
    const homework = "; my homework\n  INP a\n  OUT a\n  HLT\na: DAT 0\n";
    await typeAndKeep(first, homework);
    assert.equal(await first.$eval("#source-name", (name) => name.textContent), "my homework");
    // Eight teacher links, each opened in a new tab.
    const tabs = [];
    for (let n = 1; n <= 8; ++n) {
      const link = site.server.url + await packProgram("s", `; exercise ${n}\n  HLT\n`);
      const tab = await openTab(first.browserContext(), link);
      await waitForReady(tab);
      await waitForSource(tab, `; exercise ${n}`, { start: true });
      tabs.push(tab);
    }
    const last = tabs.at(-1);
    await openList(last);
    await last.waitForFunction(() => document.querySelectorAll("#sources li").length === 9);
    const names = await listed(last);
    assert.ok(names.includes("my homework"), names.join(", "));
    for (let n = 1; n <= 8; ++n) assert.ok(names.includes(`exercise ${n}`), `exercise ${n}`);
    const homeworkButton = await last.$$("#sources li .name").then(async (buttons) => {
      for (const button of buttons) {
        if (await button.evaluate((b) => b.textContent) === "my homework") return button;
      }
      return null;
    });
    await homeworkButton.click();
    await waitForSource(last, homework);
    // A new tab opens the most recently changed source.
    const fresh = await openTab(first.browserContext(), site.server.url);
    await waitForReady(fresh);
    assert.match(await sourceText(fresh), /^; exercise 8/);
    for (const page of [first, ...tabs, fresh]) assert.deepEqual(page.errors, []);
  });

  test("two tabs editing one source: the tab whose edit came second is told, and keeps its " +
       "text as a copy", async () => {
    const [a, b] = await twoTabs();
    assert.equal(await sourceText(b), "; shared work\n  HLT\n");
    const { second, first, mine, theirs } = await typeInBoth(a, b);
    assert.match(await waitForStatus(second, (s) => s.startsWith("This source was changed")),
                 /in another tab/);
    assert.equal(await sourceText(second), "; shared work\n  HLT\n" + mine, "its text is safe");
    await second.click("#conflict-copy");
    await second.waitForSelector("#source-conflict[hidden]");
    assert.equal(await second.$eval("#source-name", (name) => name.textContent),
                 "shared work (copy)");
    // Both texts are kept: the first under the source's own name, the other as the copy.
    const c = await openTab(a.browserContext(), site.server.url);
    await waitForReady(c);
    assert.equal(await sourceText(c), "; shared work\n  HLT\n" + mine, "the newest: the copy");
    await openList(c);
    await c.waitForFunction(() => document.querySelectorAll("#sources li").length === 2);
    assert.deepEqual((await listed(c)).sort(), ["shared work", "shared work (copy)"]);
    assert.equal(await sourceText(first), "; shared work\n  HLT\n" + theirs);
    for (const page of [a, b, c]) assert.deepEqual(page.errors, []);
  });

  test("a tab hidden while a conflict waits keeps its newest text, which the next start " +
       "keeps as a source apart", async () => {
    const [a, b] = await twoTabs();
    const { second } = await typeInBoth(a, b);
    // Typed on while the conflict waits: held from the storage until the student chooses.
    await typeAndKeep(second, "; typed on\n");
    const text = await sourceText(second);
    assert.match(text, /; typed on\n$/);
    await hide(second);
    // The tab closes; the next start keeps its text beside the other tab's.
    await second.close();
    const c = await openTab(a.browserContext(), site.server.url);
    await waitForReady(c);
    await openList(c);
    assert.deepEqual((await listed(c)).sort(), ["shared work", "shared work (kept)"]);
    await c.$$eval("#sources li .name", (names) =>
        names.find((name) => name.textContent === "shared work (kept)").click());
    await waitForSource(c, text);
    assert.deepEqual(c.errors, []);
  });

  test("a source downloads as NAME.vas, and a .vas file opens as a source of its own",
       async () => {
    const page = await startPage(site);
    const text = "; sum of two\n  INP a\n  INP b\n  LDA a\n  ADD b\n  OUT a\n  HLT\n" +
                 "a: DAT 0\nb: DAT 0\n";
    await typeAndKeep(page, text);
    const download = fs.mkdtempSync(path.join(site.scratch, "download-"));
    const cdp = await site.browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {
      behavior: "allow", downloadPath: download, browserContextId: page.browserContext().id });
    await page.click("#source-download");
    const file = path.join(download, "sum of two.vas");
    for (let i = 0; i < 500 && !fs.existsSync(file); ++i) await sleep(20);
    assert.equal(fs.readFileSync(file, "utf8"), text);
    await cdp.detach();

    const opened = scratchFile(site, "Countdown.VAS", "  INP n\n  HLT\nn: DAT 0\n");
    await (await page.$("#source-file")).uploadFile(opened);
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Opened")),
                 'Opened Countdown.VAS as the source "Countdown".');
    assert.equal(await sourceText(page), "  INP n\n  HLT\nn: DAT 0\n");
    await openList(page);
    await page.waitForFunction(() => document.querySelectorAll("#sources li").length === 2);
    assert.deepEqual((await listed(page)).sort(), ["Countdown", "sum of two"]);
    assert.deepEqual(page.errors, []);
  });

  test("a full storage: the page says so and what to do, and the text stays in the editor",
       async () => {
    const page = await startPage(site);
    const session = await page.createCDPSession();
    const origin = new URL(site.server.url).origin;
    await session.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await typeAndKeep(page, "; kept in the editor\n  HLT\n");
    assert.match(await waitForStatus(page, (s) => s !== ""),
                 /^The browser's storage for this page is full: the source stays in the editor /);
    assert.equal(await sourceText(page), "; kept in the editor\n  HLT\n");
    // Room again: the next change is kept.
    await session.send("Storage.overrideQuotaForOrigin", { origin });
    await typeAndKeep(page, "; more\n");
    await page.reload();
    await waitForReady(page);
    assert.equal(await sourceText(page), "; kept in the editor\n  HLT\n; more\n");
    await session.detach();
    assert.deepEqual(page.errors, []);
  });
});
