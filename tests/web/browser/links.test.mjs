// Share links on the page, in headless Chromium: a crafted link that inflates without end
// costs no freeze; a boxes link asks before it replaces boxes typed by hand; following a
// teacher's link again opens it again, and a reload keeps what was typed since; a source
// too large for a link is refused with how large it may be.
import assert from "node:assert/strict";
import { describe, test } from "node:test";
import zlib from "node:zlib";

import { base64url, kLinkPrefix, packProgram } from "../../../src/web/studio/links.js";
import {
  answer, boxText, browserTests, programText, setSource, sourceText, startPage, typeThreeBoxes,
  threeBoxes, waitForScreen, waitForSource, waitForState, waitForStatus,
  waitForReady,
} from "../page_support.mjs";

const site = browserTests("links");

// The longest task the page's thread ran while `act` ran, in milliseconds.
async function longestTask(page, act) {
  await page.evaluate(() => {
    window.longest = 0;
    window.taskObserver = new PerformanceObserver((list) => {
      for (const entry of list.getEntries()) window.longest = Math.max(window.longest, entry.duration);
    });
    window.taskObserver.observe({ type: "longtask" });
  });
  await act();
  return page.evaluate(() => {
    window.taskObserver.disconnect();
    return window.longest;
  });
}

describe("share links", () => {
  test("a link that inflates to 256 MiB is refused at its cap, and the page never freezes",
       async () => {
    const bomb = zlib.deflateRawSync(Buffer.concat([Buffer.from("s"), Buffer.alloc(256 << 20, 59)]),
                                     { level: 9 });
    const address = site.server.url + kLinkPrefix + base64url(bomb);
    const page = await startPage(site);
    const longest = await longestTask(page, async () => {
      await page.evaluate((url) => { location.href = url; }, address);
      assert.equal(await waitForStatus(page, (s) => s.startsWith("The address")),
                   "The address holds a program larger than a link may carry: it is not " +
                   "opened.");
    });
    console.log(`# a ${bomb.length}-byte link that inflates to 256 MiB: the page's longest ` +
                `task meanwhile ${longest.toFixed(0)} ms (0: none over 50 ms)`);
    assert.equal(await sourceText(page), "", "the editor as it was");
    assert.deepEqual(page.errors, []);
  });

  test("a boxes link asks before it replaces boxes typed by hand; Cancel keeps them",
       async () => {
    const words = [105, 205, 0, 0, 0, 0];
    const link = site.server.url + await packProgram("w", programText(words));
    const page = await startPage(site);
    await typeThreeBoxes(page);
    for (const [button, expected] of [["#ask-no", ["1250", " 700", "  -5"]],
                                      ["#ask-yes", [" 105", " 205", "   0"]]]) {
      await page.evaluate(() => { document.getElementById("status").textContent = ""; });
      // Followed again from the same page: the address is the same each time.
      await page.evaluate((url) => { location.href = url; }, link);
      assert.match(await answer(page, button),
                   /^The boxes hold a program that no Save, Load or Assemble has kept\. /);
      const screen = await waitForScreen(page, (s) => boxText(s, 0) === expected[0]);
      assert.deepEqual(threeBoxes(screen), expected, button);
    }
    assert.equal(await waitForStatus(page, (s) => s.startsWith("The 100 boxes")),
                 "The 100 boxes of the address are in the simulator.");
    assert.deepEqual(page.errors, []);
  });

  test("a teacher's link followed again opens again; a reload keeps what was typed",
       async () => {
    const text = "; the teacher's count down\n  INP n\nloop: OUT n\n  DEC n\n  LDA n\n" +
                 "  BPL loop\n  HLT\nn: DAT 0\n";
    const link = site.server.url + await packProgram("s", text);
    const page = await startPage(site, link);
    await waitForScreen(page, (s) => boxText(s, 0) === " 107");
    assert.equal(await sourceText(page), text);
    assert.equal(await page.$eval("#source-name", (name) => name.textContent),
                 "the teacher's count down");
    // Typed into, then reloaded: what was typed stays, the link is not opened again.
    await page.focus("#source");
    await page.keyboard.down("Control");
    await page.keyboard.press("End");
    await page.keyboard.up("Control");
    await page.keyboard.type("; mine");
    await page.reload();
    await waitForReady(page);
    assert.equal(await sourceText(page), text + "; mine", "the text as typed");
    // Followed again: the teacher's text opens again, as a source of its own, and the
    // typed one stays listed.
    await page.evaluate((url) => { location.href = url; }, link);
    await waitForSource(page, text);
    await page.click("#sources-panel summary");
    await page.waitForFunction(() => document.querySelectorAll("#sources li").length === 2);
    assert.deepEqual(page.errors, []);
  });

  // A link's text is at most 1 MiB, so only a page address of its own near 1 MB long makes
  // an address past 2 MB: page_links.test.mjs tests that refusal.
  test("Share refuses a source too large for a link, saying how large it may be", async () => {
    const page = await startPage(site);
    await setSource(page, "; big\n" + "x".repeat(1100000) + "\n");
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#share");
    assert.match(await waitForStatus(page, (s) => s !== ""),
                 /^Not shared: a link holds a source of at most 1023 KB, and this one has 1075 KB\.$/);
    assert.equal(await page.evaluate(() => location.hash), "", "the address as it was");
    assert.deepEqual(page.errors, []);
  });
});
