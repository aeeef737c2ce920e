// The page for any reader and any eyes, in headless Chromium: what the accessibility tree
// names (each box with its number and value, the command row as words), what the live
// region says while a number is typed, the marker moves, Zap runs and file#> asks, the
// focus marks, and the themes, whose reverse-video fields stay distinct while the screen's
// cells stay as the simulator draws them.
import assert from "node:assert/strict";
import path from "node:path";
import { describe, test } from "node:test";

import {
  artifactsDir, browserTests, readScreen, startPage, waitForScreen, boxText,
} from "../page_support.mjs";

const site = browserTests("reader");

// Every name in the accessibility tree under the screen, in order.
async function screenNames(page) {
  const screen = await page.$("#screen");
  const tree = await page.accessibility.snapshot({ root: screen, interestingOnly: false });
  const names = [];
  const walk = (node) => {
    if (node.name) names.push({ role: node.role, name: node.name });
    for (const child of node.children || []) walk(child);
  };
  walk(tree);
  return names;
}

// Keeps every line the live region says from now on, in window.heard.
const listen = (page) => page.evaluate(() => {
  window.heard = [];
  new MutationObserver((changes) => {
    for (const change of changes) {
      for (const node of change.addedNodes) window.heard.push(node.textContent);
    }
  }).observe(document.getElementById("speech"), { childList: true });
});

// Waits until the live region has said `line`; resolves to all it said.
async function heard(page, line) {
  await page.waitForFunction((wanted) => window.heard.includes(wanted), { timeout: 10000 },
                             line).catch(() => {});
  const said = await page.evaluate(() => window.heard);
  assert.ok(said.includes(line), `"${line}" in ${JSON.stringify(said)}`);
  return said;
}

// The relative luminance of a CSS colour "rgb(r, g, b)", and the contrast of two.
function luminance(colour) {
  const [r, g, b] = colour.match(/\d+(\.\d+)?/g).slice(0, 3).map(Number).map((c) => {
    const s = c / 255;
    return s <= 0.03928 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}
const contrast = (a, b) => {
  const [x, y] = [luminance(a), luminance(b)].sort((p, q) => q - p);
  return (x + 0.05) / (y + 0.05);
};

describe("the accessibility tree", () => {
  test("names each box with its number and value, each register, and the command row as " +
       "words", async () => {
    const page = await startPage(site);
    // Box 23 holds 507, the marker in box 24 after Enter.
    await page.keyboard.press("Home");
    for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowRight");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    await page.keyboard.type("507\r");
    await waitForScreen(page, (s) => boxText(s, 23) === " 507");
    const names = (await screenNames(page)).map((node) => node.name);
    assert.ok(names.includes("box 23: 507"), JSON.stringify(names.slice(0, 30)));
    assert.ok(names.includes("box 24: 0, marker"));
    assert.ok(names.includes("box 00: 0"));
    assert.ok(names.includes("PC: 24"));
    assert.equal(names.filter((name) => /^box \d\d: /.test(name)).length, 100);
    for (const word of ["Run", "Continue", "One step", "Zap", "Load", "Save", "Exit"]) {
      assert.ok(names.includes(word), `the command ${word} in ${JSON.stringify(names.slice(-20))}`);
    }
    assert.ok(!names.some((name) => /\bontinue\b/.test(name)), "no command cut in two");
    assert.deepEqual(page.errors, []);
  });
});

describe("the live region", () => {
  test("tells a number as it is typed into a box, the marker's moves, Zap and file#>",
       async () => {
    const page = await startPage(site);
    await listen(page);
    await page.keyboard.type("5");
    await heard(page, "box 00: 5");
    await page.keyboard.type("0");
    await heard(page, "box 00: 50");
    await page.keyboard.press("Backspace");
    await heard(page, "box 00: 5");
    await page.keyboard.press("Enter");
    await heard(page, "box 01: 0");
    await page.keyboard.press("ArrowLeft");
    await heard(page, "box 00: 5");
    await page.keyboard.press("z");
    await heard(page, "Zap: every box is 0; the marker is at box 00.");
    await page.keyboard.press("l");
    await heard(page, "file#: type a file number and Enter");
    await page.keyboard.type("7");
    await heard(page, "file number: 7");
    await page.keyboard.press("Escape");
    assert.deepEqual(page.errors, []);
  });
});

describe("themes", () => {
  const palettes = ["dark", "light", "contrast"];

  test("each theme keeps the reverse-video fields distinct, and the screen's cells as they " +
       "are; the system's setting is followed until a theme is chosen", async () => {
    const page = await startPage(site);
    await page.keyboard.type("12");  // a number being typed: the marker in reverse video
    const drawn = await readScreen(page);
    assert.ok(drawn.reverse.some((row) => row.includes("#")));
    for (const palette of palettes) {
      await page.select("#theme", palette);
      assert.equal(await page.evaluate(() => document.documentElement.dataset.palette), palette);
      const colours = await page.evaluate(() => {
        const screen = document.getElementById("screen");
        const reverse = screen.querySelector(".reverse");
        const plain = getComputedStyle(screen);
        const inverse = getComputedStyle(reverse);
        return { fg: plain.color, bg: plain.backgroundColor, rfg: inverse.color,
                 rbg: inverse.backgroundColor };
      });
      const pairs = { text: contrast(colours.fg, colours.bg),
                      reverse: contrast(colours.rfg, colours.rbg),
                      backgrounds: contrast(colours.bg, colours.rbg) };
      console.log(`# ${palette}: text ${pairs.text.toFixed(1)}:1, reverse ` +
                  `${pairs.reverse.toFixed(1)}:1, the two backgrounds ` +
                  `${pairs.backgrounds.toFixed(1)}:1`);
      assert.ok(pairs.text >= 7, `${palette}: ${JSON.stringify(colours)}`);
      assert.ok(pairs.reverse >= 7, `${palette}: ${JSON.stringify(colours)}`);
      assert.ok(pairs.backgrounds >= 4.5, `${palette}: ${JSON.stringify(colours)}`);
      const screen = await readScreen(page);
      assert.deepEqual(screen.rows, drawn.rows, `${palette}: the same characters`);
      assert.deepEqual(screen.reverse, drawn.reverse, `${palette}: the same reverse cells`);
      await page.screenshot({ path: path.join(artifactsDir, `theme-${palette}.png`) });
    }
    // Chosen, a theme stays over a reload; "as the system's" follows the system.
    await page.select("#theme", "auto");
    // The system's settings, as Chromium's DevTools emulate them.
    const client = await page.createCDPSession();
    const system = (features) => client.send("Emulation.setEmulatedMedia", { features });
    await system([{ name: "prefers-color-scheme", value: "light" }]);
    await page.waitForFunction(() => document.documentElement.dataset.palette === "light");
    await system([{ name: "prefers-color-scheme", value: "light" },
                  { name: "prefers-contrast", value: "more" }]);
    await page.waitForFunction(() => document.documentElement.dataset.palette === "contrast");
    await system([{ name: "prefers-color-scheme", value: "dark" }]);
    await page.waitForFunction(() => document.documentElement.dataset.palette === "dark");
    await page.select("#theme", "light");
    await page.reload();
    await page.waitForFunction(() => document.documentElement.dataset.palette === "light");
    assert.deepEqual(page.errors, []);
  });

  test("every control reached with Tab shows a focus mark at least 2 px wide", async () => {
    const page = await startPage(site);
    await page.focus("#screen");
    const seen = [];
    for (let i = 0; i < 12; ++i) {
      await page.keyboard.press("Tab");
      const mark = await page.evaluate(() => {
        const element = document.activeElement;
        const style = getComputedStyle(element);
        return { id: element.id || element.tagName, style: style.outlineStyle,
                 width: parseFloat(style.outlineWidth) };
      });
      seen.push(mark);
      assert.ok(mark.style !== "none" && mark.width >= 2, JSON.stringify(mark));
    }
    assert.ok(seen.length === 12);
  });
});
