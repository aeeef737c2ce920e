// Grading on the page, in headless Chromium: it runs in a worker, case by case with its
// progress shown, so that the page answers a click and types into the simulator while a
// program that never halts is graded; Cancel ends the grading at once, and the next one
// runs as before. Names from the files are shown as text, whatever they hold.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  boxText, browserTests, press, programText, scratchFile, startPage, waitForScreen, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("grading");

describe("grading in a worker", () => {
  test("a program that never halts, graded for 10^11 steps: the page answers, the progress " +
       "shows, and Cancel ends it", async () => {
    const page = await startPage(site);
    const cases = scratchFile(site, "loop.cases",
                              "case halts at once\nsteps 10\nstop limit\n" +
                              "case runs for ever\nsteps 100000000000\n");
    // 00: JMP 00.
    const loop = scratchFile(site, "loop.OBJ", programText([700]));
    await (await page.$("#grade-cases")).uploadFile(cases);
    await (await page.$("#grade-programs")).uploadFile(loop);
    await page.click("#grade");
    // The first case is done, the second runs on.
    await page.waitForFunction(() => /^1 of 2 cases/.test(
        document.getElementById("grade-progress").getAttribute("aria-valuetext") || ""));
    assert.equal(await page.$eval("#grade-cancel", (button) => button.hidden), false);

    // The page answers meanwhile: a click is handled at once, and keys reach the simulator.
    const answered = await page.evaluate(() => new Promise((resolve) => {
      const button = document.getElementById("outputs-clear");
      const clicked = performance.now();
      button.addEventListener("click", () => resolve(performance.now() - clicked), { once: true });
      button.click();
    }));
    const started = Date.now();
    await page.focus("#screen");
    await page.keyboard.type("33\r");
    await waitForScreen(page, (s) => boxText(s, 0) === "  33");
    console.log(`# during the grading: a click handled in ${answered.toFixed(1)} ms, a box ` +
                `typed and drawn in ${Date.now() - started} ms`);
    assert.match(await page.$eval("#grade-report", (report) => report.textContent), /^Grading/);

    await page.click("#grade-cancel");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Grading cancelled")),
                 "Grading cancelled: nothing was graded.");
    assert.equal(await page.$eval("#grade", (button) => button.disabled), false);
    assert.equal(await page.$eval("#grade-cancel", (button) => button.hidden), true);

    // A fresh worker grades the next one: here the boxes, whose 33 is no instruction.
    await page.click("#grade-from-boxes");
    await page.click("#grade");
    assert.match(await waitForStatus(page, (s) => s.startsWith("Graded")),
                 /^Graded against loop\.cases: 1 \w+: 0 passed every case, 1 failed some/);
    assert.match(await page.$eval("#grade-report", (report) => report.textContent),
                 /^boxes: FAIL halts at once: .*\nboxes: FAIL runs for ever: /);
    assert.deepEqual(page.errors, []);
  });

  test("a case name and file names that hold markup are shown as text in the report",
       async () => {
    const page = await startPage(site);
    const markup = "<img src=x onerror=window.hit=1>";
    const cases = scratchFile(site, "markup.cases", `case ${markup}\ninput 5\noutput 5\n`);
    // 00: INP 50, 01: OUT 50, 02: HLT; and a file with no program.
    const good = scratchFile(site, `${markup}.OBJ`, programText([150, 250]));
    const empty = scratchFile(site, `${markup}empty.OBJ`, "");
    await (await page.$("#grade-cases")).uploadFile(cases);
    await (await page.$("#grade-programs")).uploadFile(good, empty);
    assert.match(await press(page, "#grade", (s) => s.startsWith("Graded")), /^Graded against/);
    const shown = await page.evaluate(() => ["#grade-report", "#grade-messages"].map((id) => {
      const element = document.querySelector(id);
      return { text: element.textContent, elements: element.querySelectorAll("*").length };
    }));
    assert.deepEqual(shown.map((s) => s.elements), [0, 0], "no element made from a name");
    assert.ok(shown[0].text.includes(`${markup}.OBJ: PASS ${markup}`), shown[0].text);
    assert.equal(shown[1].text, `${markup}empty.OBJ: No program in the file\n`);
    assert.equal(await page.evaluate(() => window.hit), undefined);
    assert.deepEqual(page.errors, []);
  });
});
