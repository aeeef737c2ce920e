// The page's one state, in Node: every change is an action through reduce(); replacing
// boxes asks only when they hold work that nothing kept, and the page says what the
// simulator waits for when it cannot take boxes.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  Awaited, PageState, boxesAtRisk, initialState, reduce, startingState, stopsBeforeStepBack,
  whyNotNow,
} from "../../src/web/page_state.js";

const words = (first) => Array.from({ length: 100 }, (_, i) => (i === 0 ? first : 0));

describe("the page's state", () => {
  test("the simulator's news makes the state, and a restart starts it afresh", () => {
    let state = initialState();
    const steps = [
      [{ type: "simulator-started", help: false }, { phase: "running", awaited: null }],
      [{ type: "simulator-waits", awaited: Awaited.command, prompt: 1 },
       { phase: "waiting", awaited: Awaited.command, prompt: 1 }],
      [{ type: "simulator-runs" }, { phase: "running", awaited: null }],
      [{ type: "simulator-ended", how: 2, message: "Overflow" },
       { phase: "ended", ending: { how: 2, message: "Overflow" } }],
      [{ type: "simulator-restarting" }, { phase: "loading" }],
    ];
    for (const [action, expected] of steps) {
      state = reduce(state, action);
      for (const [key, value] of Object.entries(expected)) {
        assert.deepEqual(state.simulator[key], value, `${action.type}: ${key}`);
      }
    }
    assert.throws(() => reduce(state, { type: "no-such-thing" }));
    // A page opened with ?help starts with the help text, and Start again leaves it.
    const help = startingState(true);
    assert.equal(help.simulator.help, true);
    assert.equal(reduce(help, { type: "simulator-restarting" }).simulator.help, false);
  });

  test("reduce never changes the state it is given; listeners hear every change", () => {
    const page = new PageState();
    const frozen = JSON.stringify(page.state);
    const first = page.state;
    const heard = [];
    page.listen((now, previous, action) => heard.push([action.type, previous === first]));
    page.dispatch({ type: "boxes-kept", words: words(5) });
    assert.equal(JSON.stringify(first), frozen);
    assert.deepEqual(page.state.boxes.baseline, words(5));
    assert.deepEqual(heard, [["boxes-kept", true]]);
  });

  test("boxes are at risk when they hold something that no Save, Load or Assemble kept", () => {
    let state = initialState();
    assert.equal(boxesAtRisk(state, null), false, "before the start");
    assert.equal(boxesAtRisk(state, words(0)), false, "all zero");
    assert.equal(boxesAtRisk(state, words(105)), true, "typed by hand");
    state = reduce(state, { type: "boxes-kept", words: words(105) });
    assert.equal(boxesAtRisk(state, words(105)), false, "as kept");
    assert.equal(boxesAtRisk(state, words(106)), true, "changed since");
    state = reduce(state, { type: "boxes-unkept", baseline: null });
    assert.equal(boxesAtRisk(state, words(105)), true, "a Save that failed");
  });

  const waiting = (awaited) =>
    reduce(reduce(initialState(), { type: "simulator-started", help: false }),
           { type: "simulator-waits", awaited, prompt: 1 });

  test("what keeps the simulator from taking boxes is said in words", () => {
    assert.equal(whyNotNow(initialState()), "", "not started: taken once it starts");
    assert.equal(whyNotNow(waiting(Awaited.command)), "");
    assert.match(whyNotNow(waiting(Awaited.boxNumber)), /a number is being typed into a box/);
    assert.match(whyNotNow(waiting(Awaited.input)), /waits for a number at input>/);
    assert.match(whyNotNow(waiting(Awaited.fileNumber)), /asks for a file number at file#>/);
    const running = reduce(waiting(Awaited.command), { type: "simulator-runs" });
    assert.match(whyNotNow(running), /a program is running/);
    const ended = reduce(running, { type: "simulator-ended", how: 1, message: "" });
    assert.match(whyNotNow(ended), /the program has ended/);
  });

  test("Step back ends a run, or a number being typed anywhere, first; never a command's wait",
       () => {
    const cases = [
      [waiting(Awaited.command), false],
      [waiting(Awaited.boxNumber), true],
      [waiting(Awaited.input), true],
      [waiting(Awaited.fileNumber), true],
      [waiting(Awaited.pause), true],
      [reduce(waiting(Awaited.command), { type: "simulator-runs" }), true],
    ];
    for (const [state, stops] of cases) {
      assert.equal(stopsBeforeStepBack(state), stops, JSON.stringify(state.simulator));
    }
  });
});
