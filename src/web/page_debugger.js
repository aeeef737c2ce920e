// The page as a debugger, beside the editor: the run controls (Run, One step, Continue,
// Stop, Step back) and the count of steps since Run; the marks over the screen's cells of
// what the last command changed and of the next instruction; the line of source that
// made the word at PC; breakpoints, on boxes and on source lines; and the speed of a run.
//
// The simulator does the work and says what happened: each stop's report (page_library.js)
// names the boxes and registers that changed, the instruction executed and the steps
// since Run; the breakpoints and the pace are the simulator's own, set through it, and a
// run looks at them itself. The page only shows.
//
// Marks on the screen (classes of the elements of boxes and registers, page_screen.js):
//   changed      its value differs from before the last command (or, for a paced run,
//                its last step)
//   next         the box under PC: the next instruction
//   breakpoint   a run stops before executing its instruction

// The speeds of #speed, from one step a second up; its last place is full speed (0).
export const kPaces = Object.freeze([1, 2, 5, 10, 20, 50, 100, 200, 500, 0]);

const two = (n) => String(n).padStart(2, "0");

export function paceText(pace) {
  if (pace === 0) return "full speed";
  return pace === 1 ? "1 step a second" : `${pace} steps a second`;
}

export class Debugger {
  // `page`: { simulator, screen, screenElement, editor (page_editor.js), tell(text),
  // say(text) }.
  constructor(page) {
    this.page = page;
    this.simulator = page.simulator;
    this.screen = page.screen;
    this.cm = page.editor.cm;
    this.marked = { boxes: [], registers: [], next: null };
    this.boxBreaks = new Set();     // breakpoints set on a box
    this.lineBreaks = new Set();    // breakpoints set on a source line: CodeMirror line handles
    this.sent = new Set();          // the boxes the simulator has breakpoints at
    this.assembled = null;          // { words, handles }: the last Assemble's map
    this.sourceMark = null;         // the line handle marked as making the word at PC
    this.pace = 0;

    const $ = (id) => document.getElementById(id);
    this.stepsElement = $("steps");
    this.list = $("breakpoints");
    this.boxField = $("breakpoint-box");
    this.speed = $("speed");
    this.speedText = $("speed-text");
    this.boxInfo = $("box-instruction");
    this.buttons = ["run", "step", "continue", "stop", "step-back"].map($);

    const act = (id, action) => $(id).addEventListener("click", action);
    act("run", () => this.command("r"));
    act("step", () => this.command("o"));
    act("continue", () => this.command("c"));
    act("stop", () => this.simulator.stop());
    act("step-back", () => this.stepBack());
    act("breakpoints-clear", () => this.clearBreakpoints());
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
    this.speed.addEventListener("input", () => this.setPace(kPaces[Number(this.speed.value)]));
    this.showPace();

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
    this.cm.on("swapDoc", () => {
      // Another source: its lines are not those of the last Assemble.
      this.lineBreaks.clear();
      this.assembled = null;
      this.sourceMark = null;
      this.sync();
    });
  }

  // ---- Commands -----------------------------------------------------------------------

  // A command key, as typed on the screen (a number being typed is stored first).
  command(key) {
    this.simulator.key(key);
  }

  stepBack() {
    this.simulator.stepBack();
  }

  // ---- What the simulator tells -------------------------------------------------------

  // The simulator has started (again): it has no breakpoints and runs at full speed.
  started() {
    this.sent.clear();
    this.sync();
    this.simulator.setPace(this.pace);
    this.clearMarks();
  }

  // A key or the page's request woke the simulator waiting between commands: the marks
  // of the last command no longer tell what the screen shows.
  woken() {
    this.clearMarks();
  }

  // At each wait for a command: the box under the marker, for the information line.
  waiting() {
    const pc = this.simulator.pc();
    if (pc !== null) this.showBox(pc);
  }

  stopped(report) {
    this.show(report);
  }

  stepped(report) {
    this.show(report);
  }

  ended() {
    this.clearMarks();
  }

  // The marks and counts of a report.
  show(report) {
    this.clearMarks();
    this.marked = { boxes: report.changedBoxes, registers: report.changedRegisters,
                    next: report.pc };
    this.restyle(this.marked.boxes);
    this.restyle([report.pc]);
    for (const reg of report.changedRegisters) this.screen.mark({ reg }, ["changed"]);
    this.stepsElement.textContent = String(report.sinceRun);
    this.markSource(report.pc);
    this.showBox(report.pc);
  }

  clearMarks() {
    const { boxes, registers, next } = this.marked;
    this.marked = { boxes: [], registers: [], next: null };
    this.restyle(next === null ? boxes : [...boxes, next]);
    for (const reg of registers) this.screen.mark({ reg }, []);
    this.markSource(null);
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
    let handle = null;
    if (pc !== null && this.assembled) {
      const boxes = this.simulator.boxes();
      const candidate = this.assembled.handles[pc];
      if (candidate && boxes && boxes[pc] === this.assembled.words[pc] &&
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

  // ---- The source's map ---------------------------------------------------------------

  // An Assemble has put `words` into the boxes; `lines` gives each box's line (0: none).
  assembledFrom(words, lines) {
    const handles = lines.map((line) => (line > 0 ? this.cm.getLineHandle(line - 1) : null));
    this.assembled = { words: Array.from(words), lines: Array.from(lines), handles };
    this.sync();
  }

  // The box of the instruction that line `handle` made in the last Assemble, or null.
  boxOfLine(handle) {
    if (!this.assembled) return null;
    const box = this.assembled.handles.indexOf(handle);
    return box >= 0 ? box : null;
  }

  // ---- Breakpoints --------------------------------------------------------------------

  toggleBox(box) {
    if (!Number.isInteger(box) || box < 0 || box > 99) return;
    const fromLine = [...this.lineBreaks].find((handle) => this.boxOfLine(handle) === box);
    if (fromLine) this.lineBreaks.delete(fromLine);
    else if (this.boxBreaks.has(box)) this.boxBreaks.delete(box);
    else this.boxBreaks.add(box);
    this.sync();
    this.page.say(this.sent.has(box) ? `Breakpoint at box ${two(box)} set.` :
                                       `Breakpoint at box ${two(box)} cleared.`);
  }

  // At the box under the marker.
  toggleAtMarker() {
    const pc = this.simulator.pc();
    if (pc !== null) this.toggleBox(pc);
  }

  toggleLine(handle) {
    if (this.lineBreaks.has(handle)) this.lineBreaks.delete(handle);
    else this.lineBreaks.add(handle);
    this.sync();
  }

  addFromField() {
    const text = this.boxField.value.trim();
    const box = Number(text);
    if (text === "" || !Number.isInteger(box) || box < 0 || box > 99) {
      this.page.tell("A breakpoint needs a box number from 0 to 99.");
      return;
    }
    if (!this.sent.has(box)) this.toggleBox(box);
    this.boxField.value = "";
  }

  removeListed(key) {
    const [kind, value] = key.split(" ");
    if (kind === "box") this.boxBreaks.delete(Number(value));
    else {
      const handle = [...this.lineBreaks][Number(value)];
      this.lineBreaks.delete(handle);
    }
    this.sync();
    const next = this.list.querySelector("button");
    if (next) next.focus();
    else this.boxField.focus();
  }

  clearBreakpoints() {
    this.boxBreaks.clear();
    this.lineBreaks.clear();
    this.sync();
    this.page.say("Every breakpoint cleared.");
  }

  // Brings the simulator's breakpoints, the list, the gutter and the screen's marks in
  // step with the breakpoints set.
  sync() {
    // A line deleted from the source takes its breakpoint with it.
    for (const handle of this.lineBreaks) {
      if (this.cm.getLineNumber(handle) === null) this.lineBreaks.delete(handle);
    }
    const wanted = new Set(this.boxBreaks);
    for (const handle of this.lineBreaks) {
      const box = this.boxOfLine(handle);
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
    for (const handle of this.lineBreaks) {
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
    [...this.boxBreaks].sort((a, b) => a - b).forEach((box) => item(`box ${two(box)}`, `box ${box}`));
    [...this.lineBreaks].forEach((handle, i) => {
      const line = this.cm.getLineNumber(handle) + 1;
      const box = this.boxOfLine(handle);
      item(box === null ? `line ${line} (not assembled)` : `line ${line}, box ${two(box)}`,
           `line ${i}`);
    });
    document.getElementById("breakpoints-clear").disabled =
        this.boxBreaks.size + this.lineBreaks.size === 0;
  }

  // ---- Speed --------------------------------------------------------------------------

  setPace(pace) {
    this.pace = pace;
    this.simulator.setPace(pace);
    this.showPace();
  }

  showPace() {
    const text = paceText(this.pace);
    this.speed.setAttribute("aria-valuetext", text);
    this.speedText.textContent = text;
  }

  // Which controls can act, as the simulator stands.
  update(sim) {
    const live = sim.phase === "running" || sim.phase === "waiting";
    for (const button of this.buttons) button.disabled = !live;
    document.getElementById("stop").disabled = sim.phase !== "running";
  }
}
