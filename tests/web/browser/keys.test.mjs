// Keys on the page's screen and its controls in headless Chromium: the road of one typical
// use, cursor keys, Esc, Ctrl+C, Break, the controls from the keyboard alone, what a
// screen reader hears, and a phone's keypad.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  artifactsDir, boxText, browserTests, cells, ctrlC, expectPicture, kAfterPC, kFieldRow,
  kInputColumn, kPCColumn, moveMarker, openPage, programText, put, putBox, readScreen,
  scratchFile, sleep, speech, startAgain, startPage, startPicture, waitForScreen,
  waitForState, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("keys");

describe("keys", () => {
  test("the road of one typical use: 105, Enter, R, 7, Enter", async () => {
    const page = await startPage(site);
    const expected = startPicture();

    await page.keyboard.type("105");
    putBox(expected, 0, "105 ");
    expected.cursor = { row: 3, column: 10 };
    await expectPicture(page, expected, "105 typed into box 00");

    await page.keyboard.press("Enter");
    putBox(expected, 0, " 105");
    moveMarker(expected, 0, 1);
    put(expected, kFieldRow, kPCColumn, "   1");
    expected.cursor = kAfterPC;
    await expectPicture(page, expected, "105 stored, the marker beside box 01");

    await page.keyboard.press("R");
    moveMarker(expected, 1, 0);
    put(expected, kFieldRow, kPCColumn, "   0");
    put(expected, kFieldRow, 8, "input>", true);
    expected.cursor = { row: kFieldRow, column: kInputColumn };
    await expectPicture(page, expected, "the INP prompt");

    await page.keyboard.type("7");
    put(expected, kFieldRow, kInputColumn, "7   ");
    expected.cursor = { row: kFieldRow, column: kInputColumn + 1 };
    await expectPicture(page, expected, "7 in the input field");

    await page.keyboard.press("Enter");
    put(expected, kFieldRow, 8, "input>");
    put(expected, kFieldRow, kInputColumn, "   7");
    putBox(expected, 5, "   7");
    moveMarker(expected, 0, 1);
    put(expected, kFieldRow, kPCColumn, "   1");
    expected.cursor = kAfterPC;
    await expectPicture(page, expected, "the run halted on box 01");
    assert.deepEqual(page.errors, []);
  });

  test("cursor keys, Backspace and lower-case commands", async () => {
    const page = await startPage(site);
    // End, Left: box 98; 12, Backspace, 3: 13; Home, Down, Right: box 11; z zaps.
    await page.keyboard.press("End");
    await page.keyboard.press("ArrowLeft");
    await page.keyboard.type("12");
    await page.keyboard.press("Backspace");
    await page.keyboard.type("3");
    await page.keyboard.press("Enter");
    await page.keyboard.press("Home");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowUp");
    let screen = await waitForScreen(page, (s) => cells(s, kFieldRow, kPCColumn) === "   1");
    assert.equal(boxText(screen, 98), "  13");
    assert.equal(cells(screen, kFieldRow, kPCColumn), "   1");
    await page.keyboard.press("z");
    screen = await waitForScreen(page, (s) => boxText(s, 98) === "   0");
    assert.equal(boxText(screen, 98), "   0");
    assert.equal(cells(screen, kFieldRow, kPCColumn), "   0");
  });

  test("Esc ends the program: a blank screen and a way to start again", async () => {
    const page = await startPage(site);
    await page.keyboard.press("Escape");
    const screen = await waitForState(page, "ended");
    assert.equal(screen.state, "ended");
    assert.deepEqual(screen.rows, Array(25).fill(" ".repeat(80)));
    assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                 "The program has ended.");
    await startAgain(page);
  });
});

describe("keys, controls and screen readers", () => {
  test("Ctrl+C copies text selected on the screen and leaves the program running",
       async () => {
    const page = await startPage(site);
    await page.keyboard.type("1250\r700\rR");
    await waitForScreen(page, (s) => Number(boxText(s, 50)) > 0);
    await page.evaluate(() => {
      window.copied = null;
      document.addEventListener("copy", () => { window.copied = getSelection().toString(); });
      const range = document.createRange();
      range.selectNodeContents(document.querySelector("#screen .row"));  // the column labels
      getSelection().removeAllRanges();
      getSelection().addRange(range);
    });
    await ctrlC(page);
    await page.waitForFunction(() => window.copied !== null);
    assert.equal((await page.evaluate(() => window.copied)).trim(),
                 "0      1      2      3      4      5      6      7      8      9");
    const counting = await readScreen(page);
    assert.equal(counting.state, "running");
    await waitForScreen(page, (s) => boxText(s, 50) !== boxText(counting, 50));
    // Without a selection, Ctrl+C is Break.
    await page.evaluate(() => getSelection().removeAllRanges());
    await ctrlC(page);
    await waitForState(page, "ended");
    assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                 "The program was stopped by Break.");
  });

  test("Break is there while a program runs or waits for INP, not between commands",
       async () => {
    const page = await startPage(site);
    const breakDisabled = () => page.$eval("#break", (button) => button.disabled);
    assert.equal(await breakDisabled(), true, "at start");
    await page.keyboard.type("105\rR");  // INP 05
    await waitForScreen(page, (s) => s.reverse[kFieldRow - 1].includes("######"));
    assert.equal(await breakDisabled(), false, "INP waits");
    await page.keyboard.type("5\r");
    await waitForScreen(page, (s) => boxText(s, 5) === "   5");
    assert.equal(await breakDisabled(), true, "after the halt");
    await page.click("#break");
    assert.equal((await readScreen(page)).state, "waiting", "a disabled Break does nothing");
    // Ctrl+C is Break whenever it comes.
    await page.focus("#screen");
    await ctrlC(page);
    await waitForState(page, "ended");
    assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                 "The program was stopped by Break.");
    assert.equal(await breakDisabled(), true, "after the end");
  });

  test("Enter, Space and Esc on the page's controls act there and never reach the simulator",
       async () => {
    const page = await startPage(site);
    const focused = () => page.evaluate(() => document.activeElement.id);
    const hint = () => page.$eval("#focus-hint", (line) => line.textContent);
    assert.match(await hint(), /^Keys go to the simulator while its screen has the focus/);
    // Tab goes round every control, from the screen back to it.
    const order = [];
    for (let i = 0; i < 40; ++i) {
      await page.keyboard.press("Tab");
      const id = await focused();
      if (id === "screen") break;
      order.push(id);
      if (order.length === 1) assert.match(await hint(), /only while its screen has the focus/);
    }
    assert.deepEqual(order.filter((id) => id !== ""),
                     ["keys-link", "help", "open-file", "open-number", "open-store", "stored",
                      "source-new", "source-download", "source-file", "assemble",
                      "assemble-save", "save-number", "listing", "share", "source",
                      "outputs-clear", "outputs", "grade-cases", "grade-from-files",
                      "grade-programs", "grade"]);

    // The Keys link: Enter shows the table, Esc closes it; the simulator saw neither.
    await page.focus("#keys-link");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#keys-dialog[open]");
    assert.ok(await page.$eval("#keys-dialog", (dialog) =>
        dialog.querySelectorAll("tbody tr").length >= 12));
    await page.keyboard.press("Escape");
    await page.waitForSelector("#keys-dialog:not([open])");
    assert.equal(await focused(), "keys-link");
    const screen = await readScreen(page);
    assert.equal(screen.state, "waiting", "Esc did not end the program");
    assert.equal(cells(screen, kFieldRow, kPCColumn), "   0", "Enter did not move the marker");

    // A file stored, loaded, downloaded and deleted with the keyboard alone; the file is
    // chosen in the browser's own file dialog, which the test fills in for it.
    await page.focus("#open-file");
    await (await page.$("#open-file")).uploadFile(scratchFile(site, "7.OBJ", programText([777])));
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "open-number");
    assert.equal(await page.$eval("#open-number", (field) => field.value), "7");
    await page.keyboard.press("Tab");
    await page.keyboard.press("Enter");
    assert.match(await waitForStatus(page, (s) => s !== ""), /^Stored as 7\.OBJ/);
    assert.equal(await focused(), "load-now");
    await page.keyboard.press("Space");
    await waitForScreen(page, (s) => boxText(s, 0) === " 777");
    assert.equal(await focused(), "screen");
    await page.focus("#stored");
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "download");
    const download = fs.mkdtempSync(path.join(site.scratch, "download-"));
    const cdp = await site.browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {
      behavior: "allow", downloadPath: download, browserContextId: page.browserContext().id });
    await page.keyboard.press("Enter");
    for (let i = 0; i < 500 && !fs.existsSync(path.join(download, "7.OBJ")); ++i) await sleep(20);
    assert.equal(fs.readFileSync(path.join(download, "7.OBJ"), "latin1"), programText([777]));
    await cdp.detach();
    await page.keyboard.press("Tab");
    assert.equal(await focused(), "delete");
    await page.keyboard.press("Enter");
    await page.waitForSelector("#ask[open]");
    assert.equal(await focused(), "ask-no", "the question starts on Cancel");
    await page.keyboard.down("Shift");
    await page.keyboard.press("Tab");
    await page.keyboard.up("Shift");
    await page.keyboard.press("Enter");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Deleted")), "Deleted 7.OBJ.");

    // ? on the screen shows the keys too.
    await page.focus("#screen");
    await page.keyboard.press("?");
    await page.waitForSelector("#keys-dialog[open]");
    await page.keyboard.press("Enter");  // Close
    await page.waitForSelector("#keys-dialog:not([open])");
    assert.equal((await readScreen(page)).state, "waiting");
    assert.deepEqual(page.errors, []);
  });

  test("a screen reader hears the INP prompt, each output and each stop, not the frame",
       async () => {
    const page = await startPage(site);
    // 00: INP 05, 01: OUT 05, 02: HLT.
    await page.keyboard.type("105\r205\rR");
    await waitForScreen(page, (s) => s.reverse[kFieldRow - 1].includes("######"));
    assert.deepEqual(await speech(page), ["input: the program waits for a number"]);
    await page.keyboard.type("42\r");
    await waitForScreen(page, (s) => cells(s, kFieldRow, kPCColumn) === "   2");
    await page.waitForFunction(() => document.getElementById("speech").childElementCount >= 3);
    assert.deepEqual(await speech(page), ["input: the program waits for a number", "output 42",
                                          "Halt at box 02, AC 0."]);
    await page.keyboard.type("O");
    await page.waitForFunction(() => document.getElementById("speech").childElementCount >= 4);
    // One step onto the HLT: the step stops there, as the simulator tells.
    assert.equal((await speech(page)).at(-1), "One step: halt at box 02, AC 0.");

    // The frame is hidden from the reader; every number and label is not.
    const hidden = await page.$$eval("#screen .row", (rows) => rows.map((row) => {
      let shown = "";
      let frame = "";
      for (const node of row.childNodes) {
        if (node.nodeType === Node.ELEMENT_NODE && node.getAttribute("aria-hidden") === "true") {
          frame += node.textContent;
        } else {
          shown += node.textContent;
        }
      }
      return { shown, frame };
    }));
    const boxDrawing = /[\u2500-\u257f]/;
    for (const { shown, frame } of hidden) {
      assert.doesNotMatch(shown, boxDrawing);
      assert.doesNotMatch(frame, /[^\u2500-\u257f]/);
    }
    assert.equal(hidden[2].shown.replace(/\s+/g, " ").trim(), "0 105 205 > 0 0 0 42 0 0 0 0");
  });

  test("at a phone's 390 px: no sideways scrolling, and the keypad types", async () => {
    const page = await openPage(site.browser, site.server.url, { width: 390, height: 844, touch: true });
    await waitForState(page, "waiting");
    const layout = await page.evaluate(() => ({
      scrollWidth: document.documentElement.scrollWidth,
      width: innerWidth,
      keypad: !document.getElementById("keypad").hidden,
      screenRight: document.getElementById("screen").getBoundingClientRect().right,
    }));
    assert.ok(layout.scrollWidth <= layout.width, `${layout.scrollWidth} px wide`);
    assert.ok(layout.screenRight <= layout.width);
    assert.equal(layout.keypad, true);
    for (const key of ["1", "2", "Enter", "-", "3", "Enter"]) {
      await page.tap(`#keypad [data-key="${key}"]`);
    }
    const screen = await waitForScreen(page, (s) => boxText(s, 1) === "  -3");
    assert.deepEqual([boxText(screen, 0), boxText(screen, 1)], ["  12", "  -3"]);
    await page.screenshot({ path: path.join(artifactsDir, "phone.png") });
  });
});
