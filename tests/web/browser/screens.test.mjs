// The page on any screen, in headless Chromium: a phone on its side shows the whole
// screen at a readable size with the keypad beside it; a phone held upright keeps the
// size and scrolls sideways with the marker in view; a laptop's window shows the way to
// the editor; and a course page's frame (?embed=1) shows the screen and the studio alone.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import {
  artifactsDir, browserTests, startPage, waitForScreen, waitForStatus, boxText,
} from "../page_support.mjs";

const site = browserTests("screens");

// The screen's font size, its rows' places in the window, and the window's size.
const measure = (page) => page.evaluate(() => {
  const screen = document.getElementById("screen");
  const rows = Array.from(screen.querySelectorAll(".row"), (row) => {
    const box = row.getBoundingClientRect();
    return { top: box.top, bottom: box.bottom, left: box.left, right: box.right };
  });
  return { font: parseFloat(getComputedStyle(screen).fontSize), rows,
           width: innerWidth, height: innerHeight };
});

// Where `selector` stands in the window, and whether it is shown.
const placeOf = (page, selector) => page.$eval(selector, (element) => {
  const box = element.getBoundingClientRect();
  return { top: box.top, bottom: box.bottom, left: box.left, right: box.right,
           shown: !element.hidden && box.width > 0 && box.height > 0 &&
                  getComputedStyle(element).visibility !== "hidden" };
});

describe("a phone", () => {
  test("on its side (844 x 390): all 25 rows in the window at 10 px or more, the keypad " +
       "beside them", async () => {
    const page = await startPage(site, { width: 844, height: 390, touch: true });
    await page.screenshot({ path: path.join(artifactsDir, "phone-landscape.png") });
    const { font, rows, width, height } = await measure(page);
    assert.ok(font >= 10, `font ${font} px`);
    assert.equal(rows.length, 25);
    for (const [i, row] of rows.entries()) {
      assert.ok(row.top >= 0 && row.bottom <= height + 0.5 && row.left >= 0 &&
                row.right <= width + 0.5, `row ${i + 1} in the window: ${JSON.stringify(row)}`);
    }
    const keypad = await placeOf(page, "#keypad");
    assert.ok(keypad.shown, "the keypad is shown");
    assert.ok(keypad.top >= 0 && keypad.bottom <= height + 0.5 && keypad.right <= width + 0.5,
              `the keypad in the window: ${JSON.stringify(keypad)}`);
    assert.ok(keypad.left >= rows[0].right - 0.5, "beside the screen, not over it");
    // The keypad types into the boxes.
    await page.$$eval("#keypad button", (buttons) => {
      buttons.find((button) => button.textContent.trim() === "7").click();
      buttons.find((button) => /^(Enter|⏎)/.test(button.textContent.trim()))?.click();
    });
    await waitForScreen(page, (s) => boxText(s, 0) === "   7");
    assert.deepEqual(page.errors, []);
  });

  test("held upright (390 x 844): the screen at 10 px or more scrolls sideways, the marker " +
       "kept in view, and a line suggests turning the phone", async () => {
    const page = await startPage(site, { width: 390, height: 844, touch: true });
    const { font } = await measure(page);
    assert.ok(font >= 10, `font ${font} px`);
    const scrolls = await page.$eval("#stage", (stage) => stage.scrollWidth > stage.clientWidth);
    assert.equal(scrolls, true);
    assert.equal((await placeOf(page, "#turn-hint")).shown, true);
    // The marker to box 09, at the screen's right: the stage scrolls to show it.
    await page.keyboard.press("Home");
    for (let i = 0; i < 9; ++i) await page.keyboard.press("ArrowRight");
    await page.waitForFunction(() => {
      const marker = document.querySelector('#screen .field[data-box="09"]');
      const stage = document.getElementById("stage").getBoundingClientRect();
      const box = marker.getBoundingClientRect();
      return box.left >= stage.left && box.right <= stage.right;
    }, { timeout: 5000 });
    await page.screenshot({ path: path.join(artifactsDir, "phone-portrait.png") });
    assert.deepEqual(page.errors, []);
  });
});

describe("a laptop", () => {
  test("at 1024 x 768 the first row of controls has a link Editor, which takes the focus " +
       "to the editor", async () => {
    const page = await startPage(site, { width: 1024, height: 768 });
    const link = await placeOf(page, "#to-editor");
    assert.equal(await page.$eval("#to-editor", (a) => a.textContent), "Editor");
    assert.ok(link.shown && link.bottom <= 768, `in the window: ${JSON.stringify(link)}`);
    const breakButton = await placeOf(page, "#break");
    assert.ok(Math.abs(link.top - breakButton.top) < 10, "in the first row of controls");
    // From the screen, a few Tabs reach it.
    await page.focus("#screen");
    let presses = 0;
    while (await page.evaluate(() => document.activeElement.id) !== "to-editor") {
      await page.keyboard.press("Tab");
      assert.ok(++presses <= 4, `${presses} Tabs from the screen`);
    }
    await page.keyboard.press("Enter");
    await page.waitForFunction(() =>
        document.querySelector(".editor .CodeMirror").contains(document.activeElement));
    await page.screenshot({ path: path.join(artifactsDir, "laptop.png") });
    assert.deepEqual(page.errors, []);
  });
});

describe("in a course page's frame", () => {
  test("?embed=1 shows the screen and the studio without the page's surrounding text, " +
       "and opens an exercise", async () => {
    const page = await startPage(site, `${site.server.url}?embed=1&exercise=sum`);
    assert.equal(await page.evaluate(() =>
        document.documentElement.classList.contains("embedded")), true);
    for (const selector of ["#guide", "#quick-start"]) {
      assert.equal((await placeOf(page, selector)).shown, false, `${selector} is not shown`);
    }
    for (const selector of ["#screen", "#editor-panel", "#grade-panel"]) {
      assert.equal((await placeOf(page, selector)).shown, true, `${selector} is shown`);
    }
    await page.waitForSelector("#exercise:not([hidden])");
    await page.click("#check");
    assert.match(await waitForStatus(page, (s) => s.startsWith("Checked")), /^Checked your source/);
    await page.screenshot({ path: path.join(artifactsDir, "embedded.png"), fullPage: true });
    assert.deepEqual(page.errors, []);
  });
});
