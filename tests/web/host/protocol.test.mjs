// The simulator's numbers that the page needs come from the C++ alone: the module that
// the page's build writes (host/protocol.js, by host/protocol_main.cc, built here
// natively) is imported as the page imports it, and no script of the page holds one of
// its numbers as a literal of its own. A number of the page's own that happens to be the
// same stands as a named constant, listed here with what it is.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import { createRequire } from "node:module";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const sourceDir = path.resolve(here, "../../..");
const tool = process.env.VELDAN_PAGE_PROTOCOL ||
             path.join(sourceDir, "build-debug/tests/veldan_page_protocol");
// Debian's acorn, which the page's build needs too (setup.sh installs it).
const acorn = createRequire(import.meta.url)("/usr/share/nodejs/acorn");

// The page's own constants whose values are also numbers of the simulator's.
const kOwnNumbers = new Map([
  ["kPaces", "the speeds of a run, in steps a second (debugger/debugger.js)"],
  ["kSaveMs", "how often the editor keeps the source, in milliseconds (panels/editor.js)"],
  ["kRunNoteMs", "how often a run's boxes are kept, in milliseconds (panels/restore.js)"],
  ["kProbeFont", "the font size the screen's glyphs are measured at (screen/screen.js)"],
  ["kLongestGivenName", "the longest name a student gives a source (storage/sources.js)"],
]);

const dir = fs.mkdtempSync(path.join(os.tmpdir(), "veldan-protocol-"));
const moduleFile = path.join(dir, "protocol.mjs");
execFileSync(tool, [moduleFile]);
const protocol = await import(pathToFileURL(moduleFile));
fs.rmSync(dir, { recursive: true });

function scripts(folder) {
  return fs.readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
    const file = path.join(folder, entry.name);
    if (entry.isDirectory()) return scripts(file);
    return /\.js(\.in)?$/.test(entry.name) ? [file] : [];
  });
}

// The numeric literals of `source`, each with its line and the constant whose value it
// stands in ("" outside a declaration of one).
function literals(source) {
  const found = [];
  let declaring = "";
  let depth = 0;
  let last = null;
  for (const token of acorn.tokenizer(source.replace(/@[A-Z_]+@/g, "0"),
                                      { ecmaVersion: "latest", sourceType: "module",
                                        locations: true })) {
    const label = token.type.label;
    if (label === "name" && last?.type.label === "const") declaring = token.value;
    if (["(", "[", "{", "${"].includes(label)) ++depth;
    if ([")", "]", "}"].includes(label)) --depth;
    if (label === ";" && depth === 0) declaring = "";
    if (label === "num") found.push({ value: token.value, line: token.loc.start.line, declaring });
    last = token;
  }
  return found;
}

test("the simulator's numbers are in the page's module as the C++ defines them", () => {
  const { kBoxCount, kFields, kInputPrompt, kScreenColumns, kScreenRows, kMenuRow } = protocol;
  assert.equal(kFields.length, kBoxCount + 3, "every box, PC, AC and SP");
  for (const { row, first, last } of [...kFields, kInputPrompt]) {
    assert.ok(row >= 1 && row <= kScreenRows && first >= 1 && last <= kScreenColumns);
  }
  assert.ok(kMenuRow >= 1 && kMenuRow <= kScreenRows);
});

test("no script of the page holds one of the simulator's numbers as its own", () => {
  const numbers = new Set(Object.values(protocol).filter(Number.isInteger));
  numbers.add(protocol.kBoxCount - 1);  // the last box
  const held = [];
  for (const file of scripts(path.join(sourceDir, "src/web"))) {
    for (const { value, line, declaring } of literals(fs.readFileSync(file, "utf8"))) {
      if (numbers.has(value) && !kOwnNumbers.has(declaring)) {
        held.push(`${path.relative(sourceDir, file)}:${line}: ${value}`);
      }
    }
  }
  assert.deepEqual(held, []);
});
