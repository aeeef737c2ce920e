// The page's studio in headless Chromium, against the page installed as the README says:
// a source assembled into the boxes and run, a source with errors, the listing of typed
// boxes, every input and output of a long run, a shared address opened afresh, and
// grading that prints what veldan-run --check prints for the same files.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  answer, artifactsDir, asmMessages, boxText, boxesOf, browserTests, cells, kFieldRow,
  kOutputColumn, press, readScreen, setSource, sourceCaret, sourceDir, sourceText, startPage, waitForScreen,
  waitForState, waitForStatus,
  waitForReady,
} from "../page_support.mjs";

// The command-line tools of the same build, to compare with.
const runBinary = process.env.VELDAN_RUN_BINARY || path.join(sourceDir, "build-debug/veldan-run");
const asmBinary = process.env.VELDAN_ASM_BINARY || path.join(sourceDir, "build-debug/veldan-asm");

const site = browserTests("studio");
const source = sourceText;
const messages = asmMessages;

// A program that counts down from the number it reads, to 0.
const kCountdown = fs.readFileSync(path.join(sourceDir, "examples/countdown.vas"), "utf8");

describe("the studio", () => {
  test("a source assembles into the boxes as Load would, runs, saves as n.OBJ, and stays " +
       "over a reload", async () => {
    const page = await startPage(site);
    // The marker, AC and PC stand elsewhere first: assembling keeps them.
    await page.focus("#screen");
    await page.keyboard.type("5\r\r\r");
    await waitForScreen(page, (s) => cells(s, kFieldRow, 42) === "   3");
    await setSource(page, kCountdown);
    await page.$eval("#save-number", (field) => { field.value = "12"; });
    // Box 00 holds a 5 typed by hand, which nothing has kept: asked first.
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#assemble-save");
    assert.match(await answer(page, "#ask-yes"),
                 /^The boxes hold a program that no Save, Load or Assemble has kept\./);
    assert.equal(await waitForStatus(page, (s) => s !== ""),
                 "Assembled: 7 boxes filled. Saved as 12.OBJ.");
    const screen = await waitForScreen(page, (s) => boxText(s, 0) === " 106");
    assert.deepEqual(boxesOf(screen, 8), ["106", "206", "1306", "306", "1101", "0", "0", "0"]);
    assert.equal(cells(screen, kFieldRow, 42), "   3", "PC stays");
    assert.deepEqual(await messages(page), ["Assembled: 7 boxes filled. Saved as 12.OBJ."]);

    // Run: INP 3, then 3 2 1 0 out.
    await page.focus("#screen");
    await page.keyboard.type("R3\r");
    const ran = await waitForScreen(page, (s) => s.state === "waiting" &&
                                                  boxText(s, 6) === "  -1");
    assert.equal(cells(ran, kFieldRow, kOutputColumn), "   0");
    await page.waitForFunction(() => document.querySelectorAll("#outputs li").length === 5);
    assert.deepEqual(await page.$$eval("#outputs li", (lines) => lines.map((l) => l.textContent)),
                     ["in 3", "out 3", "out 2", "out 1", "out 0"]);

    // 12.OBJ holds the program: Zap, then Load 12.
    await page.keyboard.type("Zl12\r");
    const loaded = await waitForScreen(page, (s) => boxText(s, 4) === "1101");
    assert.equal(boxText(loaded, 6), "   0");
    // Another program saved as 12: asked before the stored 12.OBJ is replaced.
    await setSource(page, "  OUT 99\n  HLT\n");
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#assemble-save");
    assert.equal(await answer(page, "#ask-no"), "Replace the stored 12.OBJ with this program?");
    assert.equal(await waitForStatus(page, (s) => s !== ""),
                 "Assembled: 2 boxes filled. Not saved: 12.OBJ is as it was.");
    await page.focus("#screen");
    await page.keyboard.type("l12\r");
    await waitForScreen(page, (s) => boxText(s, 4) === "1101");

    // The source is kept as typed: a reload brings it back.
    await setSource(page, kCountdown + "; more\n");
    await page.reload();
    await waitForReady(page);
    assert.equal(await source(page), kCountdown + "; more\n");
    assert.deepEqual(page.errors, []);
  });

  test("a source assembled while the simulator is still starting is in the boxes once it " +
       "has started", async () => {
    // The simulator's module held back until the Assemble is done.
    const context = await site.browser.createBrowserContext();
    const page = await context.newPage();
    page.errors = [];
    page.on("pageerror", (error) => page.errors.push(error.message));
    await page.evaluateOnNewDocument(() => {
      const held = new Promise((resolve) => { window.releaseSimulator = resolve; });
      for (const name of ["instantiate", "instantiateStreaming"]) {
        const instantiate = WebAssembly[name];
        WebAssembly[name] = async (...args) => {
          await held;
          return instantiate.apply(WebAssembly, args);
        };
      }
    });
    await page.goto(site.server.url);
    await page.waitForFunction(() =>
        document.getElementById("editor-panel").dataset.ready === "yes", { polling: 50 });
    assert.equal(await page.$eval("#screen", (screen) => screen.dataset.state), "loading");
    await setSource(page, kCountdown);
    assert.equal(await press(page, "#assemble"), "Assembled: 7 boxes filled.");
    await page.evaluate(() => window.releaseSimulator());
    const screen = await waitForScreen(page, (s) => s.state === "waiting" &&
                                                     boxText(s, 0) === " 106");
    assert.deepEqual(boxesOf(screen, 5), ["106", "206", "1306", "306", "1101"]);
    assert.deepEqual(page.errors, []);
  });

  test("a source with errors: every message in place, the caret sent there, the boxes " +
       "unchanged", async () => {
    const page = await startPage(site);
    await page.focus("#screen");
    await page.keyboard.type("77\r");
    await waitForScreen(page, (s) => boxText(s, 0) === "  77");
    const before = await readScreen(page);
    // Line 3's third error stands after a two-byte character: byte column 13, the 12th
    // character.
    const text = "start: INP start\n  FOO 5\nhé:    LDA zz\n  JMP start\nstart: HLT\n";
    await setSource(page, text);
    const status = await press(page, "#assemble");
    assert.match(status, /^Not assembled: 4 errors; the boxes are unchanged\./);
    assert.deepEqual(await messages(page), [
      "2:3: unknown mnemonic 'FOO'",
      "3:1: invalid label 'hé'",
      "3:13: undefined label 'zz'",
      "5:1: duplicate label 'start'",
      "1:1: note: 'start' was first defined here",
      "Not assembled: 4 errors; the boxes are unchanged.",
    ]);
    const after = await readScreen(page);
    assert.deepEqual(after.rows, before.rows, "not a box changed");

    // Choosing a message puts the caret on its line and column.
    await page.click("#asm-messages li:nth-child(3) button");
    const caret = { focused: await page.evaluate(() => document.activeElement.id === "source"),
                    at: await sourceCaret(page) };
    assert.deepEqual(caret, { focused: true, at: text.indexOf("zz") });
    // From the keyboard too.
    await page.focus("#asm-messages li:nth-child(1) button");
    await page.keyboard.press("Enter");
    assert.equal(await sourceCaret(page), text.indexOf("FOO"));
    assert.deepEqual(page.errors, []);
  });

  test("the listing of typed boxes is veldan-asm -d's, and assembles back to the same boxes",
       async () => {
    const page = await startPage(site);
    // 00 LDA # 42, 02 OUT 05, 03 HLT, 04 -7, 05 9999, ..., 60 JMP 00.
    await page.focus("#screen");
    await page.keyboard.type("3\r42\r205\r0\r-7\r9999\r");
    for (let n = 6; n < 60; ++n) await page.keyboard.press("Enter");
    await page.keyboard.type("700\r");
    const typed = await waitForScreen(page, (s) => boxText(s, 60) === " 700");
    const words = boxesOf(typed);

    await setSource(page, "");
    assert.match(await press(page, "#listing"), /^The listing of the boxes is in the editor/);
    const listing = await source(page);
    const file = path.join(site.scratch, "typed.OBJ");
    fs.writeFileSync(file, words.map((w) => w.padStart(4, " ") + "\r\n").join(""));
    assert.equal(listing, execFileSync(asmBinary, ["-d", file], { encoding: "utf8" }));

    await page.focus("#screen");
    await page.keyboard.type("Z");
    await waitForScreen(page, (s) => boxText(s, 0) === "   0");
    // 00 to 06 (06 a HLT), then ORG 60 for 07 to 59, 60, and 61 (HLT) for 61 to 99.
    assert.equal(await press(page, "#assemble"), "Assembled: 9 boxes filled.");
    const assembled = await waitForScreen(page, (s) => boxText(s, 60) === " 700");
    assert.deepEqual(boxesOf(assembled), words);
  });

  test("the transcript lists every input and output since the last Run, the last 1000 of " +
       "a long one", async () => {
    const page = await startPage(site);
    await setSource(page, kCountdown);
    await press(page, "#assemble");
    await page.focus("#screen");
    // First a short run, then a long one: the long one starts the transcript afresh.
    await page.keyboard.type("R1\r");
    await page.waitForFunction(() => document.querySelectorAll("#outputs li").length === 3);
    await page.keyboard.type("R1200\r");
    await waitForScreen(page, (s) => s.state === "waiting" && boxText(s, 6) === "  -1");
    await page.waitForFunction(() =>
        document.querySelector("#outputs li:last-child")?.textContent === "out 0");
    const shown = await page.evaluate(() => ({
      lines: Array.from(document.querySelectorAll("#outputs li"), (line) => line.textContent),
      earlier: document.getElementById("outputs-earlier").textContent,
    }));
    // 1202 numbers: in 1200, out 1200 ... out 0; the first 202 are told as a count.
    assert.equal(shown.lines.length, 1000);
    assert.equal(shown.lines[0], "out 999");
    assert.equal(shown.lines.at(-1), "out 0");
    assert.match(shown.earlier, /^202 earlier lines/);
    // The screen's output field holds only the last.
    assert.equal(cells(await readScreen(page), kFieldRow, kOutputColumn), "   0");

    await page.click("#outputs-clear");
    assert.equal(await page.$$eval("#outputs li", (lines) => lines.length), 0);
    await page.focus("#screen");
    await page.keyboard.type("R2\r");
    await page.waitForFunction(() => document.querySelectorAll("#outputs li").length === 4);
    assert.deepEqual(await page.$$eval("#outputs li", (lines) => lines.map((l) => l.textContent)),
                     ["in 2", "out 2", "out 1", "out 0"]);
    assert.deepEqual(page.errors, []);
  });

  test("a shared address, opened in a fresh browser, gives the same source and boxes; " +
       "without a source, the same 100 boxes", async () => {
    const page = await startPage(site);
    const text = kCountdown + "; shared: é ü\n";
    await setSource(page, text);
    await press(page, "#assemble");
    assert.match(await press(page, "#share"), /^The source is in the address/);
    const address = await page.$eval("#share-link", (field) => field.value);
    assert.equal(address, page.url());
    assert.match(address, /#p=[A-Za-z0-9_-]+$/);
    const expected = boxesOf(await readScreen(page));

    const opened = await startPage(site, address);
    const screen = await waitForScreen(opened, (s) => boxText(s, 0) === " 106");
    assert.deepEqual(boxesOf(screen), expected);
    assert.equal(await source(opened), text);

    // No source: the boxes themselves, here a value no statement of the source had.
    await opened.focus("#screen");
    await opened.keyboard.type("Z1250\r-5\r");
    await waitForScreen(opened, (s) => boxText(s, 1) === "  -5");
    await setSource(opened, "");
    assert.match(await press(opened, "#share"), /^The 100 boxes are in the address/);
    const boxesAddress = await opened.$eval("#share-link", (field) => field.value);
    const third = await startPage(site, boxesAddress);
    const boxes = await waitForScreen(third, (s) => boxText(s, 1) === "  -5");
    assert.deepEqual(boxesOf(boxes, 3), ["1250", "-5", "0"]);
    assert.equal(await source(third), "");
    await third.screenshot({ path: path.join(artifactsDir, "studio-shared.png") });
    assert.deepEqual([...page.errors, ...opened.errors, ...third.errors], []);
  });

  test("grading program files and sources, a hidden case and a source over the size " +
       "limit among them, prints exactly what veldan-run --check prints, and its CSV",
       async () => {
    // The example's case file and two submissions, one of which fails a case.
    const folder = path.join(site.scratch, "grading");
    fs.mkdirSync(folder);
    const grading = path.join(sourceDir, "examples/grading");
    fs.copyFileSync(path.join(grading, "sum.cases"), path.join(folder, "sum.cases"));
    for (const name of ["alice.OBJ", "bob.OBJ", "carol.vas"]) {
      fs.copyFileSync(path.join(grading, "students", name), path.join(folder, name));
    }
    // A source over the size limit: not graded, with the file reader's message.
    fs.writeFileSync(path.join(folder, "dave.vas"), " ".repeat(17000000));
    const submissions = ["alice.OBJ", "bob.OBJ", "carol.vas", "dave.vas"];
    const cli = (...options) => spawnSync(runBinary,
        ["--check", "sum.cases", ...options, ...submissions],
        { cwd: folder, encoding: "utf8" });
    const text = cli();
    assert.equal(text.status, 1, "a case failed");
    assert.match(text.stdout, /FAIL/);
    assert.match(text.stdout, /^carol\.vas: PASS a longer sum \(hidden\)$/m);
    assert.match(text.stdout, /^dave\.vas: not graded: File too large: 17000000 bytes, over the limit of 16 MiB$/m);

    const page = await startPage(site);
    const download = path.join(site.scratch, "download");
    fs.mkdirSync(download);
    const cdp = await site.browser.target().createCDPSession();
    await cdp.send("Browser.setDownloadBehavior", {
      behavior: "allow", downloadPath: download, browserContextId: page.browserContext().id });
    await (await page.$("#grade-cases")).uploadFile(path.join(folder, "sum.cases"));
    // Chosen in the other order: graded in name order, as veldan-run grades a folder.
    await (await page.$("#grade-programs")).uploadFile(
        ...["dave.vas", "carol.vas", "bob.OBJ", "alice.OBJ"].map((name) => path.join(folder, name)));
    const status = await press(page, "#grade", (s) => s.startsWith("Graded"));
    assert.equal(await page.$eval("#grade-report", (report) => report.textContent), text.stdout);
    assert.match(await page.$eval("#grade-messages", (notes) => notes.textContent),
                 /dave\.vas: File too large: 17000000 bytes, over the limit of 16 MiB/);
    assert.equal(status, `Graded against sum.cases: ${text.stdout.trimEnd().split("\n").at(-1)}.`);

    await page.click("#grade-csv");
    const csvFile = path.join(download, "sum-grades.csv");
    for (let i = 0; i < 500 && !fs.existsSync(csvFile); ++i) await new Promise((r) => setTimeout(r, 20));
    assert.equal(fs.readFileSync(csvFile, "utf8"), cli("--csv").stdout);
    await cdp.detach();
    assert.deepEqual(page.errors, []);
  });
});
