// The page as a debugger, beside the editor: the count of steps since Run; the marks over
// the screen's cells of what the last command changed and of the next instruction; the
// line of source that made the word at PC; breakpoints, on boxes and on source lines;
// and the speed of a run. The run controls themselves are commands (commands.js).
//
// The simulator does the work and says what happened: each stop's report (a "stopped"
// or "stepped" message) names the boxes and registers that changed, the instruction
// executed and the steps since Run; the breakpoints and the pace are the simulator's own,
// set through it, and a run looks at them itself. The page only shows.
//
//   debugger   the breakpoints set on boxes (`boxes`) and on source lines (`lines`:
//              CodeMirror's line handles, which follow their lines as the source is
//              edited); the pace (steps a second, 0 for full speed); the report whose
//              marks the screen shows (`shown`), until a key wakes the simulator; and the
//              last Assemble's map of boxes to lines (`assembled`: { words, handles })
//
// Marks on the screen (classes of the elements of boxes and registers, screen/screen.js):
//   changed      its value differs from before the last command (or, for a paced run,
//                its last step)
//   next         the box under PC: the next instruction
//   breakpoint   a run stops before executing its instruction

import { kBoxCount } from "../host/protocol.js";
import { reportOf } from "../host/session.js";

// The speeds of #speed, from one step a second up; its last place is full speed (0).
export const kPaces = Object.freeze([1, 2, 5, 10, 20, 50, 100, 200, 500, 0]);

const two = (n) => String(n).padStart(2, "0");

export function paceText(pace) {
  if (pace === 0) return "full speed";
  return pace === 1 ? "1 step a second" : `${pace} steps a second`;
}

const unmarked = (dbg) => (dbg.shown === null ? dbg : { ...dbg, shown: null });

export const debuggerSlice = {
  name: "debugger",
  initial: { boxes: [], lines: [], pace: 0, shown: null, assembled: null },
  on: {
    "breakpoints-changed": (dbg, { boxes, lines }) => ({ ...dbg, boxes, lines }),
    "pace-changed": (dbg, { pace }) => ({ ...dbg, pace }),
    "source-assembled": (dbg, { words, handles }) => ({ ...dbg, assembled: { words, handles } }),
    // Another source in the editor: its lines are not those of the last Assemble.
    "source-replaced": (dbg) => ({ ...dbg, lines: [], assembled: null }),
    "simulator-stopped": (dbg, action) => ({ ...dbg, shown: reportOf(action) }),
    "simulator-stepped": (dbg, action) => ({ ...dbg, shown: reportOf(action) }),
    // A key or the page's request woke the simulator waiting between commands: the marks
    // of the last command no longer tell what the screen shows.
    "simulator-runs": (dbg, action, state) =>
      (state.simulator.phase === "waiting" ? unmarked(dbg) : dbg),
    "simulator-started": unmarked,
    "simulator-ended": unmarked,
  },
};

export class Debugger {
  // `page`: { state, simulator, screen, screenElement, editor (panels/editor.js),
  // tell(text), say(text) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.simulator = page.simulator;
    this.screen = page.screen;
    this.cm = page.editor.cm;
    this.state.register(debuggerSlice);
    this.marked = { boxes: [], registers: [], next: null };  // the marks on the screen
    this.sent = new Set();     // the boxes the simulator has breakpoints at
    this.sourceMark = null;    // the line handle marked as making the word at PC

    const $ = (id) => document.getElementById(id);
    this.stepsElement = $("steps");
    this.list = $("breakpoints");
    this.boxField = $("breakpoint-box");
    this.speed = $("speed");
    this.speedText = $("speed-text");
    this.boxInfo = $("box-instruction");

    $("breakpoints-clear").addEventListener("click", () => this.clearBreakpoints());
    this.boxField.addEventListener("keydown", (event) => {
      if (event.key !== "Enter") return;
      event.preventDefault();
      this.addFromField();
    });
    $("breakpoint-add").addEventListener("click", () => this.addFromField());
    this.list.addEventListener("click", (event) => {
      const button = event.target.closest("button[data-remove]");
      if (button) this.removeListed(button.dataset.remove);
    });

    this.speed.max = String(kPaces.length - 1);
    this.speed.value = String(kPaces.length - 1);
    this.speed.addEventListener("input", () => {
      this.state.dispatch({ type: "pace-changed", pace: kPaces[Number(this.speed.value)] });
    });

    // A box's word as an instruction, on hovering it; a click with Shift sets or clears a
    // breakpoint there.
    const screenElement = page.screenElement;
    screenElement.addEventListener("mouseover", (event) => {
      const field = event.target.closest?.("[data-box]");
      if (field) this.showBox(Number(field.dataset.box), field);
    });
    screenElement.addEventListener("mousedown", (event) => {
      if (!event.shiftKey || event.button !== 0) return;
      const field = event.target.closest?.("[data-box]");
      if (!field) return;
      event.preventDefault();  // no text selection
      this.toggleBox(Number(field.dataset.box));
    });

    // The editor's gutter: a click on a line number sets or clears a breakpoint there.
    this.cm.setOption("gutters", ["CodeMirror-linenumbers", "breakpoints"]);
    this.cm.on("gutterClick", (cm, line) => this.toggleLine(cm.getLineHandle(line)));
    this.cm.on("swapDoc", () => this.state.dispatch({ type: "source-replaced" }));

    this.state.listen((now, previous, action) => this.follow(now, previous, action));
    this.showBreakpoints(this.state.state.debugger);
    this.showPace(0);
  }

  // ---- Following the state --------------------------------------------------------------

  follow(now, previous, action) {
    const dbg = now.debugger;
    const was = previous.debugger;
    if (action.type === "source-replaced") this.sourceMark = null;  // of the other source
    if (action.type === "simulator-started") {
      // The simulator has started (again): it has no breakpoints and runs at full speed.
      this.sent.clear();
      this.simulator.setPace(dbg.pace);
    }
    if (dbg.pace !== was.pace) {
      this.simulator.setPace(dbg.pace);
      this.showPace(dbg.pace);
    }
    if (dbg.boxes !== was.boxes || dbg.lines !== was.lines || dbg.assembled !== was.assembled ||
        action.type === "simulator-started") {
      this.showBreakpoints(dbg);
    }
    if (dbg.shown !== was.shown) this.showMarks(dbg.shown);
    if (action.type === "simulator-wait" && action.awaited === "command") {
      // The box under the marker, for the information line.
      const pc = this.simulator.pc();
      if (pc !== null) this.showBox(pc);
    }
  }

  // The marks and counts of a report, or none.
  showMarks(report) {
    const { boxes, registers, next } = this.marked;
    this.marked = report === null ? { boxes: [], registers: [], next: null } :
        { boxes: report.changedBoxes, registers: report.changedRegisters, next: report.pc };
    this.restyle(next === null ? boxes : [...boxes, next]);
    for (const reg of registers) this.screen.mark({ reg }, []);
    if (report === null) {
      this.markSource(null);
      return;
    }
    this.restyle([...this.marked.boxes, report.pc]);
    for (const reg of report.changedRegisters) this.screen.mark({ reg }, ["changed"]);
    this.stepsElement.textContent = String(report.sinceRun);
    this.markSource(report.pc);
    this.showBox(report.pc);
  }

  // Puts on each of `boxes` the classes that it now has.
  restyle(boxes) {
    for (const box of boxes) {
      const classes = [];
      if (this.marked.boxes.includes(box)) classes.push("changed");
      if (this.marked.next === box) classes.push("next");
      if (this.sent.has(box)) classes.push("breakpoint");
      this.screen.mark({ box }, classes);
    }
  }

  // The line of source that made the word at `pc`, marked in the editor; none when the
  // boxes no longer hold what the last Assemble put there.
  markSource(pc) {
    const assembled = this.state.state.debugger.assembled;
    let handle = null;
    if (pc !== null && assembled) {
      const boxes = this.simulator.boxes();
      const candidate = assembled.handles[pc];
      if (candidate && boxes && boxes[pc] === assembled.words[pc] &&
          this.cm.getLineNumber(candidate) !== null) {
        handle = candidate;
      }
    }
    if (handle === this.sourceMark) return;
    if (this.sourceMark) this.cm.removeLineClass(this.sourceMark, "wrap", "source-at-pc");
    this.sourceMark = handle;
    if (handle) {
      this.cm.addLineClass(handle, "wrap", "source-at-pc");
      const line = this.cm.getLineNumber(handle);
      this.cm.scrollIntoView({ line, ch: 0 }, 40);
    }
    document.getElementById("source-line").textContent =
        handle ? `PC at line ${this.cm.getLineNumber(handle) + 1}` : "";
  }

  // Box `n`'s word as an instruction, on the information line (and as the title of its
  // element, when given).
  showBox(n, element = null) {
    const boxes = this.simulator.boxes();
    if (!boxes) return;
    const text = this.simulator.instruction(boxes[n], n + 1 < boxes.length ? boxes[n + 1] : 0);
    if (element) element.title = `Box ${two(n)}: ${text}`;
    this.boxInfo.textContent = `Box ${two(n)}: ${text}`;
  }

  // ---- Breakpoints --------------------------------------------------------------------

  // The breakpoints on lines still in the source.
  liveLines(dbg = this.state.state.debugger) {
    return dbg.lines.filter((handle) => this.cm.getLineNumber(handle) !== null);
  }

  // The box of the instruction that line `handle` made in the last Assemble, or null.
  boxOfLine(handle, dbg = this.state.state.debugger) {
    if (!dbg.assembled) return null;
    const box = dbg.assembled.handles.indexOf(handle);
    return box >= 0 ? box : null;
  }

  setBreakpoints(boxes, lines) {
    this.state.dispatch({ type: "breakpoints-changed", boxes: [...boxes].sort((a, b) => a - b),
                          lines });
  }

  toggleBox(box) {
    if (!Number.isInteger(box) || box < 0 || box >= kBoxCount) return;
    const dbg = this.state.state.debugger;
    const lines = this.liveLines();
    const fromLine = lines.find((handle) => this.boxOfLine(handle) === box);
    if (fromLine) this.setBreakpoints(dbg.boxes, lines.filter((handle) => handle !== fromLine));
    else if (dbg.boxes.includes(box)) this.setBreakpoints(dbg.boxes.filter((b) => b !== box), lines);
    else this.setBreakpoints([...dbg.boxes, box], lines);
    this.page.say(this.sent.has(box) ? `Breakpoint at box ${two(box)} set.` :
                                       `Breakpoint at box ${two(box)} cleared.`);
  }

  // At the box under the marker.
  toggleAtMarker() {
    const pc = this.simulator.pc();
    if (pc !== null) this.toggleBox(pc);
  }

  toggleLine(handle) {
    const lines = this.liveLines();
    this.setBreakpoints(this.state.state.debugger.boxes, lines.includes(handle) ?
        lines.filter((line) => line !== handle) : [...lines, handle]);
  }

  addFromField() {
    const text = this.boxField.value.trim();
    const box = Number(text);
    if (text === "" || !Number.isInteger(box) || box < 0 || box >= kBoxCount) {
      this.page.tell(`A breakpoint needs a box number from 0 to ${kBoxCount - 1}.`);
      return;
    }
    if (!this.sent.has(box)) this.toggleBox(box);
    this.boxField.value = "";
  }

  removeListed(key) {
    const [kind, value] = key.split(" ");
    const dbg = this.state.state.debugger;
    const lines = this.liveLines();
    if (kind === "box") this.setBreakpoints(dbg.boxes.filter((box) => box !== Number(value)), lines);
    else this.setBreakpoints(dbg.boxes, lines.filter((handle, i) => i !== Number(value)));
    const next = this.list.querySelector("button");
    if (next) next.focus();
    else this.boxField.focus();
  }

  clearBreakpoints() {
    this.setBreakpoints([], []);
    this.page.say("Every breakpoint cleared.");
  }

  // Brings the simulator's breakpoints, the list, the gutter and the screen's marks in
  // step with the breakpoints set.
  showBreakpoints(dbg) {
    const lines = this.liveLines(dbg);
    const wanted = new Set(dbg.boxes);
    for (const handle of lines) {
      const box = this.boxOfLine(handle, dbg);
      if (box !== null) wanted.add(box);
    }
    const touched = [];
    for (const box of this.sent) {
      if (!wanted.has(box)) {
        this.simulator.setBreakpoint(box, false);
        touched.push(box);
      }
    }
    for (const box of wanted) {
      if (!this.sent.has(box)) {
        this.simulator.setBreakpoint(box, true);
        touched.push(box);
      }
    }
    this.sent = wanted;
    this.restyle(touched);

    this.cm.clearGutter("breakpoints");
    for (const handle of lines) {
      const dot = document.createElement("span");
      dot.className = "breakpoint-dot";
      dot.textContent = "●";
      dot.title = "Breakpoint";
      this.cm.setGutterMarker(handle, "breakpoints", dot);
    }

    this.list.replaceChildren();
    const item = (text, key) => {
      const li = document.createElement("li");
      const label = document.createElement("span");
      label.textContent = text;
      const remove = document.createElement("button");
      remove.type = "button";
      remove.dataset.remove = key;
      remove.textContent = "Remove";
      remove.setAttribute("aria-label", `Remove the breakpoint ${text}`);
      li.append(label, " ", remove);
      this.list.appendChild(li);
    };
    dbg.boxes.forEach((box) => item(`box ${two(box)}`, `box ${box}`));
    lines.forEach((handle, i) => {
      const line = this.cm.getLineNumber(handle) + 1;
      const box = this.boxOfLine(handle, dbg);
      item(box === null ? `line ${line} (not assembled)` : `line ${line}, box ${two(box)}`,
           `line ${i}`);
    });
    document.getElementById("breakpoints-clear").disabled = dbg.boxes.length + lines.length === 0;
  }

  // ---- Speed --------------------------------------------------------------------------

  showPace(pace) {
    const text = paceText(pace);
    this.speed.setAttribute("aria-valuetext", text);
    this.speedText.textContent = text;
  }
}
