// How large the page is and how fast it opens: the installed folder's size, what a first
// visit fetches, and the time from navigation until the simulator waits for its first key
// and the editor is ready, on a first visit, on a later one (the files from the service
// worker's cache) and with the server stopped. Run after the web preset's build:
//
//   node bench/page-load.mjs [ROUNDS]
//
// Each figure is the median of ROUNDS (5 unless told) fresh browser profiles.
import fs from "node:fs";
import path from "node:path";

import {
  closeSite, openSite, openTab, waitForReady,
} from "../tests/web/page_support.mjs";

const rounds = Number(process.argv[2] || 5);
const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

function folderSize(dir) {
  let total = 0;
  for (const entry of fs.readdirSync(dir, { recursive: true })) {
    const file = path.join(dir, entry);
    if (fs.statSync(file).isFile()) total += fs.statSync(file).size;
  }
  return total;
}

// Opens the page in `context` and resolves to the milliseconds until it is ready and the
// bytes it fetched over the network (not from the service worker).
async function visit(context, url) {
  const page = await openTab(context, "about:blank");
  let bytes = 0;
  const client = await page.createCDPSession();
  await client.send("Network.enable");
  const fromWorker = new Set();
  client.on("Network.responseReceived", ({ requestId, response }) => {
    if (response.fromServiceWorker) fromWorker.add(requestId);
  });
  client.on("Network.loadingFinished", ({ requestId, encodedDataLength }) => {
    if (!fromWorker.has(requestId)) bytes += encodedDataLength;
  });
  const started = Date.now();
  await page.goto(url);
  await waitForReady(page);
  const ms = Date.now() - started;
  await page.waitForFunction(() => document.documentElement.dataset.offline === "ready",
                             { timeout: 30000 });
  await page.close();
  return { ms, bytes };
}

const site = await openSite("page-load");
try {
  const first = [];
  const later = [];
  const offline = [];
  let firstBytes = 0;
  let laterBytes = 0;
  for (let round = 0; round < rounds; ++round) {
    const context = await site.browser.createBrowserContext();
    const one = await visit(context, site.server.url);
    first.push(one.ms);
    firstBytes = one.bytes;
    const two = await visit(context, site.server.url);
    later.push(two.ms);
    laterBytes = two.bytes;
    await context.close();
  }
  // With the server stopped: the same port answers nothing.
  const context = await site.browser.createBrowserContext();
  await visit(context, site.server.url);
  await new Promise((resolve) => {
    site.server.close(resolve);
    site.server.closeAllConnections();
  });
  for (let round = 0; round < rounds; ++round) {
    offline.push((await visit(context, site.server.url)).ms);
  }
  console.log(`installed folder: ${folderSize(site.dir)} bytes in ${site.installed.length} entries`);
  console.log(`first visit: ${firstBytes} bytes fetched, ready in ${median(first)} ms (median of ${rounds})`);
  console.log(`later visit: ${laterBytes} bytes fetched, ready in ${median(later)} ms`);
  console.log(`server stopped: ready in ${median(offline)} ms`);
} finally {
  await closeSite(site);
}
