// The simulator's session in the page's state, in Node: the simulator's messages make the
// state, boxes handed before the start survive it, replacing boxes asks only when they
// hold work that nothing kept, the page says what the simulator waits for when it cannot
// take boxes, Step back ends an entry first, and the transcript's numbers follow the
// simulator's log across new numbers, a step back and a new series.
import assert from "node:assert/strict";
import { describe, test } from "node:test";

import {
  boxesAtRisk, newEntries, sessionSlices, stopsBeforeStepBack, whyNotNow,
} from "../../../src/web/host/session.js";
import { PageState } from "../../../src/web/state.js";

const words = (first) => Array.from({ length: 100 }, (_, i) => (i === 0 ? first : 0));

// A page's state with the session's slices, after `actions`.
function session(...actions) {
  const page = new PageState();
  for (const slice of sessionSlices) page.register(slice);
  for (const action of actions) page.dispatch(action);
  return page.state;
}

const started = { type: "simulator-started", help: false };
const waits = (awaited) => ({ type: "simulator-wait", awaited, prompt: 1 });

describe("the simulator's session", () => {
  test("the simulator's messages make the state, and a restart starts it afresh", () => {
    const page = new PageState();
    for (const slice of sessionSlices) page.register(slice);
    const steps = [
      [started, { phase: "running", awaited: null }],
      [waits("command"), { phase: "waiting", awaited: "command", prompt: 1 }],
      [{ type: "simulator-runs" }, { phase: "running", awaited: null, wakeups: 1 }],
      [{ type: "simulator-ended", how: "fatal", message: "Overflow" },
       { phase: "ended", ending: { how: "fatal", message: "Overflow" } }],
      [{ type: "simulator-restarting" }, { phase: "loading" }],
    ];
    for (const [action, expected] of steps) {
      page.dispatch(action);
      for (const [key, value] of Object.entries(expected)) {
        assert.deepEqual(page.state.simulator[key], value, `${action.type}: ${key}`);
      }
    }
    // A page opened with ?help starts with the help text, and Start again leaves it.
    const help = session({ ...started, help: true });
    assert.equal(help.simulator.help, true);
    assert.equal(session({ ...started, help: true }, { type: "simulator-restarting" })
        .simulator.help, false);
  });

  test("boxes handed before the simulator has started are kept for it; its end drops them",
       () => {
    const handed = { type: "boxes-handed", words: words(106) };
    assert.deepEqual(session(handed, started).boxes.handed, words(106), "a first start");
    assert.deepEqual(session(started, { type: "simulator-ended", how: "exit", message: "" },
                             { type: "simulator-restarting" }, handed, started).boxes.handed,
                     words(106), "Start again");
    assert.equal(session(started, handed, { type: "simulator-ended", how: "exit",
                                            message: "" }).boxes.handed, null);
  });

  test("boxes are at risk when they hold something that no Save, Load or Assemble kept", () => {
    assert.equal(boxesAtRisk(session(), null), false, "before the start");
    assert.equal(boxesAtRisk(session(), words(0)), false, "all zero");
    assert.equal(boxesAtRisk(session(), words(105)), true, "typed by hand");
    const kept = { type: "boxes-kept", words: words(105) };
    assert.equal(boxesAtRisk(session(kept), words(105)), false, "as kept");
    assert.equal(boxesAtRisk(session(kept), words(106)), true, "changed since");
    assert.equal(boxesAtRisk(session(kept, { type: "boxes-unkept", baseline: null }), words(105)),
                 true, "a Save that failed");
  });

  test("what keeps the simulator from taking boxes is said in words", () => {
    assert.equal(whyNotNow(session()), "", "not started: taken once it starts");
    assert.equal(whyNotNow(session(started, waits("command"))), "");
    assert.match(whyNotNow(session(started, waits("number"))), /a number is being typed into a box/);
    assert.match(whyNotNow(session(started, waits("input"))), /waits for a number at input>/);
    assert.match(whyNotNow(session(started, waits("file-number"))),
                 /asks for a file number at file#>/);
    const running = session(started, waits("command"), { type: "simulator-runs" });
    assert.match(whyNotNow(running), /a program is running/);
    const ended = session(started, { type: "simulator-ended", how: "exit", message: "" });
    assert.match(whyNotNow(ended), /the program has ended/);
  });

  test("Step back ends a run, or a number being typed anywhere, first; never a command's wait",
       () => {
    const cases = [
      [session(started, waits("command")), false],
      [session(started, waits("number")), true],
      [session(started, waits("input")), true],
      [session(started, waits("file-number")), true],
      [session(started, waits("pause")), true],
      [session(started, waits("command"), { type: "simulator-runs" }), true],
    ];
    for (const [state, stops] of cases) {
      assert.equal(stopsBeforeStepBack(state), stops, JSON.stringify(state.simulator));
    }
  });
});

describe("the numbers read and written", () => {
  const entry = (value, output = true) => ({ value, output });
  const io = (series, first, total, from, values) =>
    ({ type: "simulator-io", series, first, total, from, entries: values.map((v) => entry(v)) });

  test("follow the simulator's log: new numbers added, those it no longer holds dropped, " +
       "a step back or a new series told afresh", () => {
    const cases = [
      ["new numbers", [io(1, 0, 2, 0, [1, 2]), io(1, 0, 3, 2, [3])], 0, [1, 2, 3]],
      ["pushed out", [io(1, 0, 2, 0, [1, 2]), io(1, 1, 3, 2, [3])], 1, [2, 3]],
      ["more than the log holds since", [io(1, 0, 2, 0, [1, 2]), io(1, 4, 6, 4, [5, 6])], 4,
       [5, 6]],
      ["a step back", [io(1, 0, 3, 0, [1, 2, 3]), io(1, 0, 2, 0, [1, 2])], 0, [1, 2]],
      ["a new series", [io(1, 0, 3, 0, [1, 2, 3]), io(2, 0, 1, 0, [9])], 0, [9]],
      ["cleared", [io(1, 0, 3, 0, [1, 2, 3]), { type: "io-cleared" }], 0, []],
    ];
    for (const [what, actions, from, values] of cases) {
      const state = session(...actions).io;
      assert.equal(state.from, from, what);
      assert.deepEqual(state.entries.map((e) => e.value), values, what);
      assert.equal(state.total, state.from + state.entries.length, what);
    }
  });

  test("a screen reader hears only the numbers it was not told before", () => {
    const before = session(io(1, 0, 2, 0, [1, 2])).io;
    assert.deepEqual(newEntries(before, io(1, 0, 3, 2, [3])).map((e) => e.value), [3]);
    assert.deepEqual(newEntries(before, io(1, 0, 1, 0, [1])), [], "a step back");
    assert.deepEqual(newEntries(before, io(2, 0, 1, 0, [7])).map((e) => e.value), [7]);
  });
});
