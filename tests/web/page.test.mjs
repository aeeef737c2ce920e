// The simulator as a web page, in headless Chromium against the page installed as the
// README says and served from 127.0.0.1: the screen read back from the page's text, keys
// typed into it, program files in the browser's storage (across tabs, a full storage),
// the recovery copy of the boxes, the controls from the keyboard alone, what a screen
// reader hears, a phone's width, Break, the end of the program and a long run.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { after, before, describe, test } from "node:test";

import {
  artifactsDir, boxText, cells, cpuReading, cpuSecondsSince, closeSite, downloadFile, kACColumn,
  kAfterPC, kFieldRow, kInputColumn, kOutputColumn, kPCColumn, moveMarker, openPage, openSite,
  openTab, pad, pictureOf, programText, put, putBox, readScreen, sleep, sourceDir, speech,
  startPicture, storeFile, waitForPicture, waitForScreen, waitForState, waitForStatus,
} from "./page_support.mjs";

let site;
let server;
let browser;
let scratch;
let installDir;
let installed;  // the names of the files that the install put there

before(async () => {
  site = await openSite("web");
  ({ server, browser, scratch, dir: installDir, installed } = site);
});

after(() => closeSite(site));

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

// Start again starts the simulator afresh in the same document: no navigation, which a
// test reading the page meanwhile would meet as a destroyed execution context.
async function startAgain(page) {
  await page.evaluate(() => { window.sameDocument = true; });
  await page.click("#restart");
  await expectPicture(page, startPicture(), "the start-up screen again");
  assert.equal(await page.evaluate(() => window.sameDocument), true, "the same document");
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
    // Under it, the keys and the file controls.
    const reference = await page.$eval("#reference", (section) => ({
      hidden: section.hidden,
      keys: section.querySelectorAll("#keys-table tbody tr").length,
      headings: Array.from(section.querySelectorAll("h2"), (h) => h.textContent),
      text: section.textContent,
    }));
    assert.equal(reference.hidden, false);
    assert.ok(reference.keys >= 12, `${reference.keys} rows of keys`);
    assert.deepEqual(reference.headings, ["Keys", "Program files on this page", "The studio"]);
    for (const control of ["Open a program file", "Load now", "Stored files", "Download",
                           "Delete", "Restore the boxes", "Break", "Assemble", "Listing",
                           "Share", "Inputs and outputs", "Grade"]) {
      assert.ok(reference.text.includes(control), control);
    }
    await page.click("#restart");
    await expectPicture(page, startPicture(), "the simulator after Start");
    assert.equal(await page.evaluate(() => location.search), "", "the address without ?help");
    assert.equal(await page.$eval("#reference", (section) => section.hidden), true);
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
    await startAgain(page);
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
      const page = await startPage();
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
    const reading = cpuReading(browser);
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
    const page = await startPage();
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
    const page = await startPage();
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

describe("serving the page", () => {
  test("the install folder holds the page's files and nothing else", () => {
    assert.deepEqual(installed, [
      "index.html", "page.css", "page.js", "page_dialogs.js", "page_files_panel.js",
      "page_grading.js", "page_keypad.js", "page_recovery.js", "page_screen.js",
      "page_speech.js", "page_storage.js", "page_studio.js", "page_transcript.js",
      "veldan-studio.js", "veldan-studio.wasm", "veldan.js", "veldan.wasm",
    ]);
  });

  test("opened as a file, or without JavaScript, the page says what it needs", async () => {
    const cases = [
      ["from a file", "file://" + path.join(installDir, "index.html"), {}, "#file-notice",
       new RegExp(`served over http[\\s\\S]*python3 -m http\\.server -d '${installDir}' 8000`)],
      ["without JavaScript", server.url, { javaScript: false }, "noscript .notice",
       /needs JavaScript/],
    ];
    for (const [how, url, options, notice, says] of cases) {
      const page = await openPage(browser, url, options);
      const shown = await page.$eval(notice, (element) => ({
        visible: element.getBoundingClientRect().height > 0, text: element.textContent }));
      assert.ok(shown.visible, `${how}: the notice shows`);
      assert.match(shown.text, says, how);
      const screenShows = await page.$eval("#stage", (stage) =>
          stage.getBoundingClientRect().height > 0);
      assert.equal(screenShows, false, `${how}: no empty screen`);
    }
  });
});

// The boxes 00 to 02 typed in: 1250, 700, -5.
async function typeThreeBoxes(page) {
  await page.keyboard.type("1250\r700\r-5\r");
  await waitForScreen(page, (s) => boxText(s, 2) === "  -5");
}

const threeBoxes = (screen) => [0, 1, 2].map((n) => boxText(screen, n));

describe("never losing the boxes", () => {
  test("a file saved in any tab stays, whatever the other tabs do", async () => {
    // Two tabs open at once; each saves; a third sees both files.
    const a = await startPage();
    const b = await openTab(a.browserContext(), server.url);
    await waitForState(b, "waiting");
    await a.keyboard.type("111\rS11\r");
    assert.equal(await waitForStatus(a, (s) => s.startsWith("Saved")), "Saved as 11.OBJ.");
    await b.keyboard.type("222\rS12\r");
    assert.equal(await waitForStatus(b, (s) => s.startsWith("Saved")), "Saved as 12.OBJ.");
    const c = await openTab(a.browserContext(), server.url);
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
    test(`after ${how}, Restore brings the boxes back as Load would`, async () => {
      const page = await startPage();
      assert.equal(await page.$eval("#restore", (button) => button.hidden), true,
                   "no copy of an all-zero memory is offered");
      await typeThreeBoxes(page);
      await page.keyboard.press("Home");  // PC 0; Load keeps PC where it is
      await leave(page);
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

  test("the leave question comes only for boxes that no Save or Load has", async () => {
    const page = await startPage();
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

describe("storing a file from the computer", () => {
  test("a file Load would refuse is not stored, with Load's message", async () => {
    const page = await startPage();
    const zeros = "0\r\n".repeat(100);
    const cases = [
      ["empty.OBJ", "", "No program in the file"],
      ["one.OBJ", "5", "No program in the file"],
      ["short.txt", "1\r\n2\r\n", "Input past end of file"],
      ["program.bin", Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0, 1, 2, 0xff, 0xfe]),
       "Input past end of file"],
      ["big.OBJ", "1\r\n40000\r\n" + zeros, "Overflow"],
      ["huge.OBJ", Buffer.alloc((16 << 20) + 10, "0"), "Device I/O error"],
    ];
    for (const [name, bytes, message] of cases) {
      const said = await storeFile(page, scratchFile(name, bytes), 5);
      assert.equal(said, `Not stored: Load would refuse ${name}: ${message}.`, name);
    }
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.length), 0);
    assert.equal(await page.$eval("#load-now", (button) => button.hidden), true);
    assert.equal(await page.$eval("#open-store", (button) => button.disabled), false);
  });

  test("the number comes from the name; replacing and deleting ask first; Load now loads",
       async () => {
    const page = await startPage();
    const choose = async (file) => {
      await (await page.$("#open-file")).uploadFile(file);
      return page.$eval("#open-number", (field) => field.value);
    };
    const first = scratchFile("0042.obj", programText([105]));
    const second = scratchFile("mine.txt", programText([205]));
    assert.equal(await choose(first), "42");
    assert.equal(await choose(second), "", "a name with no number empties the field");
    assert.equal(await choose(first), "42");
    await page.click("#open-store");
    assert.match(await waitForStatus(page, (s) => s !== ""), /^Stored as 42\.OBJ/);
    await page.click("#load-now");
    let screen = await waitForScreen(page, (s) => boxText(s, 0) === " 105");
    assert.equal(boxText(screen, 0), " 105");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Loaded")), "Loaded 42.OBJ.");

    // Another file as 42: asked first; Cancel keeps the stored one.
    const answer = async (button) => {
      await page.waitForSelector("#ask[open]");
      const question = await page.$eval("#ask-text", (text) => text.textContent);
      await page.click(button);
      return question;
    };
    await choose(second);
    await page.type("#open-number", "42");
    await page.click("#open-store");
    assert.equal(await answer("#ask-no"), "Replace the stored 42.OBJ with mine.txt?");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Nothing")),
                 "Nothing stored: 42.OBJ is as it was.");
    const download = fs.mkdtempSync(path.join(scratch, "download-"));
    assert.equal((await downloadFile(browser, page, "42.OBJ", download)).toString(),
                 programText([105]));
    await page.click("#open-store");
    await answer("#ask-yes");
    assert.match(await waitForStatus(page, (s) => s.startsWith("Stored")), /^Stored as 42/);

    // Deleting: Cancel keeps it, Delete removes it, and L finds nothing.
    await page.select("#stored", "42.OBJ");
    await page.click("#delete");
    assert.match(await answer("#ask-no"), /^Delete 42\.OBJ from this browser\?/);
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.map((o) => o.value)),
                     ["42.OBJ"]);
    await page.click("#delete");
    await answer("#ask-yes");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Deleted")), "Deleted 42.OBJ.");
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.length), 0);
    await page.focus("#screen");
    await page.keyboard.type("L42\r");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Load")),
                 "Load: there is no file 42.OBJ.");
    screen = await readScreen(page);
    assert.equal(boxText(screen, 0), " 105", "the boxes unchanged");
    assert.deepEqual(page.errors, []);
  });

  test("a full storage: Store and Save say so, nothing is half done, the controls work on",
       async () => {
    const page = await startPage();
    const session = await page.createCDPSession();
    const origin = new URL(server.url).origin;
    await session.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
    const file = scratchFile("5.OBJ", programText([5]));
    assert.match(await storeFile(page, file, 5),
                 /^Not stored: the browser's storage for this page is full\./);
    assert.equal(await page.$eval("#open-store", (button) => button.disabled), false);
    await page.keyboard.type("6\rS6\r");
    assert.match(await waitForStatus(page, (s) => s.startsWith("Not saved")),
                 /^Not saved: the browser's storage for this page is full, and 6\.OBJ is as/);
    assert.equal((await readScreen(page)).state, "waiting");
    await page.keyboard.type("L6\r");  // the Save left nothing behind
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Load")),
                 "Load: there is no file 6.OBJ.");

    await session.send("Storage.overrideQuotaForOrigin", { origin });
    assert.match(await storeFile(page, file, 5), /^Stored as 5\.OBJ/);
    await page.keyboard.type("S6\r");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Saved")), "Saved as 6.OBJ.");
    await session.detach();
  });

  test("files kept by the earlier page are there; a Load that fails says why", async () => {
    const page = await startPage();
    // Records as the page kept them before (Emscripten's file system in IndexedDB).
    await page.evaluate((files) => new Promise((resolve, reject) => {
      const request = indexedDB.open("/veldan", 21);
      request.onerror = () => reject(request.error);
      request.onsuccess = () => {
        const transaction = request.result.transaction("FILE_DATA", "readwrite");
        for (const [name, text] of Object.entries(files)) {
          transaction.objectStore("FILE_DATA").put({
            timestamp: new Date(), mode: 0o100666,
            contents: new TextEncoder().encode(text),
          }, "/veldan/" + name);
        }
        transaction.oncomplete = () => {
          request.result.close();
          resolve();
        };
      };
    }), { "8.OBJ": programText([801, 802]), "9.OBJ": "5\r\n" });
    await page.reload();
    await waitForState(page, "waiting");
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.map((o) => o.value)),
                     ["8.OBJ", "9.OBJ"]);
    await page.keyboard.type("L9\r");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Load")),
                 "Load: 9.OBJ: Input past end of file.");
    const screen = await readScreen(page);
    assert.equal(cells(screen, 24, 1, 22), "Input past end of file", "and on row 24");
    await page.keyboard.type("L8\r");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Loaded")), "Loaded 8.OBJ.");
  });
});

describe("keys, controls and screen readers", () => {
  test("Ctrl+C copies text selected on the screen and leaves the program running",
       async () => {
    const page = await startPage();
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
    const page = await startPage();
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
    const page = await startPage();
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
                      "assemble", "assemble-save", "save-number", "listing", "share", "source",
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
    await (await page.$("#open-file")).uploadFile(scratchFile("7.OBJ", programText([777])));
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
    const download = fs.mkdtempSync(path.join(scratch, "download-"));
    const cdp = await browser.target().createCDPSession();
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
    const page = await startPage();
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
    assert.equal((await speech(page)).at(-1), "One step: PC 02, AC 0.");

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
    const page = await openPage(browser, server.url, { width: 390, height: 844, touch: true });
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
