// The page is told by the simulator, in headless Chromium: what it waits for, how each run
// stopped and each output come from the simulator itself, so that the page stays right
// when the screen's row 23 shows something else; and the studio says what the simulator
// waits for when it cannot take boxes.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  answer, boxText, browserTests, press, setSource, speech, startPage, waitForScreen, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("session");

const dataOf = (page) => page.$eval("#screen", (screen) => ({ ...screen.dataset }));

async function waitForData(page, ready) {
  for (let i = 0; i < 500; ++i) {
    const data = await dataOf(page);
    if (ready(data)) return data;
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  return dataOf(page);
}

describe("the page as the simulator tells it", () => {
  test("with row 23 of the screen showing something else, the page still hears the INP " +
       "prompt, each output and each stop", async () => {
    const page = await startPage(site);
    // Whatever the simulator draws on row 23 is replaced at once by other text, cell for
    // cell: "#" in every cell that is not a blank or the frame.
    await page.evaluate(() => {
      const row = document.querySelectorAll("#screen .row")[22];
      const forge = () => {
        const walker = document.createTreeWalker(row, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const forged = node.data.replace(/[^\s\u2500-\u257f#]/g, "#");
          if (forged !== node.data) node.data = forged;
        }
      };
      forge();
      new MutationObserver(forge).observe(row, { childList: true, subtree: true,
                                                 characterData: true });
    });
    // 00: INP 05, 01: OUT 05, 02: a word that is no instruction.
    await page.keyboard.type("105\r205\r1400\r");
    await page.keyboard.press("Home");
    await page.keyboard.press("R");
    assert.equal((await waitForData(page, (d) => d.awaited === "input")).awaited, "input");
    assert.equal(await page.$eval("#break", (button) => button.disabled), false,
                 "Break while INP waits");
    await page.keyboard.type("42\r");
    await waitForData(page, (d) => d.awaited === "command");
    await page.waitForFunction(() => document.getElementById("speech").childElementCount >= 3);
    assert.deepEqual(await speech(page), [
      "input: the program waits for a number", "output 42",
      "The run stopped at box 02: its word is no instruction.",
    ]);
    assert.doesNotMatch(await page.$eval("#screen .row:nth-child(23)", (row) => row.textContent),
                        /input|output|\d/, "row 23 was forged all along");
    assert.equal(await page.$eval("#break", (button) => button.disabled), true,
                 "no Break between commands");
    // A run of an endless loop stopped by a key: the key is told, and the steps taken.
    await page.keyboard.press("Home");
    await page.keyboard.type("1250\r700\rR");
    await waitForScreen(page, (s) => Number(boxText(s, 50)) > 0);
    await page.keyboard.press("x");
    await page.waitForFunction(() =>
        /stopped by a key/.test(document.getElementById("speech").lastChild.textContent));
    assert.deepEqual(page.errors, []);
  });

  test("Assemble while a number is typed, while file#> asks or while a program runs says " +
       "what the simulator waits for, and changes no box", async () => {
    const page = await startPage(site);
    await setSource(page, "  LDA #5\n  HLT\n");
    const cases = [
      ["12", "number", /a number is being typed into a box: end it with Enter first/],
      ["\rL1", "file-number", /asks for a file number at file#>/],
      ["xZ105\rR", "input", /waits for a number at input>/],
    ];
    for (const [keys, awaited, says] of cases) {
      await page.focus("#screen");
      await page.keyboard.type(keys);
      assert.equal((await waitForData(page, (d) => d.awaited === awaited)).awaited, awaited);
      const told = await press(page, "#assemble");
      assert.match(told, /^Not assembled: /, awaited);
      assert.match(told, says, awaited);
    }
    // The INP is still waiting; a number ends it, and the boxes hold what was typed.
    await page.focus("#screen");
    await page.keyboard.type("7\r");
    const screen = await waitForScreen(page, (s) => boxText(s, 5) === "   7");
    assert.deepEqual([0, 1, 2].map((n) => boxText(screen, n)), [" 105", "   0", "   0"]);
    await waitForData(page, (d) => d.awaited === "command");
    // Now it assembles, once asked about the 105 typed by hand.
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#assemble");
    await answer(page, "#ask-yes");
    assert.equal(await waitForStatus(page, (s) => s !== ""), "Assembled: 3 boxes filled.");
    assert.deepEqual(page.errors, []);
  });

  test("messages in quick succession are all in the live region, none dropped", async () => {
    const page = await startPage(site);
    // 00: INP 05, 01: OUT 05, 02: HLT; run twice: a prompt, an output and a halt each time.
    // (The second R waits for the first run's halt: a key typed during a run stops it.)
    await page.keyboard.type("105\r205\r");
    await page.keyboard.press("Home");
    for (const [runs, number] of [[1, 7], [2, 8]]) {
      await page.keyboard.type(`R${number}\r`);
      await page.waitForFunction((n) => Array.from(document.getElementById("speech").children)
          .filter((line) => line.textContent.startsWith("Halt")).length === n,
                                 { polling: 50 }, runs);
    }
    const prompt = "input: the program waits for a number";
    assert.deepEqual((await speech(page)).slice(-6), [
      prompt, "output 7", "Halt at box 02, AC 0.", prompt, "output 8", "Halt at box 02, AC 0.",
    ]);
    assert.deepEqual(page.errors, []);
  });
});
