// The editor's line numbers in Node: counted from the text, and grown or cut at their
// end so that the text of lines 1..n is always exactly "1\n2\n...n\n".
import assert from "node:assert/strict";
import { describe, test } from "node:test";

class FakeText {
  constructor() {
    this.data = "";
  }
  get length() {
    return this.data.length;
  }
  appendData(text) {
    this.data += text;
  }
  deleteData(offset, count) {
    this.data = this.data.slice(0, offset) + this.data.slice(offset + count);
  }
}
globalThis.document = { createTextNode: () => new FakeText() };
const { LineNumbers, countLines, numbersLength } = await import("../../src/web/page_editor.js");

const numbersUpTo = (n) => Array.from({ length: n }, (_, i) => `${i + 1}\n`).join("");

describe("the editor's line numbers", () => {
  test("line feeds are counted, and the numbers' text has the length worked out", () => {
    assert.equal(countLines(""), 0);
    assert.equal(countLines("a\nb\r\n\nc"), 3);
    for (const n of [0, 1, 9, 10, 99, 100, 12345]) {
      assert.equal(numbersLength(n), numbersUpTo(n).length, String(n));
    }
  });

  test("growing and cutting leave exactly the numbers of the lines", () => {
    const element = { textContent: "", appendChild() {}, scrollTop: 0 };
    const numbers = new LineNumbers(element);
    for (const n of [1, 12, 11, 11, 150, 9, 1000, 0, 3]) {
      numbers.show(n);
      assert.equal(numbers.text.data, numbersUpTo(n), String(n));
    }
  });
});
