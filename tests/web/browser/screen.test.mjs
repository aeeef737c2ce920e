// The page's screen in headless Chromium: the start-up screen cell for cell, its scaling
// to the window, the help text of ?help, and what the served folder holds.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import {
  artifactsDir, browserTests, cells, expectPicture, openPage, pad, sleep, startPage,
  startPicture, waitForState,
} from "../page_support.mjs";

const site = browserTests("screen");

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

describe("the screen", () => {
  test("the start-up screen, cell for cell, as on the terminal", async () => {
    const page = await startPage(site);
    await expectPicture(page, startPicture(), "the start-up screen");
    // One element of real text a row, 80 cells each.
    const rows = await page.$$eval("#screen .row", (all) => all.map((row) => row.textContent));
    assert.equal(rows.length, 25);
    for (const row of rows) assert.equal(Array.from(row).length, 80);
    // Light grey on black, and black on light grey in reverse video, in the dark theme
    // (as the system's, on a system that prefers dark).
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
    await page.waitForFunction(() => document.documentElement.dataset.palette === "dark");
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
      const page = await startPage(site, { width, height });
      const place = await screenPlace(page);
      assert.ok(place.fits, `the screen fits a window of ${width} x ${height}`);
      sizes.push(place.width);
    }
    // Wider in a larger window; limited by the height in a wide, low one.
    assert.ok(sizes[1] > sizes[0] * 1.5, `widths ${sizes}`);
    assert.ok(sizes[2] < sizes[1], `widths ${sizes}`);
  });

  test("the help text of ?help", async () => {
    const page = await openPage(site.browser, site.server.url + "?help");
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
      shortcuts: Array.from(section.querySelectorAll("#shortcuts-table tbody tr"),
                            (row) => row.cells[0].textContent),
      headings: Array.from(section.querySelectorAll("h2"), (h) => h.textContent),
      text: section.textContent,
    }));
    assert.equal(reference.hidden, false);
    assert.ok(reference.keys >= 12, `${reference.keys} rows of keys`);
    assert.deepEqual(reference.headings,
                     ["Keys", "Shortcuts", "Program files on this page", "The studio"]);
    assert.ok(reference.shortcuts.includes("Alt+Shift+R"), `${reference.shortcuts}`);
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

describe("serving the page", () => {
  test("the install folder holds the page's files and nothing else", () => {
    assert.deepEqual(site.installed, [
      "codemirror.css", "codemirror.js", "commands.js", "common", "common/address.js",
      "common/dialogs.js", "common/files.js", "common/themes.js", "debugger",
      "debugger/debugger.js", "examples", "examples/add.cases", "examples/add.vas",
      "examples/countdown.cases", "examples/countdown.vas", "examples/double.cases",
      "examples/double.vas", "examples/index.json", "examples/larger.cases",
      "examples/larger.vas", "examples/multiply.cases", "examples/multiply.vas",
      "examples/total.cases", "examples/total.vas", "exercises", "exercises/index.txt",
      "exercises/sum.cases", "host", "host/protocol.js", "host/session.js",
      "host/simulator.js", "index.html", "page.css", "page.js", "page_layout.css",
      "page_service_worker.js", "page_themes.css", "panels", "panels/assembly.js",
      "panels/editor.js", "panels/examples.js", "panels/exercise.js", "panels/files_panel.js",
      "panels/grading.js", "panels/instructions.js", "panels/links.js", "panels/restore.js",
      "panels/source.js", "panels/sources_panel.js", "panels/transcript.js", "screen",
      "screen/keypad.js", "screen/layout.js", "screen/reader.js", "screen/screen.js",
      "screen/speech.js", "site", "site/offline.js", "state.js", "storage",
      "storage/program_files.js", "storage/recovery.js", "storage/sources.js", "studio",
      "studio/grading_job.js", "studio/links.js", "studio/tools.js", "studio/worker.js",
      "veldan-studio.js", "veldan-studio.wasm", "veldan.js", "veldan.wasm",
    ]);
  });

  test("opened as a file, or without JavaScript, the page says what it needs", async () => {
    const cases = [
      ["from a file", "file://" + path.join(site.dir, "index.html"), {}, "#file-notice",
       new RegExp(`served over http[\\s\\S]*python3 -m http\\.server --bind 127\\.0\\.0\\.1 --directory '${site.dir}' 8000`)],
      ["without JavaScript", site.server.url, { javaScript: false }, "noscript .notice",
       /needs JavaScript/],
    ];
    for (const [how, url, options, notice, says] of cases) {
      const page = await openPage(site.browser, url, options);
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
