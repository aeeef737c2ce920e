// The page as a debugger in headless Chromium: the elements of the boxes and registers
// over the screen's cells, the page's own shortcuts, and the controls of runs.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  boxRow, browserTests, markerColumn, startPage, startPicture, waitForScreen,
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
