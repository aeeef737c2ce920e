// The records each tab keeps of its boxes, in Node over an in-memory localStorage: a
// tab's own record, the newest of any tab, the few newest kept, and a storage that
// refuses a write.
import assert from "node:assert/strict";
import { beforeEach, describe, test } from "node:test";

class MemoryStorage {
  constructor() {
    this.items = new Map();
    this.full = false;
  }
  getItem(key) {
    return this.items.has(key) ? this.items.get(key) : null;
  }
  setItem(key, value) {
    if (this.full) throw Object.assign(new Error("full"), { name: "QuotaExceededError" });
    this.items.set(key, String(value));
  }
  removeItem(key) {
    this.items.delete(key);
  }
}

globalThis.localStorage = new MemoryStorage();
globalThis.sessionStorage = new MemoryStorage();
const { RecoveryCopy, TabRecords } = await import("../../../src/web/storage/recovery.js");

const boxes = (first) => Array.from({ length: 100 }, (_, i) => (i === 0 ? first : 0));

describe("the recovery copy of the boxes", () => {
  beforeEach(() => {
    globalThis.localStorage = new MemoryStorage();
    globalThis.sessionStorage = new MemoryStorage();
  });

  test("each tab keeps its own copy; a new tab is offered the newest of any", async () => {
    const first = new RecoveryCopy(100);
    first.note(boxes(11));
    await new Promise((resolve) => setTimeout(resolve, 5));
    sessionStorage.items.clear();  // a second tab: a session of its own
    const second = new RecoveryCopy(100);
    assert.notEqual(second.tab, first.tab);
    assert.deepEqual(second.offer().words, boxes(11), "the other tab's, the newest");
    second.note(boxes(22));
    assert.deepEqual(second.offer().words, boxes(22), "its own first");
    second.note(boxes(0));
    assert.deepEqual(second.offer().words, boxes(22), "all zeros are not kept");
  });

  test("the eight newest tabs' records stay; a record that is not one is skipped", () => {
    const records = new TabRecords("test", (record) => Number.isInteger(record.n));
    const now = Date.now;
    let clock = now();
    Date.now = () => ++clock;
    try {
      for (let tab = 0; tab < 10; ++tab) assert.equal(records.put(`t${tab}`, { n: tab }), true);
    } finally {
      Date.now = now;
    }
    localStorage.setItem("test", JSON.stringify({ ...JSON.parse(localStorage.getItem("test")),
                                                  bad: { time: Date.now() + 1000, n: "x" } }));
    const kept = Object.keys(records.read()).filter((tab) => records.own(tab));
    assert.equal(kept.length, 8);
    assert.equal(records.own("t0"), null);
    assert.equal(records.own("t1"), null);
    assert.equal(records.newest().n, 9);
    localStorage.setItem("test", "{not json");
    assert.deepEqual(records.read(), {});
  });

  test("a full storage refuses the write, and the copy is tried again at the next note", () => {
    const copy = new RecoveryCopy(100);
    localStorage.full = true;
    copy.note(boxes(5));
    assert.equal(copy.offer(), null);
    localStorage.full = false;
    copy.note(boxes(5));
    assert.deepEqual(copy.offer().words, boxes(5));
  });
});
