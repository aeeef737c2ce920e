// Runs on the page in headless Chromium: Break and a fatal error end the program, a run
// gives the browser its turns and is drawn as it goes, a key stops it, and a waiting
// program takes no CPU.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import {
  boxText, browserTests, cells, cpuReading, cpuSecondsSince, ctrlC, kACColumn, kFieldRow,
  kOutputColumn, kPCColumn, put, readScreen, scratchFile, sleep, sourceDir, startAgain,
  startPage, startPicture, storeFile, waitForScreen, waitForState,
} from "../page_support.mjs";

const site = browserTests("running");

describe("the end of a program", () => {
  // 00: INC 50, 01: JMP 00, run until box 50 counts.
  async function startEndlessLoop(page) {
    await page.keyboard.type("1250\r700\rR");
    const screen = await waitForScreen(page, (s) => Number(boxText(s, 50)) > 0);
    assert.ok(Number(boxText(screen, 50)) > 0, "box 50 counts");
  }

  const stops = [
    ["Ctrl+C", ctrlC],
    ["the Break button", (page) => page.click("#break")],
    ["Space on the Break button", async (page) => {
      await page.focus("#break");
      await page.keyboard.press("Space");
    }],
  ];
  for (const [how, stop] of stops) {
    test(`${how} stops a run: *Break* at the cursor, then start again`, async () => {
      const page = await startPage(site);
      await startEndlessLoop(page);
      await stop(page);
      const screen = await waitForState(page, "ended");
      assert.equal(screen.state, "ended");
      // The cursor stood after the PC field, where the run left it.
      assert.equal(cells(screen, kFieldRow, kPCColumn + 4, 7), "*Break*");
      assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                   "The program was stopped by Break.");
      await startAgain(page);
    });
  }

  test("a fatal error ends the program with its message", async () => {
    const page = await startPage(site);
    // 00: LDA # 30000, 02: ADD # 5000: the sum leaves the 16-bit range.
    const file = scratchFile(site, "overflow.OBJ", "   3\r\n30000\r\n   5\r\n 5000\r\n" +
                                              "   0\r\n".repeat(96));
    assert.match(await storeFile(page, file, 1), /^Stored/);
    await page.keyboard.type("L1\r");
    await waitForScreen(page, (s) => cells(s, 3, 14, 6) === "%30000");
    await page.keyboard.press("R");
    const screen = await waitForState(page, "ended");
    // The message on row 24, over the frame, from column 1.
    const expected = startPicture();
    put(expected, 24, 1, "Overflow in line No line number in module VELDAN   at address 0001:0002");
    assert.equal(screen.rows[23], expected.rows[23]);
    assert.equal(cells(screen, kFieldRow, kACColumn, 6), "%30000");
    assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                 "The program stopped on an error.");
  });
});

describe("running", () => {
  test("waiting for a key takes no turns of the page", async () => {
    const page = await startPage(site);
    await page.keyboard.type("1\r");
    await waitForState(page, "waiting");
    const wakeups = () => page.$eval("#screen", (screen) =>
        [screen.dataset.wakeups, screen.dataset.turns]);
    const before = await wakeups();
    await sleep(1000);  // the page's own start-up work (compiling the program) settles
    const reading = cpuReading(site.browser);
    await sleep(2000);
    const seconds = cpuSecondsSince(reading);
    // The program slept all along: nothing woke it, and it took no turns.
    assert.deepEqual(await wakeups(), before);
    assert.equal((await readScreen(page)).state, "waiting");
    console.log(`# browser CPU while the simulator waited 2 s: ${seconds.toFixed(2)} s`);
  });

  // What the page shows while the count-down runs is read in the page itself, as it is
  // drawn: a test reading it from outside could come too late for a run of half a second.
  test("the count-down runs to its end, drawn as it goes, the page free meanwhile",
       async () => {
    const page = await startPage(site);
    const stored = await storeFile(page, path.join(sourceDir, "bench/countdown.OBJ"), 1);
    assert.match(stored, /^Stored/);
    await page.keyboard.type("L1\r");
    await waitForScreen(page, (s) => boxText(s, 1) === "1000");
    await page.evaluate(() => {
      const screen = document.getElementById("screen");
      window.runFrames = new Set();  // the screens drawn while the program ran
      new MutationObserver(() => {
        if (screen.dataset.state === "running") window.runFrames.add(screen.textContent);
      }).observe(screen, { childList: true, subtree: true, characterData: true });
    });
    const turnsBefore = Number(await page.$eval("#screen", (screen) => screen.dataset.turns));

    await page.keyboard.press("R");
    // The halt at box 16 with AC 0, the output field showing 0.
    const done = await waitForScreen(
        page, (s) => s.state === "waiting" && cells(s, kFieldRow, kPCColumn) === "  16", 120000);
    assert.equal(cells(done, kFieldRow, kPCColumn), "  16");
    assert.equal(cells(done, kFieldRow, kACColumn), "   0");
    assert.equal(cells(done, kFieldRow, kOutputColumn), "   0");
    // On the way the browser had its turns, and drew the run as it went: a run draws on
    // its first turn and then about ten times a second, so a fast machine may finish the
    // count-down having drawn it only once before the end.
    const turns = Number(await page.$eval("#screen", (screen) => screen.dataset.turns));
    assert.ok(turns > turnsBefore, "turns of the browser during the run");
    const frames = await page.evaluate(() => window.runFrames.size);
    assert.ok(frames >= 1, `${frames} different screens drawn during the run`);
    assert.deepEqual(page.errors, []);
  });

  test("a key stops a run, and C goes on", async () => {
    const page = await startPage(site);
    // 00: INC 50, 01: JMP 00: a run that ends only on a key.
    await page.keyboard.type("1250\r700\rR");
    const counting = await waitForScreen(page, (s) => Number(boxText(s, 50)) > 0);
    assert.equal(counting.state, "running");
    await page.keyboard.press("x");
    const stopped = await waitForState(page, "waiting");
    assert.ok(["   0", "   1"].includes(cells(stopped, kFieldRow, kPCColumn)));
    await page.keyboard.press("c");
    const goingOn = await waitForScreen(page, (s) => boxText(s, 50) !== boxText(stopped, 50));
    assert.equal(goingOn.state, "running");
    assert.notEqual(boxText(goingOn, 50), boxText(stopped, 50), "counting on");
    await page.keyboard.press("x");
    assert.equal((await waitForState(page, "waiting")).state, "waiting");
  });
});
