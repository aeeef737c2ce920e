// What the browser tests share: the page installed as the README serves it, a static
// server for it on 127.0.0.1, headless Chromium, the page's screen read back as text,
// reverse video and cursor, the start-up screen as it must appear
// (tests/start_screen.txt, which the terminal tests read too), and where boxes and
// fields stand.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const sourceDir = path.resolve(here, "../..");
// The built page (the web preset) and where the tests leave what they make.
export const webDir = process.env.VELDAN_WEB_DIR || path.join(sourceDir, "build-web");
export const artifactsDir =
    process.env.VELDAN_WEB_ARTIFACTS || path.join(sourceDir, "build-web-artifacts");
const chromiumPath = process.env.VELDAN_CHROMIUM || "/usr/bin/chromium";

// ---- The page on a static server ----------------------------------------------------------

const kTypes = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
};

// Installs the built page into `dir` as the README says (cmake --install); returns the
// names of the files there.
export function installPage(dir) {
  execFileSync("cmake", ["--install", webDir, "--prefix", dir], { stdio: "ignore" });
  return fs.readdirSync(dir, { recursive: true }).sort();
}

// Serves the files of `dir` on 127.0.0.1 at a free port; resolves to the server, whose
// `url` is the page's address.
export function serve(dir = webDir) {
  const root = path.resolve(dir);
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    const file = path.join(root, name === "/" ? "index.html" : name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) ||
        !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, {
      "Content-Type": kTypes[path.extname(file)] || "application/octet-stream",
      "Cache-Control": "no-store",
    });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      server.url = `http://127.0.0.1:${server.address().port}/`;
      resolve(server);
    });
  });
}

// ---- The browser ----------------------------------------------------------------------------

// Headless Chromium with a fresh profile, kept off the network, and without the browser's
// own pages for its address bar, which it would otherwise load and reload in renderers of
// their own while a test or the timing script measures the browser's CPU time.
export async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "veldan-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: chromiumPath,
    headless: true,
    userDataDir: profile,
    args: [
      "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--disable-features=WebUIOmniboxPopup,WebUIOmniboxAimPopup,PreloadTopChromeWebUI",
    ],
  });
  browser.profile = profile;
  return browser;
}

export async function closeBrowser(browser) {
  await browser.close();
  fs.rmSync(browser.profile, { recursive: true, force: true, maxRetries: 10 });
}

// What a file of browser tests opens before its tests and closes after them: the page
// installed as the README says into a scratch folder (`dir`, holding the file names
// `installed`), served by `server`, and headless Chromium (`browser`). `scratch` is for
// the test's own files.
export async function openSite(name) {
  const site = { scratch: fs.mkdtempSync(path.join(os.tmpdir(), `veldan-${name}-test-`)) };
  try {
    site.dir = path.join(site.scratch, "site");
    site.installed = installPage(site.dir);
    site.server = await serve(site.dir);
    site.browser = await launchBrowser();
    fs.mkdirSync(artifactsDir, { recursive: true });
    return site;
  } catch (error) {
    await closeSite(site);
    throw error;
  }
}

export async function closeSite(site) {
  if (!site) return;
  if (site.browser) await closeBrowser(site.browser);
  site.server?.close();
  fs.rmSync(site.scratch, { recursive: true, force: true });
}

// The site that a file of browser tests shares: opened before its tests, closed after
// them. Its fields are openSite's once the tests run.
export function browserTests(name) {
  const site = {};
  before(async () => Object.assign(site, await openSite(name)));
  after(() => closeSite(site));
  return site;
}

// A fresh page of `site` (at `url`, the page's address unless told) with the simulator
// waiting for its first key.
export async function startPage(site, url = site.server.url, options = {}) {
  if (typeof url === "object") [url, options] = [site.server.url, url];
  const page = await openPage(site.browser, url, options);
  await waitForReady(page);
  return page;
}

// Waits until the simulator waits for its first key and the editor shows its source.
export async function waitForReady(page) {
  const screen = await waitForState(page, "waiting");
  assert.equal(screen.state, "waiting", "the simulator did not start");
  await page.waitForFunction(() =>
      document.getElementById("editor-panel").dataset.ready === "yes", { polling: 50 });
}

// A scratch file of `site` holding `text`.
export function scratchFile(site, name, text) {
  const file = path.join(site.scratch, name);
  fs.writeFileSync(file, text);
  return file;
}

// A page in a browser context of its own (its own storage, kept across reloads), with
// its errors collected in page.errors. `touch` makes it a phone's: a touch screen and
// no mouse.
export async function openPage(browser, url, options = {}) {
  for (const old of browser.browserContexts()) {
    if (old === browser.defaultBrowserContext()) continue;
    await old.close();
  }
  const context = await browser.createBrowserContext();
  return openTab(context, url, options);
}

// Another page in `context`, as a second tab of the same browser.
export async function openTab(context, url, { width = 1000, height = 620, touch = false,
                                              javaScript = true } = {}) {
  const page = await context.newPage();
  page.errors = [];
  page.on("pageerror", (error) => page.errors.push(error.message));
  await page.setViewport({ width, height, hasTouch: touch, isMobile: touch });
  if (!javaScript) await page.setJavaScriptEnabled(false);
  await page.goto(url);
  return page;
}

// ---- Reading the screen back ----------------------------------------------------------------

// The 25 rows of the screen as text, the reverse-video map of each ('#' for a reverse
// cell), the cursor (the cell marked as such), and the program's state (loading,
// running, waiting, ended).
export function readScreen(page) {
  return page.$eval("#screen", (screen) => {
    const rows = [];
    const reverse = [];
    let cursor = null;
    screen.querySelectorAll(".row").forEach((row, index) => {
      let text = "";
      let map = "";
      for (const node of row.childNodes) {
        const cells = Array.from(node.textContent);
        const isElement = node.nodeType === Node.ELEMENT_NODE;
        if (isElement && node.classList.contains("cursor")) {
          cursor = { row: index + 1, column: Array.from(text).length + 1 };
        }
        text += node.textContent;
        map += (isElement && node.classList.contains("reverse") ? "#" : " ").repeat(cells.length);
      }
      rows.push(text);
      reverse.push(map);
    });
    return { rows, reverse, cursor, state: screen.dataset.state };
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Reads the screen until `ready` holds for it; returns the last screen read. Gives up
// after `limitMs`, returning the screen as it then is.
export async function waitForScreen(page, ready, limitMs = 20000) {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const screen = await readScreen(page);
    if (ready(screen) || Date.now() > deadline) return screen;
    await sleep(20);
  }
}

export const waitForState = (page, state, limitMs) =>
  waitForScreen(page, (screen) => screen.state === state, limitMs);

// ---- Pictures of the screen ------------------------------------------------------------------

export const pad = (text) => text + " ".repeat(Math.max(0, 80 - Array.from(text).length));

// Rows of the start-up screen, their reverse video and the cursor, from the file that
// the terminal tests read.
export function startPicture() {
  const lines = fs.readFileSync(path.join(sourceDir, "tests/start_screen.txt"), "utf8")
      .split("\n");
  while (lines[0].startsWith("//")) lines.shift();
  const [row, column] = lines[50].split(" ").map(Number);
  return {
    rows: lines.slice(0, 25).map(pad),
    reverse: lines.slice(25, 50).map(pad),
    cursor: { row, column },
  };
}

export const boxRow = (n) => 2 * Math.floor(n / 10) + 3;
export const markerColumn = (n) => 7 * (n % 10) + 6;
export const numberColumn = (n) => 7 * (n % 10) + 7;
export const kFieldRow = 23;
export const kInputColumn = 14;
export const kOutputColumn = 28;
export const kPCColumn = 42;
export const kACColumn = 56;
// Where the cursor stands after anything that moves the marker: just after the PC field.
export const kAfterPC = { row: kFieldRow, column: kPCColumn + 4 };

// Writes `text` into `picture` from (row, column) on, one character a cell.
export function put(picture, row, column, text, reverseVideo = false) {
  const cells = Array.from(picture.rows[row - 1]);
  const map = Array.from(picture.reverse[row - 1]);
  Array.from(text).forEach((ch, i) => {
    cells[column - 1 + i] = ch;
    map[column - 1 + i] = reverseVideo ? "#" : " ";
  });
  picture.rows[row - 1] = cells.join("");
  picture.reverse[row - 1] = map.join("");
}

// Box n shows `four` (its four number cells).
export const putBox = (picture, n, four) => put(picture, boxRow(n), numberColumn(n), four);

// The marker moves from box `from` to box `to`.
export function moveMarker(picture, from, to) {
  put(picture, boxRow(from), markerColumn(from), " ");
  put(picture, boxRow(to), markerColumn(to), ">", true);
}

// The cells of box or field text on the screen: four cells from (row, column).
export const cells = (screen, row, column, count = 4) =>
  Array.from(screen.rows[row - 1]).slice(column - 1, column - 1 + count).join("");
export const boxText = (screen, n) => cells(screen, boxRow(n), numberColumn(n));

export async function expectPicture(page, picture, what) {
  const screen = await waitForPicture(page, picture);
  assert.deepEqual(pictureOf(screen), picture, what);
}

// Start again starts the simulator afresh in the same document: no navigation, which a
// test reading the page meanwhile would meet as a destroyed execution context.
export async function startAgain(page) {
  await page.evaluate(() => { window.sameDocument = true; });
  await page.click("#restart");
  await expectPicture(page, startPicture(), "the start-up screen again");
  assert.equal(await page.evaluate(() => window.sameDocument), true, "the same document");
}

export async function ctrlC(page) {
  await page.keyboard.down("Control");
  await page.keyboard.press("c");
  await page.keyboard.up("Control");
}

// The boxes 00 to 02 typed in: 1250, 700, -5.
export async function typeThreeBoxes(page) {
  await page.keyboard.type("1250\r700\r-5\r");
  await waitForScreen(page, (s) => boxText(s, 2) === "  -5");
}

export const threeBoxes = (screen) => [0, 1, 2].map((n) => boxText(screen, n));

// The first `count` boxes as the screen shows them, without blanks.
export const boxesOf = (screen, count = 100) =>
  Array.from({ length: count }, (_, n) => boxText(screen, n).trim());

// ---- The studio ------------------------------------------------------------------------------

// The editor (CodeMirror) in the page, as an expression for page.evaluate.
export const kEditor = "document.querySelector('.editor .CodeMirror').CodeMirror";

// Puts `text` into the editor as a paste would, replacing what is there.
export async function setSource(page, text) {
  await page.evaluate(`${kEditor}.setValue(${JSON.stringify(text)})`);
}

export const sourceText = (page) => page.evaluate(`${kEditor}.getValue()`);

// The caret in the editor as an offset in its text.
export const sourceCaret = (page) =>
  page.evaluate(`${kEditor}.indexFromPos(${kEditor}.getCursor())`);

// Waits until the editor's text is `text`, or starts with it.
export const waitForSource = (page, text, { start = false } = {}) =>
  page.waitForFunction(`(${kEditor}.getValue()${start ? ".startsWith" : " === "}(${JSON.stringify(text)}))`,
                       { polling: 50 });
export const asmMessages = (page) =>
  page.$$eval("#asm-messages li", (items) => items.map((item) => item.textContent));

// Presses a control and waits for the message line it leaves.
export async function press(page, id, ready = (s) => s !== "") {
  await page.$eval("#status", (status) => { status.textContent = ""; });
  await page.click(id);
  return waitForStatus(page, ready);
}

// Answers the page's question with `button` (#ask-yes or #ask-no) once it is asked;
// resolves to the question.
export async function answer(page, button) {
  await page.waitForSelector("#ask[open]");
  const question = await page.$eval("#ask-text", (text) => text.textContent);
  await page.click(button);
  await page.waitForSelector("#ask:not([open])");
  return question;
}

// Waits until the screen is `picture`; resolves to the screen as last read.
export const waitForPicture = (page, picture, limitMs) =>
  waitForScreen(page, (screen) => samePicture(screen, picture), limitMs);

export function samePicture(screen, picture) {
  return JSON.stringify({ rows: screen.rows, reverse: screen.reverse, cursor: screen.cursor }) ===
         JSON.stringify({ rows: picture.rows, reverse: picture.reverse, cursor: picture.cursor });
}

// Only what a picture holds, for comparing with assert.deepEqual.
export const pictureOf = (screen) =>
  ({ rows: screen.rows, reverse: screen.reverse, cursor: screen.cursor });

// ---- Program files ---------------------------------------------------------------------------

// A program file as Save writes it: each value right-aligned in four characters, CR LF.
export function programText(values) {
  let text = "";
  for (let k = 0; k < 100; ++k) text += String(values[k] || 0).padStart(4, " ") + "\r\n";
  return text;
}

// Opens `file` from the computer through the page's control and stores it as number n;
// resolves to the message the page shows.
export async function storeFile(page, file, n) {
  const input = await page.$("#open-file");
  await input.uploadFile(file);
  await page.$eval("#open-number", (field, value) => { field.value = value; }, String(n));
  await page.$eval("#status", (status) => { status.textContent = ""; });
  await page.click("#open-store");
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  const message = await page.$eval("#status", (status) => status.textContent);
  await page.focus("#screen");
  return message;
}

// The status line under the screen once `ready` holds for it (or as it stands after
// 20 s).
export async function waitForStatus(page, ready) {
  const status = () => page.$eval("#status", (line) => line.textContent);
  for (let i = 0; i < 1000 && !ready(await status()); ++i) await sleep(20);
  return status();
}

// What the live region has said, oldest first.
export const speech = (page) =>
  page.$$eval("#speech > *", (lines) => lines.map((line) => line.textContent));

// Downloads stored file `name` through the page's control into `dir`; resolves to its bytes.
export async function downloadFile(browser, page, name, dir) {
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", {
    behavior: "allow",
    downloadPath: dir,
    browserContextId: page.browserContext().id,
  });
  await page.select("#stored", name);
  await page.click("#download");
  const file = path.join(dir, name);
  for (let i = 0; i < 500 && !fs.existsSync(file); ++i) await sleep(20);
  await session.detach();
  return fs.readFileSync(file);
}

// ---- CPU ------------------------------------------------------------------------------------

// The CPU time of each thread of the browser's processes so far, in nanoseconds by
// "pid/tid": the time the scheduler has counted for it (/proc/PID/task/TID/schedstat),
// where the user and system times of /proc/PID/stat count in ticks of 10 ms.
function threadTimes(browser) {
  const root = browser.process().pid;
  const parents = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // the process has ended meanwhile
    }
  }
  const inTree = (pid) => {
    for (let p = pid; p > 1; p = parents.get(p) ?? 0) if (p === root) return true;
    return false;
  };
  const times = new Map();
  for (const pid of parents.keys()) {
    if (!inTree(pid)) continue;
    let threads = [];
    try {
      threads = fs.readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;  // the process has ended meanwhile
    }
    for (const tid of threads) {
      try {
        const schedstat = fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, "utf8");
        times.set(`${pid}/${tid}`, Number(schedstat.split(" ")[0]));
      } catch {
        // the thread has ended meanwhile
      }
    }
  }
  return times;
}

// A reading of the browser's CPU time, for cpuSecondsSince.
export const cpuReading = (browser) => ({ browser, times: threadTimes(browser) });

// The CPU seconds the browser's processes have used since `reading`, to the nanosecond:
// what each thread has used since then, a thread started since then all it has used.
// A thread that has ended since then takes with it what it used meanwhile (the browser
// ends only idle threads of its pools), never what it had used before.
export function cpuSecondsSince(reading) {
  let nanoseconds = 0;
  for (const [thread, time] of threadTimes(reading.browser)) {
    const before = reading.times.get(thread) ?? 0;
    nanoseconds += time >= before ? time - before : time;  // a number used again
  }
  return nanoseconds / 1e9;
}
