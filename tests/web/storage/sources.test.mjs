// The sources' names, their revisions and the fate of a tab's synchronous copy, in Node:
// what names a source gets, what file it downloads as, that a write over another tab's
// revision is refused, and that a copy left by a closing tab is never dropped while it
// holds text the storage does not have.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  autoName, commentName, copyFate, fileNameFor, nameFromFile, takeCopies, untitledName,
  writeRefused,
} from "../../../src/web/storage/sources.js";

describe("source names", () => {
  test("the comment of the first line names a source", () => {
    const cases = [
      ["; count down from n to 0\n  INP n\n", "count down from n to 0"],
      ["  INP n   ;  reads   n \n  HLT\n", "reads n"],
      [";\n; second line\n", ""],
      ["  INP n\n; not the first line\n", ""],
      ["", ""],
      [";\tsum\u0007 of two\r\n", "sum of two"],
      ["; " + "é".repeat(80) + "\n", "é".repeat(60)],
    ];
    for (const [text, name] of cases) assert.equal(commentName(text), name, JSON.stringify(text));
  });

  test("without a comment, what the source came from, else the name it has, else Untitled N",
       () => {
    assert.equal(autoName("; mine\n", "Shared program", "Untitled 1", []), "mine");
    assert.equal(autoName("  HLT\n", "Shared program", "Untitled 1", []), "Shared program");
    assert.equal(autoName("  HLT\n", null, "Untitled 3", []), "Untitled 3");
    assert.equal(autoName("  HLT\n", null, "", ["Untitled 1", "Untitled 3"]), "Untitled 2");
    assert.equal(untitledName([]), "Untitled 1");
    assert.equal(untitledName(["Untitled 1", "Untitled 2", "x"]), "Untitled 3");
  });

  test("a source downloads as NAME.vas with no character a file system refuses, and a " +
       "file opened names its source", () => {
    const cases = [
      ["count down", "count down.vas"],
      ["a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j.vas"],
      ["..hidden", "hidden.vas"],
      ["  ", "source.vas"],
      ["tab\there", "tab_here.vas"],
      ["x".repeat(300), "x".repeat(100) + ".vas"],
    ];
    for (const [name, file] of cases) assert.equal(fileNameFor(name), file, name);
    assert.equal(nameFromFile("sum.vas"), "sum");
    assert.equal(nameFromFile("SUM.VAS"), "SUM");
    assert.equal(nameFromFile("notes.txt"), "notes.txt");
    assert.equal(nameFromFile(".vas"), "Opened file");
  });
});

describe("a closing tab's copy", () => {
  const record = { id: "a", text: "one", rev: 4 };
  test("is taken when it is the newer text of the stored revision, or the source is gone; " +
       "kept apart when another tab stored a newer one; dropped only when stored", () => {
    assert.equal(copyFate({ id: "a", text: "one two", rev: 4 }, record), "take");
    assert.equal(copyFate({ id: "a", text: "one two", rev: 4 }, null), "take");
    assert.equal(copyFate({ id: "a", text: "one two", rev: 3 }, record), "apart");
    assert.equal(copyFate({ id: "a", text: "one", rev: 3 }, record), "drop");
    assert.equal(copyFate({ id: "a", text: "one", rev: 4 }, record), "drop");
  });
});

describe("two tabs writing one source", () => {
  test("a write is refused over any revision but the one it was made from", () => {
    const cases = [
      [null, 0, false, "a source not kept yet"],
      [null, 3, false, "deleted in another tab: kept again"],
      [{ rev: 4 }, 4, false, "its own revision"],
      [{ rev: 5 }, 4, true, "another tab wrote once meanwhile"],
      [{ rev: 9 }, 4, true, "another tab wrote five times"],
    ];
    for (const [stored, rev, refused, what] of cases) {
      assert.equal(writeRefused(stored, rev), refused, what);
    }
  });
});

// localStorage's part that the copies use.
class Copies {
  constructor(entries) {
    this.items = new Map(entries.map((copy) => [`veldan.source.copy.${copy.id}`,
                                                JSON.stringify(copy)]));
  }

  get length() { return this.items.size; }
  key(i) { return [...this.items.keys()][i] ?? null; }
  getItem(key) { return this.items.get(key) ?? null; }
  removeItem(key) { this.items.delete(key); }
}

// The sources' storage, holding `records`, refusing every write when `full`.
function store(records, full) {
  const written = [];
  const refuse = async () => { throw new Error("QuotaExceededError"); };
  return {
    written,
    get: async (id) => records.find((record) => record.id === id) || null,
    put: full ? refuse : async (record) => { written.push(record.text); },
    create: full ? refuse : async (text) => { written.push(text); },
  };
}

describe("a closing tab's copy, taken in at the next start", () => {
  test("is removed once the storage holds its text, and stays when the write is refused",
       async () => {
    const stored = { id: "a", name: "a", text: "one", rev: 4 };
    const cases = [
      // [copy, storage full, written, copy left]
      [{ id: "a", text: "one two", rev: 4 }, false, ["one two"], false],
      [{ id: "a", text: "one two", rev: 4 }, true, [], true],
      [{ id: "a", text: "one three", rev: 3 }, false, ["one three"], false],  // apart
      [{ id: "a", text: "one three", rev: 3 }, true, [], true],
      [{ id: "b", text: "gone", rev: 2 }, true, [], true],  // its record deleted
      [{ id: "a", text: "one", rev: 4 }, true, [], false],  // the storage has it
    ];
    for (const [copy, full, written, left] of cases) {
      const copies = new Copies([copy]);
      const sources = store([stored], full);
      await takeCopies(copies, sources);
      const what = `${JSON.stringify(copy)}, ${full ? "full" : "room"}`;
      assert.deepEqual(sources.written, written, what);
      assert.equal(copies.length, left ? 1 : 0, what);
    }
  });
});
