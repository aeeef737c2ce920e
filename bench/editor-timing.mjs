// What a key typed into the page's source editor costs, with sources of 100, 10,000 and
// 50,000 lines: the page's thread, from the key's event to the end of the frame that
// shows the change (the page's own handling, then the browser's style, layout and
// paint of the editor), for letters and line breaks typed in the middle of the source.
// Runs against the page as the web preset builds it (VELDAN_WEB_DIR, build-web/ unless
// told), installed and served from 127.0.0.1 as the README says.
//
//   node bench/editor-timing.mjs [KEYS]     KEYS a size, 40 unless told
import {
  closeBrowser, installPage, launchBrowser, serve, sleep, waitForState,
} from "../tests/web/page_support.mjs";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

const keys = Number(process.argv[2] || 40);
const sizes = (process.env.SIZES || "100,10000,50000").split(",").map(Number);

// A source of `lines` lines, as a student's might look.
function source(lines) {
  const text = [];
  for (let n = 0; n < lines; ++n) {
    text.push(n % 10 === 0 ? `; part ${n / 10}` : `loop${n}:  LDA n${n % 7}   ; step ${n}`);
  }
  return text.join("\n") + "\n";
}

// Measures in the page: for each key that changes the text, the time from the key's event
// to the end of the editor's handling of it (its "changes" event, after it has updated
// its lines), plus the time of the frame that follows, from its start to the end of its
// rendering.
function installProbe() {
  window.keyCosts = [];
  let pending = null;
  const frameDone = new MessageChannel();
  frameDone.port1.onmessage = () => {
    if (!pending) return;
    pending.frame = performance.now() - pending.frameStart;
    window.keyCosts.push(pending.handled + pending.frame);
    pending = null;
  };
  window.addEventListener("keydown", (event) => {
    pending = { start: event.timeStamp, handled: 0 };
  }, true);
  const handled = () => {
    if (!pending) return;
    pending.handled = performance.now() - pending.start;
    requestAnimationFrame(() => {
      if (!pending) return;
      pending.frameStart = performance.now();
      frameDone.port2.postMessage(null);
    });
  };
  const editor = document.querySelector(".editor .CodeMirror");
  // A page from before the editor was CodeMirror: a textarea, told by its input event.
  if (editor) editor.CodeMirror.on("changes", handled);
  else document.getElementById("source").addEventListener("input", handled);
}

// Fills the editor with `text` and puts the caret at the end of its middle line.
function fill(text) {
  const editor = document.querySelector(".editor .CodeMirror")?.CodeMirror;
  if (editor) {
    editor.setValue(text);
    editor.focus();
    editor.setCursor({ line: Math.floor(editor.lineCount() / 2) });
    return;
  }
  const area = document.getElementById("source");
  area.value = text;
  area.dispatchEvent(new InputEvent("input", { bubbles: true, inputType: "insertText", data: text }));
  area.focus();
  const middle = area.value.indexOf("\n", Math.floor(area.value.length / 2));
  area.setSelectionRange(middle, middle);
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

const webDir = process.env.VELDAN_WEB_DIR || path.join(path.dirname(new URL(import.meta.url).pathname),
                                                       "../build-web");
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "veldan-editor-timing-"));
const site = path.join(scratch, "site");
process.env.VELDAN_WEB_DIR = webDir;
installPage(site);
const server = await serve(site);
const browser = await launchBrowser();
try {
  console.log(`keys typed into the middle of the source, ${keys} a size; the page's thread ` +
              "from each key to the end of the frame that shows it:");
  for (const lines of sizes) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.setViewport({ width: 1400, height: 900 });
    await page.goto(server.url);
    await waitForState(page, "waiting");
    await page.evaluate(fill, source(lines));
    await sleep(1500);  // the source is kept, and the page idle again
    await page.evaluate(installProbe);
    for (let k = 0; k < keys; ++k) {
      await page.keyboard.press(k % 8 === 7 ? "Enter" : "x");
      await page.evaluate(() => new Promise((resolve) =>
          requestAnimationFrame(() => setTimeout(resolve, 0))));
    }
    await sleep(1200);  // the last write to the storage
    const costs = await page.evaluate(() => window.keyCosts);
    console.log(`  ${String(lines).padStart(6)} lines: median ${median(costs).toFixed(1)} ms, ` +
                `greatest ${Math.max(...costs).toFixed(1)} ms (${costs.length} keys)`);
    await context.close();
  }
} finally {
  await closeBrowser(browser);
  server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
}
