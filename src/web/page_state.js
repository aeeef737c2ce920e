// The page's state: one object, changed in one place. Every change is an action, a plain
// object { type, ... }, given to PageState.dispatch, which makes the next state with
// reduce() (pure: no page, no storage, no clock) and then tells each listener, which
// brings its part of the page up to date. So each change to the state can be found by
// searching for its action's type.
//
//   simulator  what the simulator is doing, as it tells the page (page_simulator.js):
//              phase "loading", "running", "waiting" or "ended"; while it waits, what for
//              (`awaited`, an Awaited) and which prompt (`prompt`, counted by the
//              simulator: a new number, a new prompt); the last stop of a run or step;
//              how it ended
//   boxes      the boxes as last saved, loaded or assembled (`baseline`), to tell whether
//              replacing them loses anything; boxes to hand the simulator as soon as it
//              has started (`handed`)
//   source     the source in the editor: its record's id, name and revision, whether
//              the last change is kept, a change made in another tab
//   work       a grading on its way (kind "Grade"), with its cases done of all
//   exercise   the exercise open beside the editor (page_exercise.js), or null: its key
//              (the site's name, or its title), file name, title, text, the case file's
//              text, and how many cases it has and how many of them are hidden

// What the simulator waits for when it waits for a key (command/session_host.h).
export const Awaited = Object.freeze({
  command: 0, boxNumber: 1, input: 2, fileNumber: 3, pause: 4,
});

// How the program ended (web/main.cc).
export const Ending = Object.freeze({ help: 0, exit: 1, fatal: 2, break: 3 });

// The machine's stops (machine/step.h).
export const Stop = Object.freeze({
  goOn: 0, halt: 1, illegal: 2, emptyStack: 3, badReturn: 4, fullStack: 5, endOfMemory: 6,
  noInput: 7, overflow: 8,
});

export function initialState() {
  return {
    simulator: { phase: "loading", awaited: null, prompt: 0, stop: null, ending: null,
                 help: false },
    boxes: { baseline: null, handed: null },
    source: { id: null, name: "", rev: 0, kept: true, conflict: null },
    work: { kind: null, done: 0, total: 0 },
    exercise: null,
  };
}

// The state of a page that starts with the help text (`help`) or the simulator.
export function startingState(help) {
  const state = initialState();
  return { ...state, simulator: { ...state.simulator, help } };
}

const sameWords = (a, b) => a !== null && b !== null && a.length === b.length &&
                            a.every((word, i) => word === b[i]);

// The state after `action`.
export function reduce(state, action) {
  switch (action.type) {
    case "simulator-started":
      return { ...state, simulator: { phase: "running", awaited: null, prompt: 0, stop: null,
                                      ending: null, help: action.help },
               boxes: { baseline: null, handed: state.boxes.handed } };
    case "simulator-waits":
      return { ...state, simulator: { ...state.simulator, phase: "waiting",
                                      awaited: action.awaited, prompt: action.prompt } };
    case "simulator-runs":
      return { ...state, simulator: { ...state.simulator, phase: "running", awaited: null } };
    case "simulator-stopped":
      return { ...state, simulator: { ...state.simulator, stop: action.report } };
    case "simulator-ended":
      return { ...state, simulator: { ...state.simulator, phase: "ended", awaited: null,
                                      ending: { how: action.how, message: action.message } },
               boxes: { ...state.boxes, handed: null } };
    case "simulator-restarting":
      return { ...state, simulator: { ...state.simulator, phase: "loading", help: false } };
    case "boxes-handed":
      return { ...state, boxes: { ...state.boxes, handed: action.words } };
    case "boxes-kept":  // saved, loaded or assembled: replacing them loses nothing
      return { ...state, boxes: { ...state.boxes, baseline: Array.from(action.words) } };
    case "boxes-unkept":  // a Save that the storage refused
      return { ...state, boxes: { ...state.boxes, baseline: action.baseline } };
    case "source-opened":
      return { ...state, source: { id: action.id, name: action.name, rev: action.rev,
                                   kept: true, conflict: null } };
    case "source-renamed":
      return action.id === state.source.id ?
          { ...state, source: { ...state.source, name: action.name } } : state;
    case "source-kept":
      return { ...state, source: { ...state.source, kept: action.kept,
                                   rev: action.rev ?? state.source.rev } };
    case "source-conflict":
      return { ...state, source: { ...state.source, conflict: action.conflict } };
    case "work-started":
      return { ...state, work: { kind: action.kind, done: 0, total: action.total ?? 0 } };
    case "work-progress":
      return { ...state, work: { ...state.work, done: action.done, total: action.total } };
    case "work-ended":
      return { ...state, work: { kind: null, done: 0, total: 0 } };
    case "exercise-opened":
      return { ...state, exercise: { ...action.exercise } };
    case "exercise-closed":
      return state.exercise === null ? state : { ...state, exercise: null };
    default:
      throw new Error(`no such action: ${action.type}`);
  }
}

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
    case Awaited.command: return "";
    case Awaited.boxNumber:
      return "a number is being typed into a box: end it with Enter first, then try again.";
    case Awaited.input:
      return "the program waits for a number at input>: type one and Enter, or a key that " +
             "is no command (X, say) to stop the run, then try again.";
    case Awaited.fileNumber:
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
  return phase === "running" || (phase === "waiting" && awaited !== Awaited.command);
}

export class PageState {
  constructor(state = initialState()) {
    this.state = state;
    this.listeners = [];
  }

  // Calls `listener(state, previous, action)` after every change.
  listen(listener) {
    this.listeners.push(listener);
  }

  dispatch(action) {
    const previous = this.state;
    this.state = reduce(previous, action);
    for (const listener of this.listeners) listener(this.state, previous, action);
  }
}
