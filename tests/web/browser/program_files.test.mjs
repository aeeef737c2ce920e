// Program files on the page in headless Chromium: Save and Load in the browser's storage,
// files opened from the computer and checked as Load reads them, replacing and deleting
// after a question, a full storage, and files kept by the earlier page.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { describe, test } from "node:test";

import {
  answer, boxText, browserTests, cells, downloadFile, expectPicture, kFieldRow,
  programText, readScreen, scratchFile, startPage, startPicture, storeFile, waitForScreen,
  waitForState, waitForStatus,
} from "../page_support.mjs";

const site = browserTests("program_files");

describe("program files", () => {
  test("Save, Zap, a reload of the page, then Load brings the program back", async () => {
    const page = await startPage(site);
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
    const download = fs.mkdtempSync(path.join(site.scratch, "download-"));
    const bytes = await downloadFile(site.browser, page, "12.OBJ", download);
    assert.equal(bytes.toString("latin1"), programText([105, 7, -999]));
    assert.deepEqual(page.errors, []);
  });

  test("a file opened from the computer is stored under its number and loads with L", async () => {
    const page = await startPage(site);
    // Written by hand: two numbers on a line, none right-aligned.
    const text = "1250,700\r\n" + "0\r\n".repeat(48) + "41\r\n" + "0\r\n".repeat(49);
    const message = await storeFile(page, scratchFile(site, "mine.txt", text), 7);
    assert.match(message, /^Stored as 7\.OBJ/);
    await page.keyboard.type("l7\r");
    const screen = await waitForScreen(page, (s) => boxText(s, 50) === "  41");
    assert.deepEqual([boxText(screen, 0), boxText(screen, 1), boxText(screen, 50)],
                     ["1250", " 700", "  41"]);
    // Stored as it came, and offered for download as it is.
    const download = fs.mkdtempSync(path.join(site.scratch, "download-"));
    assert.equal((await downloadFile(site.browser, page, "7.OBJ", download)).toString(), text);
  });

  test("Load of a number with no file beeps and changes nothing", async () => {
    const page = await startPage(site);
    await page.keyboard.type("5\r");
    await page.keyboard.type("L44\r");
    await page.waitForFunction(() => document.getElementById("screen").dataset.bells === "1");
    const screen = await waitForState(page, "waiting");
    assert.equal(boxText(screen, 0), "   5");
  });
});

describe("storing a file from the computer", () => {
  test("a file Load would refuse is not stored, with Load's message", async () => {
    const page = await startPage(site);
    const zeros = "0\r\n".repeat(100);
    const cases = [
      ["empty.OBJ", "", "No program in the file"],
      ["one.OBJ", "5", "No program in the file"],
      ["short.txt", "1\r\n2\r\n", "Input past end of file"],
      ["program.bin", Buffer.from([0x7f, 0x45, 0x4c, 0x46, 0, 1, 2, 0xff, 0xfe]),
       "Input past end of file"],
      ["big.OBJ", "1\r\n40000\r\n" + zeros, "Overflow"],
      ["huge.OBJ", Buffer.alloc((16 << 20) + 10, "0"),
       "File too large: 16777226 bytes, over the limit of 16 MiB"],
    ];
    for (const [name, bytes, message] of cases) {
      const said = await storeFile(page, scratchFile(site, name, bytes), 5);
      assert.equal(said, `Not stored: Load would refuse ${name}: ${message}.`, name);
    }
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.length), 0);
    assert.equal(await page.$eval("#load-now", (button) => button.hidden), true);
    assert.equal(await page.$eval("#open-store", (button) => button.disabled), false);
  });

  test("the number comes from the name; replacing and deleting ask first; Load now loads",
       async () => {
    const page = await startPage(site);
    const choose = async (file) => {
      await (await page.$("#open-file")).uploadFile(file);
      return page.$eval("#open-number", (field) => field.value);
    };
    const first = scratchFile(site, "0042.obj", programText([105]));
    const second = scratchFile(site, "mine.txt", programText([205]));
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
    await choose(second);
    await page.type("#open-number", "42");
    await page.click("#open-store");
    assert.equal(await answer(page, "#ask-no"), "Replace the stored 42.OBJ with mine.txt?");
    assert.equal(await waitForStatus(page, (s) => s.startsWith("Nothing")),
                 "Nothing stored: 42.OBJ is as it was.");
    const download = fs.mkdtempSync(path.join(site.scratch, "download-"));
    assert.equal((await downloadFile(site.browser, page, "42.OBJ", download)).toString(),
                 programText([105]));
    await page.click("#open-store");
    await answer(page, "#ask-yes");
    assert.match(await waitForStatus(page, (s) => s.startsWith("Stored")), /^Stored as 42/);

    // Deleting: Cancel keeps it, Delete removes it, and L finds nothing.
    await page.select("#stored", "42.OBJ");
    await page.click("#delete");
    assert.match(await answer(page, "#ask-no"), /^Delete 42\.OBJ from this browser\?/);
    assert.deepEqual(await page.$$eval("#stored option", (all) => all.map((o) => o.value)),
                     ["42.OBJ"]);
    await page.click("#delete");
    await answer(page, "#ask-yes");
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
    const page = await startPage(site);
    const session = await page.createCDPSession();
    const origin = new URL(site.server.url).origin;
    await session.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
    const file = scratchFile(site, "5.OBJ", programText([5]));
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
    const page = await startPage(site);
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
