// The simulator as a web page, in headless Chromium against the built page served from
// 127.0.0.1: the screen read back from the page's text, keys typed into it, program
// files in the browser's storage, Break, the end of the program and a long run.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import {
  artifactsDir, boxText, browserCpuSeconds, cells, closeBrowser, downloadFile, kACColumn, kAfterPC,
  kFieldRow, kInputColumn, kOutputColumn, kPCColumn, launchBrowser, moveMarker, openPage, pad,
  pictureOf, programText, put, putBox, readScreen, serve, sleep, sourceDir, startPicture,
  storeFile, waitForPicture, waitForScreen, waitForState,
} from "./page_support.mjs";

let server;
let browser;
let scratch;

before(async () => {
  server = await serve();
  browser = await launchBrowser();
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), "veldan-web-test-"));
  fs.mkdirSync(artifactsDir, { recursive: true });
});

after(async () => {
  if (browser) await closeBrowser(browser);
  server?.close();
  if (scratch) fs.rmSync(scratch, { recursive: true, force: true });
});

// A fresh page with the simulator waiting for its first key.
async function startPage(options) {
  const page = await openPage(browser, server.url, options);
  const screen = await waitForState(page, "waiting");
  assert.equal(screen.state, "waiting", "the simulator did not start");
  return page;
}

// A scratch file holding `text`.
function scratchFile(name, text) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, text);
  return file;
}

async function expectPicture(page, picture, what) {
  const screen = await waitForPicture(page, picture);
  assert.deepEqual(pictureOf(screen), picture, what);
}

// The screen's place, and whether it lies whole in the space above the controls.
async function screenPlace(page) {
  return page.evaluate(() => {
    const screen = document.getElementById("screen").getBoundingClientRect();
    const stage = document.getElementById("stage").getBoundingClientRect();
    return {
      width: screen.width,
      fits: screen.left >= stage.left && screen.top >= stage.top &&
            screen.right <= stage.right && screen.bottom <= stage.bottom &&
            stage.bottom <= window.innerHeight && stage.right <= window.innerWidth,
    };
  });
}

async function ctrlC(page) {
  await page.keyboard.down("Control");
  await page.keyboard.press("c");
  await page.keyboard.up("Control");
}

describe("the screen", () => {
  test("the start-up screen, cell for cell, as on the terminal", async () => {
    const page = await startPage();
    await expectPicture(page, startPicture(), "the start-up screen");
    // One element of real text a row, 80 cells each.
    const rows = await page.$$eval("#screen .row", (all) => all.map((row) => row.textContent));
    assert.equal(rows.length, 25);
    for (const row of rows) assert.equal(Array.from(row).length, 80);
    // Light grey on black, and black on light grey in reverse video.
    const colours = await page.$eval("#screen .reverse", (cell) => {
      const normal = getComputedStyle(document.getElementById("screen"));
      const reverse = getComputedStyle(cell);
      return [normal.color, normal.backgroundColor, reverse.color, reverse.backgroundColor];
    });
    assert.deepEqual(colours, ["rgb(170, 170, 170)", "rgb(0, 0, 0)", "rgb(0, 0, 0)",
                               "rgb(170, 170, 170)"]);
    await page.screenshot({ path: path.join(artifactsDir, "startup.png") });
    assert.deepEqual(page.errors, []);
  });

  test("the screen is scaled to fit the window", async () => {
    const sizes = [];
    for (const [width, height] of [[700, 450], [1600, 1000], [1600, 500]]) {
      const page = await startPage({ width, height });
      const place = await screenPlace(page);
      assert.ok(place.fits, `the screen fits a window of ${width} x ${height}`);
      sizes.push(place.width);
    }
    // Wider in a larger window; limited by the height in a wide, low one.
    assert.ok(sizes[1] > sizes[0] * 1.5, `widths ${sizes}`);
    assert.ok(sizes[2] < sizes[1], `widths ${sizes}`);
  });

  test("the help text of ?help", async () => {
    const page = await openPage(browser, server.url + "?help");
    const screen = await waitForState(page, "ended");
    assert.equal(screen.rows[0], pad("              VELDAN V2.3 by Marrowby."));
    assert.equal(screen.rows[22], pad("13AA subtract one from box AA (DEC)."));
    assert.equal(screen.rows.filter((row) => row.trim() !== "").length, 23);
    assert.equal(screen.rows[23].trim() + screen.rows[24].trim(), "");
    assert.equal(await page.$eval("#ended", (panel) => panel.hidden), false);
    // Still whole with the controls grown by a line.
    let place = await screenPlace(page);
    for (let i = 0; i < 100 && !place.fits; ++i) {
      await sleep(20);
      place = await screenPlace(page);
    }
    assert.ok(place.fits, "the help text fits above the controls");
    await page.click("#restart");
    await expectPicture(page, startPicture(), "the simulator after Start");
  });
});

describe("keys", () => {
  test("the road of one typical use: 105, Enter, R, 7, Enter", async () => {
    const page = await startPage();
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
    const page = await startPage();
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
    const page = await startPage();
    await page.keyboard.press("Escape");
    const screen = await waitForState(page, "ended");
    assert.equal(screen.state, "ended");
    assert.deepEqual(screen.rows, Array(25).fill(" ".repeat(80)));
    assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                 "The program has ended.");
    await page.click("#restart");
    await expectPicture(page, startPicture(), "the start-up screen again");
  });
});

describe("program files", () => {
  test("Save, Zap, a reload of the page, then Load brings the program back", async () => {
    const page = await startPage();
    // 00: 105, 01: 7, 02: -999, then S 12 Enter, Z.
    await page.keyboard.type("105\r7\r-999\r");
    await page.keyboard.type("s12\r");
    await waitForScreen(page, (s) => s.rows[kFieldRow - 1].includes("input>  12"));
    await page.keyboard.press("z");
    let screen = await waitForScreen(page, (s) => boxText(s, 0) === "   0");
    assert.equal(boxText(screen, 0), "   0");

    await page.reload();
    await waitForState(page, "waiting");
    await expectPicture(page, startPicture(), "a fresh simulator after the reload");
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.map((o) => o.value)),
                     ["12.OBJ"]);
    await page.keyboard.type("L12\r");
    screen = await waitForScreen(page, (s) => boxText(s, 2) === "-999");
    assert.deepEqual([boxText(screen, 0), boxText(screen, 1), boxText(screen, 2)],
                     [" 105", "   7", "-999"]);

    // The file is the terminal program's, byte for byte.
    const download = fs.mkdtempSync(path.join(scratch, "download-"));
    const bytes = await downloadFile(browser, page, "12.OBJ", download);
    assert.equal(bytes.toString("latin1"), programText([105, 7, -999]));
    assert.deepEqual(page.errors, []);
  });

  test("a file opened from the computer is stored under its number and loads with L", async () => {
    const page = await startPage();
    // Written by hand: two numbers on a line, none right-aligned.
    const text = "1250,700\r\n" + "0\r\n".repeat(48) + "41\r\n" + "0\r\n".repeat(49);
    const message = await storeFile(page, scratchFile("mine.txt", text), 7);
    assert.match(message, /^Stored as 7\.OBJ/);
    await page.keyboard.type("l7\r");
    const screen = await waitForScreen(page, (s) => boxText(s, 50) === "  41");
    assert.deepEqual([boxText(screen, 0), boxText(screen, 1), boxText(screen, 50)],
                     ["1250", " 700", "  41"]);
    // Stored as it came, and offered for download as it is.
    const download = fs.mkdtempSync(path.join(scratch, "download-"));
    assert.equal((await downloadFile(browser, page, "7.OBJ", download)).toString(), text);
  });

  test("Load of a number with no file beeps and changes nothing", async () => {
    const page = await startPage();
    await page.keyboard.type("5\r");
    await page.keyboard.type("L44\r");
    await page.waitForFunction(() => document.getElementById("screen").dataset.bells === "1");
    const screen = await waitForState(page, "waiting");
    assert.equal(boxText(screen, 0), "   5");
  });
});

describe("the end of a program", () => {
  // 00: INC 50, 01: JMP 00, run until box 50 counts.
  async function startEndlessLoop(page) {
    await page.keyboard.type("1250\r700\rR");
    const screen = await waitForScreen(page, (s) => Number(boxText(s, 50)) > 0);
    assert.ok(Number(boxText(screen, 50)) > 0, "box 50 counts");
  }

  for (const [how, stop] of [["Ctrl+C", ctrlC], ["the Break button",
                                                  (page) => page.click("#break")]]) {
    test(`${how} stops a run: *Break* at the cursor, then start again`, async () => {
      const page = await startPage();
      await startEndlessLoop(page);
      await stop(page);
      const screen = await waitForState(page, "ended");
      assert.equal(screen.state, "ended");
      // The cursor stood after the PC field, where the run left it.
      assert.equal(cells(screen, kFieldRow, kPCColumn + 4, 7), "*Break*");
      assert.equal(await page.$eval("#ended-text", (text) => text.textContent),
                   "The program was stopped by Break.");
      await page.click("#restart");
      await expectPicture(page, startPicture(), "the start-up screen again");
    });
  }

  test("a fatal error ends the program with its message", async () => {
    const page = await startPage();
    // 00: LDA # 30000, 02: ADD # 5000: the sum leaves the 16-bit range.
    const file = scratchFile("overflow.OBJ", "   3\r\n30000\r\n   5\r\n 5000\r\n" +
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
    const page = await startPage();
    await page.keyboard.type("1\r");
    await waitForState(page, "waiting");
    const wakeups = () => page.$eval("#screen", (screen) =>
        [screen.dataset.wakeups, screen.dataset.turns]);
    const before = await wakeups();
    await sleep(1000);  // the page's own start-up work (compiling the program) settles
    const cpuBefore = browserCpuSeconds(browser);
    await sleep(2000);
    const cpu = browserCpuSeconds(browser) - cpuBefore;
    // The program slept all along: nothing woke it, and it took no turns.
    assert.deepEqual(await wakeups(), before);
    assert.equal((await readScreen(page)).state, "waiting");
    console.log(`# browser CPU while the simulator waited 2 s: ${cpu.toFixed(2)} s`);
  });

  test("the count-down keeps the page responsive, and a key stops it", async () => {
    const page = await startPage();
    const stored = await storeFile(page, path.join(sourceDir, "bench/countdown.OBJ"), 1);
    assert.match(stored, /^Stored/);
    await page.keyboard.type("L1\r");
    await waitForScreen(page, (s) => boxText(s, 1) === "1000");

    await page.keyboard.press("R");
    // While it runs, the page answers and shows the run as it goes.
    const first = await readScreen(page);
    assert.equal(first.state, "running");
    const second = await waitForScreen(page, (s) => s.rows.join() !== first.rows.join());
    assert.equal(second.state, "running");
    assert.notDeepEqual(second.rows, first.rows, "the screen changes during the run");

    // A key stops it short of its end, and the page waits for the next key.
    await page.keyboard.press("x");
    const stopped = await waitForState(page, "waiting");
    assert.equal(stopped.state, "waiting");
    assert.notEqual(cells(stopped, kFieldRow, kPCColumn), "  16", "stopped before the halt");

    // C goes on to the end: the halt at box 16 with AC 0, the output field showing 0.
    await page.keyboard.press("c");
    const done = await waitForScreen(
        page, (s) => s.state === "waiting" && cells(s, kFieldRow, kPCColumn) === "  16", 120000);
    assert.equal(cells(done, kFieldRow, kPCColumn), "  16");
    assert.equal(cells(done, kFieldRow, kACColumn), "   0");
    assert.equal(cells(done, kFieldRow, kOutputColumn), "   0");
    assert.deepEqual(page.errors, []);
  });
});
