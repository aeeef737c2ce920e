// Never losing the boxes, in headless Chromium: files saved in several tabs, the recovery
// copy after a reload or an end (with the source beside it), each tab's own copy among
// many tabs' copies, and the question before leaving boxes no Save has kept.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  boxText, browserTests, cells, kFieldRow, kPCColumn, openTab, setSource, sourceText, startPage,
  threeBoxes, typeThreeBoxes, waitForReady, waitForScreen, waitForState, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("boxes");

describe("never losing the boxes", () => {
  test("a file saved in any tab stays, whatever the other tabs do", async () => {
    // Two tabs open at once; each saves; a third sees both files.
    const a = await startPage(site);
    const b = await openTab(a.browserContext(), site.server.url);
    await waitForState(b, "waiting");
    await a.keyboard.type("111\rS11\r");
    assert.equal(await waitForStatus(a, (s) => s.startsWith("Saved")), "Saved as 11.OBJ.");
    await b.keyboard.type("222\rS12\r");
    assert.equal(await waitForStatus(b, (s) => s.startsWith("Saved")), "Saved as 12.OBJ.");
    const c = await openTab(a.browserContext(), site.server.url);
    await waitForState(c, "waiting");
    const storedIn = (page) => page.$$eval("#stored option", (all) => all.map((o) => o.value));
    assert.deepEqual(await storedIn(c), ["11.OBJ", "12.OBJ"]);

    // Tab A, open all along, lists and loads what B saved.
    await a.keyboard.type("L12\r");
    let screen = await waitForScreen(a, (s) => boxText(s, 0) === " 222");
    assert.equal(boxText(screen, 0), " 222");
    assert.deepEqual(await storedIn(a), ["11.OBJ", "12.OBJ"]);

    // Two saves of one number: the later wins, in every tab.
    await a.keyboard.press("Home");
    await a.keyboard.type("333\rS12\r");
    await waitForStatus(a, (s) => s === "Saved as 12.OBJ.");
    await b.keyboard.type("L12\r");
    screen = await waitForScreen(b, (s) => boxText(s, 0) === " 333");
    assert.equal(boxText(screen, 0), " 333");
    for (const page of [a, b, c]) assert.deepEqual(page.errors, []);
  });

  const leaveWays = [
    ["a reload", async (page) => {
      const asked = [];
      page.on("dialog", (dialog) => {
        asked.push(dialog.type());
        dialog.accept();
      });
      await page.reload();
      assert.deepEqual(asked, ["beforeunload"], "the leave question, for boxes not saved");
    }],
    ["Esc, then Start again", async (page) => {
      await page.keyboard.press("Escape");
      await waitForState(page, "ended");
      await page.click("#restart");
    }],
  ];
  for (const [how, leave] of leaveWays) {
    test(`after ${how}, Restore brings the boxes back as Load would, and the source stays`,
         async () => {
      const page = await startPage(site);
      assert.equal(await page.$eval("#restore", (button) => button.hidden), true,
                   "no copy of an all-zero memory is offered");
      await typeThreeBoxes(page);
      await page.keyboard.press("Home");  // PC 0; Load keeps PC where it is
      // A source typed just before: not yet in the page's store of sources.
      const source = `; kept through ${how}\n  HLT\n`;
      await setSource(page, source);
      await leave(page);
      await waitForReady(page);
      assert.equal(await sourceText(page), source);
      let screen = await waitForState(page, "waiting");
      assert.deepEqual(threeBoxes(screen), ["   0", "   0", "   0"]);
      await page.keyboard.press("ArrowRight");  // PC 1
      const offer = await page.$eval("#restore", (button) =>
          ({ hidden: button.hidden, text: button.textContent }));
      assert.equal(offer.hidden, false);
      assert.match(offer.text, /^Restore the boxes from \d/);
      await page.focus("#restore");
      await page.keyboard.press("Enter");  // the button's, not the simulator's
      screen = await waitForScreen(page, (s) => boxText(s, 2) === "  -5");
      assert.deepEqual(threeBoxes(screen), ["1250", " 700", "  -5"]);
      assert.equal(cells(screen, kFieldRow, kPCColumn), "   1", "PC as it was");
      assert.equal(await page.$eval("#restore", (button) => button.hidden), true);
      assert.deepEqual(page.errors, []);
    });
  }

  test("a reloaded tab is offered its own copy before another tab's newer one; of more than " +
       "eight tabs' copies the newest stay, this tab's among them", async () => {
    const a = await startPage(site);
    a.on("dialog", (dialog) => dialog.accept());
    // Nine tabs closed earlier left a copy each, each newer than the one before.
    const closed = await a.evaluate(() => {
      const copies = {};
      for (let k = 0; k < 9; ++k) {
        const words = Array(100).fill(0);
        words[0] = 100 + k;
        copies[`closed${k}`] = { time: Date.now() - 60000 + 1000 * k, words };
      }
      localStorage.setItem("veldan.recovery", JSON.stringify(copies));
      return Object.keys(copies);
    });
    const tab = await a.evaluate(() => sessionStorage.getItem("veldan.tab"));
    const keptTabs = (page) => page.evaluate(() =>
        Object.keys(JSON.parse(localStorage.getItem("veldan.recovery"))).sort());
    await typeThreeBoxes(a);
    await a.waitForFunction((name) =>
        JSON.parse(localStorage.getItem("veldan.recovery"))[name]?.words[2] === -5,
        { polling: 50, timeout: 20000 }, tab).catch(() => {});
    assert.deepEqual(await keptTabs(a), [...closed.slice(2), tab].sort(),
                     "the eight newest: this tab's and the seven newest closed ones");

    // Another tab's copy, newer than this tab's.
    const b = await openTab(a.browserContext(), site.server.url);
    await waitForState(b, "waiting");
    await b.keyboard.type("4444\r");
    await b.waitForFunction(() => Object.values(JSON.parse(localStorage.getItem(
        "veldan.recovery"))).some((copy) => copy.words[0] === 4444), { polling: 50 });
    await a.bringToFront();
    await a.reload();
    await waitForState(a, "waiting");
    await a.focus("#restore");
    await a.keyboard.press("Enter");
    const screen = await waitForScreen(a, (s) => boxText(s, 2) === "  -5", 5000);
    assert.deepEqual(threeBoxes(screen), ["1250", " 700", "  -5"], "this tab's own copy");
    for (const page of [a, b]) assert.deepEqual(page.errors, []);
  });

  test("the leave question comes only for boxes that no Save or Load has", async () => {
    const page = await startPage(site);
    const asked = [];
    page.on("dialog", (dialog) => {
      asked.push(dialog.type());
      dialog.accept();
    });
    const reload = async () => {
      await page.reload();
      await waitForState(page, "waiting");
    };
    await page.keyboard.type("7\rS3\r");
    await waitForStatus(page, (s) => s === "Saved as 3.OBJ.");
    await reload();
    await page.keyboard.type("8\rL3\r");  // 8 typed, then 7 loaded over it
    await waitForStatus(page, (s) => s === "Loaded 3.OBJ.");
    await reload();
    assert.deepEqual(asked, [], "after a Save, and after a Load");
    await page.keyboard.type("9\r");
    await waitForScreen(page, (s) => boxText(s, 0) === "   9");
    await reload();
    assert.deepEqual(asked, ["beforeunload"], "after a change since");
  });
});
