// The page's one state, in Node: each part registers its slice; every change is an action,
// which only the slices that answer it change; an action no slice answers is a fault;
// every listener hears every action in order, those dispatched while it was told included.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import { PageState } from "../../src/web/state.js";

const counter = (name, type) => ({
  name, initial: 0, on: { [type]: (n) => n + 1, reset: () => 0 },
});

describe("the page's state", () => {
  test("an action changes the slices that answer it, and no other; the state before stays",
       () => {
    const page = new PageState();
    page.register(counter("a", "more-a"));
    page.register(counter("b", "more-b"));
    assert.throws(() => page.register(counter("a", "other")), /there already/);
    const first = page.state;
    page.dispatch({ type: "more-a" });
    assert.deepEqual(page.state, { a: 1, b: 0 });
    assert.deepEqual(first, { a: 0, b: 0 });
    const second = page.state;
    page.dispatch({ type: "reset" });
    assert.deepEqual(page.state, { a: 0, b: 0 });
    assert.notEqual(page.state, second);
    assert.throws(() => page.dispatch({ type: "no-such-thing" }), /no such action/);
  });

  test("listeners hear every action in order with the state it made, those dispatched " +
       "meanwhile after it", () => {
    const page = new PageState();
    page.register(counter("a", "more"));
    const heard = [];
    page.listen((now, previous, action) => {
      if (action.type === "more" && now.a === 1) page.dispatch({ type: "reset" });
      heard.push(["first", action.type, previous.a, now.a]);
    });
    page.listen((now, previous, action) => heard.push(["second", action.type, previous.a, now.a]));
    page.dispatch({ type: "more" });
    assert.deepEqual(heard, [
      ["first", "more", 0, 1], ["second", "more", 0, 1],
      ["first", "reset", 1, 0], ["second", "reset", 1, 0],
    ]);
    assert.equal(page.state.a, 0);
  });
});
