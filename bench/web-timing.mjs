// Times the count-down program of bench/countdown.OBJ (40,001,003 steps) in the web page,
// in headless Chromium, next to the native simulator's run loop (BM_Simulator of
// bench/veldan_bench). Builds both presets first (web, bench). Each round runs the native
// benchmark, which reports the fastest of its five repetitions, then the program in the
// page five times (after runs in the page to warm it up), then the native benchmark
// again, and takes the faster native figure: other work on the machine only ever slows
// a run down. It prints the page's CPU time per step for the least of its five runs and
// for their median, the native CPU time per step, and the ratio of each page figure to
// the native one, with the wall time of the least (from the key R until the page waits
// again) and its steps per second. Each round does this twice: with no breakpoint, and
// with three breakpoints set at boxes the program never reaches (the run then looks for
// them at every step).
//
// The page's CPU time is that of every thread of every process of the browser, counted
// by the scheduler to the nanosecond, from just before the key until the page tells
// that it waits again: it holds the key, the run, the drawing meanwhile and the drawing
// of the end. The script reads nothing from the page in between, so the figure is the
// page's own. Then it prints how soon a key stops an endless run, and the CPU time the
// browser takes while the page waits for a key.
//
//   node bench/web-timing.mjs [ROUNDS]     (3 rounds unless told; ./setup.sh --test first)
import { execFileSync } from "node:child_process";
import path from "node:path";

import {
  boxText, cells, cpuReading, cpuSecondsSince, closeBrowser, kFieldRow, kPCColumn, launchBrowser,
  openPage, serve, sourceDir, storeFile, waitForScreen, waitForState,
} from "../tests/web/page_support.mjs";

const kSteps = 40001003;
const rounds = Number(process.argv[2] || 3);
if (!Number.isInteger(rounds) || rounds < 1) {
  console.error("usage: node bench/web-timing.mjs [ROUNDS]");
  process.exit(2);
}

for (const preset of ["web", "bench"]) {
  execFileSync("cmake", ["--workflow", "--preset", preset], { cwd: sourceDir, stdio: "ignore" });
}

function nativeNsPerStep() {
  const out = execFileSync(path.join(sourceDir, "build-bench/bench/veldan_bench"),
                           ["--benchmark_filter=^BM_Simulator/"],
                           { encoding: "utf8", stdio: ["ignore", "pipe", "ignore"] });
  return Number(/^BM_Simulator\s+([\d.]+)/m.exec(out)[1]);
}

const server = await serve();
const browser = await launchBrowser();
try {
  const page = await openPage(browser, server.url);
  await waitForState(page, "waiting");
  await storeFile(page, path.join(sourceDir, "bench/countdown.OBJ"), 1);
  await page.keyboard.type("L1\r");
  await waitForScreen(page, (s) => boxText(s, 1) === "1000");
  // When the program starts running and when it waits again, by the page's clock.
  await page.evaluate(() => {
    const screen = document.getElementById("screen");
    window.stateTimes = [];
    new MutationObserver(() => window.stateTimes.push([screen.dataset.state, performance.now()]))
        .observe(screen, { attributes: true, attributeFilter: ["data-state"] });
  });

  // Presses R; returns the browser's CPU seconds from just before the key until the page
  // tells that it waits again, and the page's wall seconds from the start of the run.
  const run = async () => {
    await page.evaluate(() => {
      const screen = document.getElementById("screen");
      window.stateTimes = [];
      window.runEnded = new Promise((resolve) => {
        const observer = new MutationObserver(() => {
          if (screen.dataset.state !== "waiting") return;
          observer.disconnect();
          resolve();
        });
        observer.observe(screen, { attributes: true, attributeFilter: ["data-state"] });
      });
    });
    const before = cpuReading(browser);
    await page.keyboard.press("R");
    await page.evaluate(() => window.runEnded);
    const cpu = cpuSecondsSince(before);
    const done = await waitForScreen(page, (s) => s.state === "waiting");
    if (cells(done, kFieldRow, kPCColumn) !== "  16") throw new Error("the run did not end");
    const times = await page.evaluate(() => window.stateTimes);
    const start = times.find(([state]) => state === "running")[1];
    const end = times.findLast(([state]) => state === "waiting")[1];
    return { cpu, seconds: (end - start) / 1000 };
  };

  // Runs first, not counted: the browser compiles the hot code fully only once it runs.
  for (let i = 0; i < 3; ++i) await run();

  // Breakpoints at boxes the count-down never reaches, set and cleared through the page's
  // list as a student would.
  const kUnreached = [50, 60, 70];
  const setBreakpoints = async (on) => {
    if (!on) {
      await page.click("#breakpoints-clear");
    } else {
      for (const box of kUnreached) await page.type("#breakpoint-box", `${box}\n`);
    }
    const count = await page.$$eval("#breakpoints li", (items) => items.length);
    if (count !== (on ? kUnreached.length : 0)) throw new Error("the breakpoints were not set");
    await page.focus("#screen");
  };

  const kRunsPerRound = 5;
  const ns = (cpu) => cpu * 1e9 / kSteps;
  console.log("round  breakpoints  page s   M steps/s   page CPU ns/step   native ns/step   ratio");
  console.log("                                          least   median                   least   median");
  for (let round = 1; round <= rounds; ++round) {
    const nativeBefore = nativeNsPerStep();
    const results = [];
    for (const breakpoints of [false, true]) {
      await setBreakpoints(breakpoints);
      const runs = [];
      for (let i = 0; i < kRunsPerRound; ++i) runs.push(await run());
      runs.sort((a, b) => a.cpu - b.cpu);
      results.push({ breakpoints, least: runs[0], median: runs[kRunsPerRound >> 1] });
    }
    await setBreakpoints(false);
    const native = Math.min(nativeBefore, nativeNsPerStep());
    for (const { breakpoints, least, median } of results) {
      console.log(`${String(round).padStart(5)} ${String(breakpoints ? kUnreached.length : 0).padStart(12)} ` +
                  `${least.seconds.toFixed(3).padStart(8)} ` +
                  `${(kSteps / least.seconds / 1e6).toFixed(1).padStart(11)} ` +
                  `${ns(least.cpu).toFixed(2).padStart(9)} ${ns(median.cpu).toFixed(2).padStart(8)} ` +
                  `${native.toFixed(2).padStart(16)} ` +
                  `${(ns(least.cpu) / native).toFixed(2).padStart(7)} ` +
                  `${(ns(median.cpu) / native).toFixed(2).padStart(8)}`);
    }
  }

  // A key in the middle of an endless run (00: INC 50, 01: JMP 00), twenty times over: the
  // time from the key's event until the page waits again, by the page's clock.
  const loop = await openPage(browser, server.url);
  await waitForState(loop, "waiting");
  await loop.keyboard.type("1250\r700\r");
  await loop.evaluate(() => {
    const screen = document.getElementById("screen");
    window.keyTimes = [];
    window.waitTimes = [];
    document.addEventListener("keydown", (event) => window.keyTimes.push(event.timeStamp), true);
    new MutationObserver(() => {
      if (screen.dataset.state === "waiting") window.waitTimes.push(performance.now());
    }).observe(screen, { attributes: true, attributeFilter: ["data-state"] });
  });
  const latencies = [];
  for (let k = 0; k < 20; ++k) {
    await loop.keyboard.press(k === 0 ? "R" : "C");
    await waitForScreen(loop, (s) => s.state === "running");
    await new Promise((resolve) => setTimeout(resolve, 50 + 7 * k));
    await loop.keyboard.press("x");
    await waitForState(loop, "waiting");
    const [keys, waits] = await loop.evaluate(() => [window.keyTimes, window.waitTimes]);
    latencies.push(waits.at(-1) - keys.at(-1));
  }
  console.log(`\na key stops an endless run in ${Math.min(...latencies).toFixed(1)} to ` +
              `${Math.max(...latencies).toFixed(1)} ms (${latencies.length} runs)`);

  // Both pages waiting for a key: the browser's CPU time over three seconds.
  await new Promise((resolve) => setTimeout(resolve, 1000));
  const idle = cpuReading(browser);
  await new Promise((resolve) => setTimeout(resolve, 3000));
  console.log(`waiting for a key, the browser takes ` +
              `${(cpuSecondsSince(idle) * 1000).toFixed(0)} ms of CPU in 3 s`);
} finally {
  await closeBrowser(browser);
  server.close();
}
