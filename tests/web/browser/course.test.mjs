// The course in the page, in headless Chromium: the table of instructions, the Examples
// menu with the project's examples and their cases, and exercises opened from the site's
// folder (?exercise=NAME) and from a link that carries one (#x=), checked as
// veldan-run --check grades the same file.
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  answer, browserTests, openPage, programText, readScreen, scratchFile, setSource, sourceDir, sourceText,
  startPage, waitForReady, waitForStatus,
} from "../page_support.mjs";

const runBinary = process.env.VELDAN_RUN_BINARY || path.join(sourceDir, "build-debug/veldan-run");
const asmBinary = process.env.VELDAN_ASM_BINARY || path.join(sourceDir, "build-debug/veldan-asm");

const site = browserTests("course");

// Alt+Shift and a key, as the page's shortcuts are pressed.
async function shortcut(page, key) {
  await page.keyboard.down("Alt");
  await page.keyboard.down("Shift");
  await page.keyboard.press(key);
  await page.keyboard.up("Shift");
  await page.keyboard.up("Alt");
}

const focusedId = (page) => page.evaluate(() => document.activeElement?.id ?? "");

// The lines of a report that tell a case: "PASS name" or "FAIL name: why", without the
// submission's name.
const caseLines = (report) => report.split("\n")
    .map((line) => line.replace(/^[^:]*: /, ""))
    .filter((line) => /^(PASS|FAIL) /.test(line));

describe("the table of instructions", () => {
  test("Alt+Shift+H opens it from the screen and the editor: 18 instructions with what " +
       "each does; Esc goes back", async () => {
    const page = await startPage(site);
    await page.focus("#screen");
    await shortcut(page, "H");
    await page.waitForFunction(() => document.activeElement?.id === "instructions-body");
    assert.equal(await page.$eval("#instructions", (panel) => panel.open), true);
    const rows = await page.$$eval("#instructions-table tbody tr", (lines) =>
        lines.map((line) => Array.from(line.cells, (cell) => cell.textContent)));
    assert.equal(rows.length, 18);
    assert.equal(new Set(rows.map((row) => row[0])).size, 18, "18 codes, each once");
    assert.equal(new Set(rows.map((row) => row[1] + row[2])).size, 18,
                 "18 mnemonics with their operands, each once");
    for (const row of rows) assert.ok(row[3].length > 10, `${row[1]} says what it does`);
    // The table is the disassembler's: each code, with box 42 for AA and a value after a
    // code that takes one, reads back as its mnemonic and operand.
    const words = [];
    for (const [code] of rows) {
      words.push(Number(code.replace("AA", "42").replace(" n", "")));
      if (code.endsWith(" n")) words.push(9);
    }
    const listing = spawnSync(asmBinary, ["-d", scratchFile(site, "codes.OBJ", programText(words))],
                              { encoding: "utf8" }).stdout.split("\n")
        .map((line) => line.replace(/;.*/, "").trim()).filter((line) => line !== "" &&
                                                                   line !== "DAT 9");
    assert.deepEqual(listing.slice(0, 18), rows.map(([, mnemonic, operand]) =>
        operand === "none" ? mnemonic : `${mnemonic} ${operand === "#n" ? "#" : "42"}`));

    await page.keyboard.press("Escape");
    assert.equal(await focusedId(page), "screen");

    // From the editor: there and back again.
    await page.evaluate(() => document.querySelector(".editor .CodeMirror").CodeMirror.focus());
    await shortcut(page, "H");
    await page.waitForFunction(() => document.activeElement?.id === "instructions-body");
    await shortcut(page, "H");
    assert.equal(await page.evaluate(() =>
        document.querySelector(".editor .CodeMirror").contains(document.activeElement)), true);
    // The table is in the shortcuts' table of the Keys.
    assert.ok((await page.$$eval("#shortcuts-table tbody tr", (lines) =>
        lines.map((line) => line.textContent))).includes("Alt+Shift+HThe instructions"));
    assert.deepEqual(page.errors, []);
  });
});

describe("the Examples menu", () => {
  test("opens each of the project's examples: its source in the editor and the boxes, and " +
       "its cases pass in the Grade panel", async () => {
    const page = await startPage(site);
    const index = JSON.parse(fs.readFileSync(path.join(site.dir, "examples/index.json"), "utf8"));
    const names = fs.readFileSync(path.join(sourceDir, "examples/list.cmake"), "utf8")
        .match(/VELDAN_EXAMPLE_NAMES ([^)]*)\)/)[1].split(" ");
    assert.deepEqual(index.map((entry) => entry.name), names, "every example, in order");
    for (const { name, title } of index) {
      // From the keyboard: the menu opens, and its entry is chosen.
      await page.focus("#examples summary");
      await page.keyboard.press("Enter");
      await page.waitForSelector(`#examples-list button[data-example="${name}"]`,
                                 { visible: true });
      await page.$eval("#status", (status) => { status.textContent = ""; });
      await page.focus(`#examples-list button[data-example="${name}"]`);
      await page.keyboard.press("Enter");
      assert.match(await waitForStatus(page, (s) => s !== ""),
                   new RegExp(`^The example "${title}" is in the editor and the boxes`));
      assert.equal(await sourceText(page),
                   fs.readFileSync(path.join(sourceDir, `examples/${name}.vas`), "utf8"));
      assert.equal(await page.$eval("#grade-cases-text", (text) => text.textContent),
                   fs.readFileSync(path.join(sourceDir, `examples/${name}.cases`), "utf8"));
      await page.$eval("#status", (status) => { status.textContent = ""; });
      await page.click("#grade");
      const graded = await waitForStatus(page, (s) => s.startsWith("Graded"));
      const report = await page.$eval("#grade-report", (text) => text.textContent);
      assert.match(graded, /1 passed every case, 0 failed some/, `${name}: ${report}`);
      assert.ok(!/FAIL/.test(report), report);
      assert.match(report, new RegExp(`^${name}\\.vas: PASS `));
    }
    // The boxes hold the last example, assembled.
    const screen = await readScreen(page);
    assert.equal(screen.state, "waiting");
    assert.deepEqual(page.errors, []);
  });
});

describe("exercises", () => {
  const right = fs.readFileSync(path.join(sourceDir, "examples/grading/students/carol.vas"),
                                "utf8");
  // Outputs the first number it reads, and halts.
  const wrong = "INP n\nOUT n\nHLT\nn: DAT 0\n";

  // What veldan-run --check makes of the exercise `file` for `source`: the case lines.
  function teacher(file, source) {
    const vas = scratchFile(site, "graded.vas", source);
    const run = spawnSync(runBinary, ["--check", file, vas], { encoding: "utf8" });
    return caseLines(run.stdout);
  }

  // Checks `source` in the open exercise; resolves to the report's case lines.
  async function check(page, source) {
    await setSource(page, source);
    await page.$eval("#status", (status) => { status.textContent = ""; });
    await page.click("#check");
    await waitForStatus(page, (s) => s.startsWith("Checked"));
    return caseLines(await page.$eval("#check-report", (report) => report.textContent));
  }

  // The hidden cases' lines taken out, as a student's check leaves them.
  const visible = (lines) => lines.filter((line) => !/ \(hidden\)/.test(line));

  test("?exercise=NAME opens the site's exercise beside the editor, from its starting " +
       "source; Check grades as veldan-run --check, the hidden case left out", async () => {
    const page = await startPage(site, `${site.server.url}?exercise=sum`);
    await page.waitForSelector("#exercise:not([hidden])");
    const file = path.join(site.dir, "exercises/sum.cases");
    assert.equal(await page.$eval("#exercise-title", (title) => title.textContent),
                 "Sum until zero");
    assert.match(await page.$eval("#exercise-text", (text) => text.textContent),
                 /^Write a program that reads numbers until it reads a 0,/);
    assert.match(await page.$eval("#exercise-cases", (text) => text.textContent),
                 /^4 cases, and 1 hidden/);
    assert.match(await sourceText(page), /^; Sum until zero: read numbers/);

    const starting = await check(page, await sourceText(page));
    assert.deepEqual(starting, visible(teacher(file, await sourceText(page))));
    assert.equal(starting.length, 4);
    assert.ok(starting.every((line) => line.startsWith("FAIL")), starting.join("\n"));

    const wrongLines = await check(page, wrong);
    assert.deepEqual(wrongLines, visible(teacher(file, wrong)));
    assert.ok(wrongLines.some((line) => line.startsWith("FAIL")));

    const rightLines = await check(page, right);
    const graded = teacher(file, right);
    assert.deepEqual(rightLines, visible(graded));
    assert.deepEqual(rightLines, ["PASS sums three numbers", "PASS a lone zero",
                                  "PASS the sum wraps past 9999",
                                  "PASS reads up to the zero and no further"]);
    assert.equal(graded.length, 5, "the teacher's grading has the hidden case too");
    assert.deepEqual(page.errors, []);
  });

  test("an exercise's text is shown as text, never as markup; a name that is a path is " +
       "refused", async () => {
    fs.writeFileSync(path.join(site.dir, "exercises/markup.cases"),
                     "title <b>Bold</b> & co\ntext <<END\n<img src=x onerror=\"document." +
                     "title='owned'\">\n<script>document.title='owned'</script>\nEND\n" +
                     "case one\ninput 1\noutput 1\n");
    const page = await startPage(site, `${site.server.url}?exercise=markup`);
    await page.waitForSelector("#exercise:not([hidden])");
    assert.equal(await page.$eval("#exercise-title", (title) => title.textContent),
                 "<b>Bold</b> & co");
    assert.equal(await page.$eval("#exercise-text", (text) => text.childElementCount), 0);
    assert.match(await page.$eval("#exercise-text", (text) => text.textContent), /^<img src=x/);
    assert.equal(await page.title(), "VELDAN");

    const refused = await openPage(site.browser, `${site.server.url}?exercise=..%2Fexamples%2Fadd`);
    await waitForReady(refused);
    assert.match(await waitForStatus(refused, (s) => s !== ""),
                 /^The address names no exercise of this site/);
    assert.equal(await refused.$eval("#exercise", (panel) => panel.hidden), true);
  });

  test("a link that carries the exercise (#x=) opens it afresh, hidden cases and all, and " +
       "checks a right and a wrong program", async () => {
    const page = await startPage(site, `${site.server.url}?exercise=sum`);
    await page.waitForSelector("#exercise:not([hidden])");
    await page.click("#exercise-share");
    assert.match(await answer(page, "#ask-yes"), /hidden case too.*for practice/);
    await waitForStatus(page, (s) => s.startsWith("The exercise is in the address"));
    const link = await page.evaluate(() => location.href);
    assert.match(link, /\/#x=/);
    assert.doesNotMatch(link, /exercise=/);

    // In a browser that has never seen the page, nor the site's exercise folder.
    fs.renameSync(path.join(site.dir, "exercises"), path.join(site.dir, "exercises-away"));
    try {
      const fresh = await openPage(site.browser, link);
      await waitForReady(fresh);
      await fresh.waitForSelector("#exercise:not([hidden])");
      assert.equal(await fresh.$eval("#exercise-title", (title) => title.textContent),
                   "Sum until zero");
      assert.match(await fresh.$eval("#exercise-cases", (text) => text.textContent),
                   /1 hidden/);
      const file = path.join(site.dir, "exercises-away/sum.cases");
      const wrongLines = await check(fresh, wrong);
      assert.deepEqual(wrongLines, visible(teacher(file, wrong)));
      assert.ok(wrongLines.some((line) => line.startsWith("FAIL")));
      const rightLines = await check(fresh, right);
      assert.deepEqual(rightLines, visible(teacher(file, right)));
      assert.ok(rightLines.every((line) => line.startsWith("PASS")));
      assert.deepEqual(fresh.errors, []);
    } finally {
      fs.renameSync(path.join(site.dir, "exercises-away"), path.join(site.dir, "exercises"));
    }
  });
});
