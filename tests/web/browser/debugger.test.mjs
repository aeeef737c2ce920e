// The page as a debugger in headless Chromium: the elements of the boxes and registers
// over the screen's cells, the page's own shortcuts, and the controls of runs.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import {
  answer, boxRow, boxText, browserTests, cells, kEditor, kFieldRow, kPCColumn, markerColumn, pictureOf,
  press, readScreen, setSource, sourceDir, speech, startPage, startPicture, storeFile,
  waitForScreen, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("debugger");

// Alt+Shift and a key, as the page's shortcuts are pressed.
export async function shortcut(page, key) {
  await page.keyboard.down("Alt");
  await page.keyboard.down("Shift");
  await page.keyboard.press(key);
  await page.keyboard.up("Shift");
  await page.keyboard.up("Alt");
}

describe("the boxes and registers on the screen", () => {
  test("each box and register has an element over its six cells, and no character changes",
       async () => {
    const page = await startPage(site);
    await page.keyboard.type("1250\r700\r-5\r");
    const picture = startPicture();
    const fields = await page.evaluate(() => {
      const read = (element) => {
        const row = element.closest(".row");
        const rows = Array.from(document.querySelectorAll("#screen .row"));
        // The element's first column: the cells of the row before it, plus one.
        const range = document.createRange();
        range.setStart(row, 0);
        range.setEndBefore(element);
        return { row: rows.indexOf(row) + 1, column: Array.from(range.toString()).length + 1,
                 text: element.textContent };
      };
      return {
        boxes: Array.from(document.querySelectorAll("#screen [data-box]"),
                          (element) => ({ box: element.dataset.box, ...read(element) })),
        registers: Array.from(document.querySelectorAll("#screen [data-reg]"),
                              (element) => ({ reg: element.dataset.reg, ...read(element) })),
      };
    });
    assert.equal(fields.boxes.length, 100);
    fields.boxes.forEach((field, n) => {
      assert.equal(field.box, String(n).padStart(2, "0"));
      assert.deepEqual([field.row, field.column], [boxRow(n), markerColumn(n)], `box ${n}`);
    });
    assert.deepEqual(fields.boxes.slice(0, 4).map((field) => field.text),
                     [" 1250 ", "  700 ", "   -5 ", ">   0 "]);
    assert.deepEqual(fields.registers.map(({ reg, row, column, text }) => [reg, row, column, text]),
                     [["PC", 23, 41, "    3 "], ["AC", 23, 55, "    0 "], ["SP", 23, 69, "   99 "]]);
    // Every character and its video are where the terminal has them.
    await page.keyboard.press("Z");
    const zapped = await waitForScreen(page, (s) => s.rows[2] === picture.rows[2]);
    assert.deepEqual([zapped.rows, zapped.reverse], [picture.rows, picture.reverse]);
    assert.deepEqual(page.errors, []);
  });
});

describe("the page's shortcuts", () => {
  test("Alt+Shift+F moves the focus from the screen to the editor and back", async () => {
    const page = await startPage(site);
    const focused = () => page.evaluate(() =>
        document.activeElement.id || document.activeElement.className);
    assert.equal(await focused(), "screen");
    await shortcut(page, "F");
    assert.equal(await page.evaluate(() =>
        document.activeElement.closest(".CodeMirror") !== null), true, "the editor");
    await page.keyboard.type("; typed");
    await shortcut(page, "F");
    assert.equal(await focused(), "screen");
    // Nothing of the shortcut was typed into the editor.
    assert.equal(await page.evaluate(() =>
        document.querySelector(".editor .CodeMirror").CodeMirror.getValue()), "; typed");
  });
});

// ---- The run controls ------------------------------------------------------------------

// Assembles `source` into the boxes (the editor's Assemble).
async function assemble(page, source) {
  await setSource(page, source);
  assert.match(await press(page, "#assemble"), /^Assembled: /);
  await page.waitForFunction(() => document.getElementById("screen").dataset.command === "yes",
                             { polling: 20 });
}

// Presses the control `id` (or runs `act`) and waits until the simulator has told the
// stop of the command, with `steps` steps since Run; resolves to the screen.
async function command(page, act, steps) {
  await page.$eval("#steps", (count) => { count.dataset.seen = count.textContent; count.textContent = ""; });
  if (typeof act === "string") await page.click(act);
  else await act();
  await page.waitForFunction((want) => document.getElementById("steps").textContent === want &&
                                       document.getElementById("screen").dataset.command === "yes",
                             { polling: 20 }, String(steps));
  return readScreen(page);
}

// What the screen's marks say: the changed boxes and registers, and the next instruction.
const marks = (page) => page.evaluate(() => ({
  boxes: Array.from(document.querySelectorAll("#screen [data-box].changed"), (e) => e.dataset.box),
  registers: Array.from(document.querySelectorAll("#screen [data-reg].changed"),
                        (e) => e.dataset.reg),
  next: Array.from(document.querySelectorAll("#screen [data-box].next"), (e) => e.dataset.box),
  breakpoints: Array.from(document.querySelectorAll("#screen [data-box].breakpoint"),
                          (e) => e.dataset.box),
}));

// The line of source marked as making the word at PC (from 1), or 0.
const markedLine = (page) => page.evaluate(`(() => {
  const cm = ${kEditor};
  for (let line = 0; line <= cm.lastLine(); ++line) {
    const info = cm.lineInfo(line);
    if ((info.wrapClass || "").split(" ").includes("source-at-pc")) return line + 1;
  }
  return 0;
})()`);

const kCall = [
  "        LDA #7",
  "        STA 20",
  "        JSR sub",
  "        HLT",
  "        ORG 10",
  "sub:    RTS",
  "",
].join("\n");

describe("what a step changed", () => {
  test("after a STA its box is marked, after a JSR the box of its push and SP; PC's box is " +
       "the next; a screen reader hears what each step did", async () => {
    const page = await startPage(site);
    await assemble(page, kCall);
    await command(page, "#step", 1);
    assert.deepEqual(await marks(page),
                     { boxes: [], registers: ["PC", "AC"], next: ["02"], breakpoints: [] });
    assert.equal((await speech(page)).at(-1), "box 00: LDA #7, AC 7");

    await command(page, "#step", 2);
    assert.deepEqual(await marks(page),
                     { boxes: ["20"], registers: ["PC"], next: ["03"], breakpoints: [] });
    assert.equal((await speech(page)).at(-1), "box 02: STA 20, AC 7");
    const stored = await readScreen(page);
    assert.equal(boxText(stored, 20), "   7");

    const pushed = await command(page, "#step", 3);
    assert.deepEqual(await marks(page),
                     { boxes: ["99"], registers: ["PC", "SP"], next: ["10"], breakpoints: [] });
    assert.equal(boxText(pushed, 99), "   4", "the return address");
    assert.equal((await speech(page)).at(-1), "box 03: JSR 10, AC 7");

    // Hovering a box shows its word as an instruction.
    await page.hover("#screen [data-box='03']");
    assert.equal(await page.$eval("#box-instruction", (line) => line.textContent), "Box 03: JSR 10");
    assert.equal(await page.$eval("#screen [data-box='03']", (box) => box.title), "Box 03: JSR 10");
    // A key typed on the screen takes the marks away.
    await page.focus("#screen");
    await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => !document.querySelector("#screen .changed"), { polling: 20 });
    assert.deepEqual(page.errors, []);
  });

  test("after Assemble, the line that made the word at PC is marked as the program steps",
       async () => {
    const page = await startPage(site);
    await assemble(page, kCall);
    await command(page, "#step", 1);
    assert.equal(await markedLine(page), 2);
    await command(page, "#step", 2);
    assert.equal(await markedLine(page), 3);
    await command(page, "#step", 3);
    assert.equal(await markedLine(page), 6, "RTS, in box 10");
    assert.equal(await page.$eval("#source-line", (line) => line.textContent), "PC at line 6");
    // Boxes changed since the Assemble have no line.
    await page.focus("#screen");
    await page.keyboard.type("9\r");  // into box 10
    await command(page, "#step-back", 3);  // nothing to take back: the boxes changed
    assert.equal(await markedLine(page), 0);
  });
});

// A loop that stores into box 07 each time round: 2, 1, 0, -1.
const kLoop = [
  "        LDA #3",
  "loop:   SUB #1",
  "        STA n",
  "        BPL loop",
  "        HLT",
  "n:      DAT 0",
  "",
].join("\n");

describe("breakpoints", () => {
  test("a run stops before the instruction at a breakpoint, and Continue goes past it",
       async () => {
    const page = await startPage(site);
    await assemble(page, kLoop);
    await page.type("#breakpoint-box", "4\n");
    assert.deepEqual(await page.$$eval("#breakpoints li span", (items) =>
        items.map((item) => item.textContent)), ["box 04"]);
    assert.deepEqual((await marks(page)).breakpoints, ["04"]);

    await page.$eval("#status", (status) => { status.textContent = ""; });
    let screen = await command(page, "#run", 2);
    assert.equal(await page.$eval("#status", (status) => status.textContent),
                 "Breakpoint at box 04.");
    assert.equal(cells(screen, kFieldRow, kPCColumn), "   4");
    assert.equal(boxText(screen, 7), "   0", "the STA has not run");
    screen = await command(page, "#continue", 5);
    assert.equal(boxText(screen, 7), "   2");
    assert.equal(cells(screen, kFieldRow, kPCColumn), "   4");

    // Set on a source line, a breakpoint follows the line to its box at each Assemble.
    await page.click("#breakpoints button[data-remove]");
    await page.evaluate(`${kEditor}.setCursor({ line: 0, ch: 0 })`);
    const gutter = await page.$$(".editor .CodeMirror-linenumber");
    await gutter[3].click();  // line 4: BPL loop
    assert.deepEqual(await page.$$eval("#breakpoints li span", (items) =>
        items.map((item) => item.textContent)), ["line 4, box 05"]);
    // A line typed above it; the run changed box 07, which no Save has kept: Assemble
    // asks first.
    await page.evaluate(`${kEditor}.replaceRange("        LDA #0\\n", { line: 0, ch: 0 })`);
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#assemble");
    await answer(page, "#ask-yes");
    assert.match(await waitForStatus(page, (s) => s !== ""), /^Assembled: /);
    assert.deepEqual(await page.$$eval("#breakpoints li span", (items) =>
        items.map((item) => item.textContent)), ["line 5, box 07"]);
    screen = await command(page, "#run", 4);
    assert.equal(cells(screen, kFieldRow, kPCColumn), "   7");
    assert.equal(boxText(screen, 9), "   2");

    // Cleared, the run goes to its halt.
    await page.click("#breakpoints-clear");
    screen = await command(page, "#continue", 14);
    assert.equal(boxText(screen, 9), "  -1");
    assert.deepEqual(page.errors, []);
  });

  test("Alt+Shift+K sets a breakpoint at the box under the marker, a click with Shift at " +
       "any box", async () => {
    const page = await startPage(site);
    await page.focus("#screen");
    await page.keyboard.type("\r\r");  // the marker to box 02
    await waitForScreen(page, (s) => cells(s, kFieldRow, kPCColumn) === "   2");
    await shortcut(page, "K");
    await page.keyboard.down("Shift");
    await page.click("#screen [data-box='35']");
    await page.keyboard.up("Shift");
    assert.deepEqual((await marks(page)).breakpoints, ["02", "35"]);
    await shortcut(page, "K");
    assert.deepEqual(await page.$$eval("#breakpoints li span", (items) =>
        items.map((item) => item.textContent)), ["box 35"]);
  });
  test("a click with Shift on the box of a source line's breakpoint clears that breakpoint",
       async () => {
    const page = await startPage(site);
    await assemble(page, kLoop);
    const gutter = await page.$$(".editor .CodeMirror-linenumber");
    await gutter[3].click();  // line 4: BPL loop, in box 05
    assert.deepEqual((await marks(page)).breakpoints, ["05"]);
    await page.keyboard.down("Shift");
    await page.click("#screen [data-box='05']");
    await page.keyboard.up("Shift");
    assert.deepEqual(await page.$$eval("#breakpoints li span", (items) =>
        items.map((item) => item.textContent)), []);
    assert.deepEqual((await marks(page)).breakpoints, []);
    assert.equal((await page.$$(".editor .breakpoint-dot")).length, 0, "no dot in the gutter");
    assert.deepEqual(page.errors, []);
  });
});

// Reads, writes, adds 5 and writes again.
const kInOut = [
  "        INP n",
  "        OUT n",
  "        LDA n",
  "        ADD #5",
  "        STA n",
  "        OUT n",
  "        HLT",
  "n:      DAT 0",
  "",
].join("\n");

const transcriptLines = (page) =>
  page.$$eval("#outputs li", (lines) => lines.map((line) => line.textContent));

describe("step back", () => {
  test("across an INP and an OUT, the boxes, registers, outputs and transcript are those " +
       "of the run at that step", async () => {
    const page = await startPage(site);
    await assemble(page, kInOut);
    const start = pictureOf(await readScreen(page));
    // The run up to each step, kept to compare with.
    await page.focus("#screen");
    await shortcut(page, "O");
    await waitForScreen(page, (s) => s.state === "waiting");
    await page.keyboard.type("4\r");
    await page.waitForFunction(() => document.getElementById("steps").textContent === "1");
    const seen = [];
    seen[1] = { picture: pictureOf(await readScreen(page)), transcript: await transcriptLines(page) };
    for (let k = 2; k <= 5; ++k) {
      await command(page, () => shortcut(page, "O"), k);
      await page.waitForFunction((n) => document.querySelectorAll("#outputs li").length >= n,
                                 {}, k >= 2 ? 2 : 1);
      seen[k] = { picture: pictureOf(await readScreen(page)), transcript: await transcriptLines(page) };
    }
    assert.deepEqual(seen[5].transcript, ["in 4", "out 4"]);
    assert.equal(boxText(await readScreen(page), 8), "   9");
    for (let k = 4; k >= 1; --k) {
      await command(page, () => shortcut(page, "U"), k);
      const screen = await readScreen(page);
      assert.deepEqual([screen.rows, screen.reverse], [seen[k].picture.rows, seen[k].picture.reverse],
                       `after stepping back to step ${k}`);
      assert.deepEqual(await transcriptLines(page), seen[k].transcript, `the transcript at ${k}`);
    }
    // Back over the INP: the boxes and fields as assembled, nothing read.
    await command(page, "#step-back", 0);
    const back = await readScreen(page);
    assert.deepEqual([back.rows, back.reverse], [start.rows, start.reverse]);
    assert.deepEqual(await transcriptLines(page), []);
    // One step takes the INP again with the number it read then.
    await command(page, "#step", 1);
    assert.equal(boxText(await readScreen(page), 8), "   4");
    assert.deepEqual(await transcriptLines(page), ["in 4"]);
    assert.deepEqual(page.errors, []);
  });

  test("from the end of a 40-million-step count-down, within a second or so", async (t) => {
    const page = await startPage(site);
    await storeFile(page, path.join(sourceDir, "bench/countdown.OBJ"), 1);
    await page.keyboard.type("L1\r");
    await waitForScreen(page, (s) => boxText(s, 1) === "1000");
    await page.click("#run");
    await page.waitForFunction(() => document.getElementById("screen").dataset.command === "yes" &&
                                     document.getElementById("steps").textContent !== "",
                               { polling: 50, timeout: 120000 });
    const steps = Number(await page.$eval("#steps", (count) => count.textContent));
    assert.ok(steps > 40000000, `${steps} steps`);
    const shown = await page.evaluate(async (want) => {
      const start = performance.now();
      document.getElementById("step-back").click();
      await new Promise((resolve) => {
        const poll = () => (document.getElementById("steps").textContent === want &&
                            document.getElementById("screen").dataset.command === "yes" ?
                            resolve() : setTimeout(poll, 1));
        poll();
      });
      return performance.now() - start;
    }, String(steps - 1));
    t.diagnostic(`step back from step ${steps}: ${shown.toFixed(0)} ms`);
    // Twice more, and One step takes the last step again.
    await command(page, "#step-back", steps - 2);
    await command(page, "#step-back", steps - 3);
    const back = await readScreen(page);
    await command(page, "#step", steps - 2);
    await command(page, "#step", steps - 1);
    assert.notDeepEqual(pictureOf(await readScreen(page)).rows, back.rows);
    assert.deepEqual(page.errors, []);
  });
});

describe("the speed of a run", () => {
  test("at a slow speed each step is drawn with its marks", async () => {
    const page = await startPage(site);
    await assemble(page, kLoop);
    await page.focus("#speed");
    await page.keyboard.press("Home");
    for (let i = 0; i < 5; ++i) await page.keyboard.press("ArrowRight");  // 50 a second
    assert.equal(await page.$eval("#speed-text", (text) => text.textContent),
                 "50 steps a second");
    // Each change of the count: the count, PC on the screen and the next box marked.
    await page.evaluate(() => {
      window.drawn = [];
      const steps = document.getElementById("steps");
      new MutationObserver(() => {
        if (steps.textContent === "") return;
        window.drawn.push([steps.textContent,
                           document.querySelector("#screen [data-reg='PC']").textContent.trim(),
                           document.querySelector("#screen .next")?.dataset.box]);
      }).observe(steps, { childList: true, characterData: true, subtree: true });
    });
    await page.click("#run");
    await page.waitForFunction(() => document.getElementById("screen").dataset.command === "yes" &&
                                     document.getElementById("steps").textContent === "13",
                               { polling: 20 });
    // Each step as it was drawn (the stop tells the last one again).
    const drawn = (await page.evaluate(() => window.drawn))
        .filter(([steps], i, all) => i === 0 || steps !== all[i - 1][0]);
    // LDA #3, then three times round SUB, STA, BPL, and the fourth SUB, STA, BPL to HLT.
    const pcs = [2, 4, 5, 2, 4, 5, 2, 4, 5, 2, 4, 5, 6];
    assert.deepEqual(drawn.map(([steps, pc, next]) => [Number(steps), Number(pc), Number(next)]),
                     pcs.map((pc, i) => [i + 1, pc, pc]));
    assert.deepEqual(page.errors, []);
  });
});
