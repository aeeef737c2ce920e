// The sources' names and the fate of a tab's synchronous copy, in Node: what names a
// source gets, what file it downloads as, and that a copy left by a closing tab is never
// dropped while it holds text the storage does not have.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  autoName, commentName, copyFate, fileNameFor, nameFromFile, untitledName,
} from "../../src/web/page_sources.js";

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
