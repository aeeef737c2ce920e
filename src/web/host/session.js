// The simulator's session as the page's state holds it: the slices that its messages
// change (host/simulator.js makes each message an action "simulator-KIND" with its
// payload) and what the page asks of them. Plain functions, no page: Node tests them.
//
//   simulator  phase "loading", "running", "waiting" or "ended"; while it waits, what for
//              (`awaited`: "command", "number" typed into a box, "input" for INP,
//              "file-number" at file#>, "pause") and which prompt (`prompt`, counted by
//              the simulator: a new number, a new prompt); the last report of a run or
//              step (`stop`); how it ended (`ending`: { how, message }); whether the page
//              shows the help text (`help`); how often the waiting program was woken
//              (`wakeups`)
//   boxes      the boxes as last saved, loaded or assembled (`baseline`), to tell whether
//              replacing them loses anything; boxes to hand the simulator as soon as it
//              waits for a command, or has started (`handed`)
//   screen     the rows as last drawn ({ [row]: { text, reverse } }), the cursor, and how
//              often the bell rang
//   io         the numbers read and written since the last Run, as a transcript shows
//              them: the log's series, how many (`total`), and the newest that the log
//              still holds, `entries` from `from` on ([{ value, output }])

const words = (list) => (list === null ? null : Array.from(list));

export const simulatorSlice = {
  name: "simulator",
  initial: { phase: "loading", awaited: null, prompt: 0, stop: null, ending: null, help: false,
             wakeups: 0 },
  on: {
    "simulator-started": (sim, { help }) => ({ ...sim, phase: "running", awaited: null,
                                               prompt: 0, stop: null, ending: null, help }),
    "simulator-wait": (sim, { awaited, prompt }) => ({ ...sim, phase: "waiting", awaited,
                                                       prompt }),
    // The page woke the program (a key, a request, Stop) or resumed a paced run's pause.
    "simulator-runs": (sim) => ({ ...sim, phase: "running", awaited: null,
                                  wakeups: sim.wakeups + (sim.phase === "waiting" ? 1 : 0) }),
    // A run's turn of the browser, many a second: nothing of the state changes.
    "simulator-turn": (sim) => sim,
    "simulator-pause": (sim) => sim,
    "simulator-stopped": (sim, action) => ({ ...sim, stop: reportOf(action) }),
    "simulator-stepped": (sim) => sim,
    "simulator-typed": (sim) => sim,
    "simulator-zapped": (sim) => sim,
    "simulator-ended": (sim, { how, message }) => ({ ...sim, phase: "ended", awaited: null,
                                                     ending: { how, message } }),
    "simulator-restarting": (sim) => ({ ...sim, phase: "loading", help: false }),
  },
};

// The report of a "stopped" or "stepped" action: what the simulator said of the command.
export function reportOf(action) {
  const { type, ...report } = action;
  return report;
}

export const boxesSlice = {
  name: "boxes",
  initial: { baseline: null, handed: null },
  on: {
    // Boxes handed before the start are handed over at its first wait for a command.
    "simulator-started": (boxes) => ({ baseline: null, handed: boxes.handed }),
    "simulator-ended": (boxes) => ({ ...boxes, handed: null }),
    "boxes-handed": (boxes, action) => ({ ...boxes, handed: words(action.words) }),
    // Saved, loaded or assembled: replacing them loses nothing.
    "boxes-kept": (boxes, action) => ({ ...boxes, baseline: words(action.words) }),
    // A Save that the storage refused.
    "boxes-unkept": (boxes, action) => ({ ...boxes, baseline: action.baseline }),
  },
};

export const screenSlice = {
  name: "screen",
  initial: { rows: {}, cursor: { row: 1, column: 1 }, bells: 0 },
  on: {
    "simulator-draw": (screen, { rows, cursor }) => {
      const next = { ...screen.rows };
      for (const { row, text, reverse } of rows) next[row] = { text, reverse };
      return { ...screen, rows: next, cursor };
    },
    "simulator-bell": (screen) => ({ ...screen, bells: screen.bells + 1 }),
  },
};

export const ioSlice = {
  name: "io",
  initial: { series: null, from: 0, total: 0, entries: [] },
  on: {
    // The numbers after those told before, or all the log holds afresh (a new series, a
    // step back, a new program).
    "simulator-io": (io, { series, first, total, from, entries }) => {
      if (series === io.series && from === io.total) {
        const kept = Math.max(first, io.from);
        return { series, from: kept, total,
                 entries: [...io.entries.slice(kept - io.from), ...entries] };
      }
      return { series, from, total, entries };
    },
    // The transcript's Clear: the simulator starts a new series.
    "io-cleared": () => ({ series: null, from: 0, total: 0, entries: [] }),
  },
};

// The slices of the session, to register.
export const sessionSlices = [simulatorSlice, boxesSlice, screenSlice, ioSlice];

// The numbers of the io action `action` that the page had not been told before it:
// the newest first of them is what a screen reader hears.
export function newEntries(previous, action) {
  const known = action.series === previous.series ? previous.total : 0;
  return action.entries.slice(Math.max(0, known - action.from));
}

const sameWords = (a, b) => a !== null && b !== null && a.length === b.length &&
                            a.every((word, i) => word === b[i]);

// Whether the simulator waits for a command.
export const atCommand = (state) => state.simulator.phase === "waiting" &&
                                    state.simulator.awaited === "command";

// Whether replacing `boxes` (the 100 words as they stand) loses anything: they hold
// something (not all zero) that no Save, Load or Assemble has (the baseline).
export function boxesAtRisk(state, boxes) {
  if (!boxes || boxes.every((word) => word === 0)) return false;
  return !sameWords(boxes, state.boxes.baseline);
}

// Why the simulator cannot take boxes now, in words; "" when it can (it waits for a
// command, or has not started yet).
export function whyNotNow(state) {
  const { phase, awaited } = state.simulator;
  if (phase === "loading") return "";
  if (phase === "ended") return "the program has ended: Start again, then try again.";
  if (phase === "running") {
    return "a program is running: stop it first (any key on the screen stops a run), then " +
           "try again.";
  }
  switch (awaited) {
    case "command": return "";
    case "number":
      return "a number is being typed into a box: end it with Enter first, then try again.";
    case "input":
      return "the program waits for a number at input>: type one and Enter, or a key that " +
             "is no command (X, say) to stop the run, then try again.";
    case "file-number":
      return "the simulator asks for a file number at file#>: type one and Enter, or any " +
             "other key to cancel, then try again.";
    default:
      return "the simulator waits for a key: press one, then try again.";
  }
}

// Whether Step back must first end what the simulator is doing, as Stop does: a run, or a
// number being typed (into a box, at input>, at file#>) or the pause, since the step back
// is carried out between two commands only.
export function stopsBeforeStepBack(state) {
  const { phase, awaited } = state.simulator;
  return phase === "running" || (phase === "waiting" && awaited !== "command");
}
