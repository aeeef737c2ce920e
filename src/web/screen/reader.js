// What a screen reader hears of the simulator beyond the screen's rows: each box with its
// number and value ("box 23: 507") and each register with its name ("PC: 23"), in place
// of their cells; the command row as its words ("Continue", "Exit", ..., where the screen
// shows "C ontinue"); a new INP or file#> prompt; each change to a number being typed
// (into a box: "box 23: 50"; at input>; at file#>); each move of the marker between
// commands with the box's value ("box 24: 0"); how each run and step stopped; and Zap.
// All of it comes from the simulator (what it tells the page, PC and the boxes as they
// stand), never from the screen's text.

import { kBoxCount, kMenuItems, kMenuRow } from "../host/protocol.js";
import { atCommand, reportOf } from "../host/session.js";

const boxName = (n) => `box ${String(n).padStart(2, "0")}`;

// How a command that ran the machine stopped, in words.
export function stopText({ command, stop, byKey, breakpoint, steps, pc, ac, fromPc, instruction }) {
  const box = String(pc).padStart(2, "0");
  if (breakpoint) return `Breakpoint at box ${box}.`;
  if (command === "B") {
    return steps > 0 ? `Stepped back to box ${box}, AC ${ac}.` :
                       "Step back: nothing to step back to.";
  }
  if (command === "O" && stop === "go-on") {
    return `box ${String(fromPc).padStart(2, "0")}: ${instruction}, AC ${ac}`;
  }
  if (byKey) return `The run was stopped by a key at box ${box}, AC ${ac}.`;
  const what = command === "O" ? "One step" : "The run";
  switch (stop) {
    case "halt": return command === "O" ? `One step: halt at box ${box}, AC ${ac}.` :
                                          `Halt at box ${box}, AC ${ac}.`;
    case "illegal": return `${what} stopped at box ${box}: its word is no instruction.`;
    case "empty-stack": return `${what} stopped at box ${box}: RTS with an empty stack.`;
    case "bad-return": return `${what} stopped at box ${box}: RTS to a value that is no box.`;
    case "full-stack": return `${what} stopped at box ${box}: JSR with a full stack.`;
    case "end-of-memory":
      return `${what} stopped at box ${box}: PC cannot move past box ${kBoxCount - 1}.`;
    case "no-input": return `${what} stopped at box ${box}: no number was given to INP.`;
    default: return `${what} stopped at box ${box}, AC ${ac}.`;
  }
}

export class Reader {
  // `page`: { element (#screen), screen (Screen), simulator, state, tell(text),
  // say(text) }.
  constructor(page) {
    const { state } = page;
    state.on("simulator-started", ({ help }) => this.started(help));
    state.on("simulator-wait", ({ awaited, prompt }, now, previous) => {
      // Told once as a prompt comes up, not again at each key typed into it.
      if (prompt !== previous.simulator.prompt) {
        if (awaited === "input") page.say("input: the program waits for a number");
        else if (awaited === "file-number") page.say("file#: type a file number and Enter");
      }
      this.waiting();
    });
    state.on("simulator-typed", ({ awaited, text }) => this.typed(awaited, text));
    state.on("simulator-zapped", () => this.zapped());
    state.on("simulator-stopped", (action) => {
      this.stopped();
      const report = reportOf(action);
      if (report.breakpoint) page.tell(stopText(report));
      else page.say(stopText(report));
    });
    state.on("simulator-ended", () => this.ended());
    this.page = page;
    this.commands = document.createElement("ul");
    this.commands.className = "unseen";
    this.commands.id = "screen-commands";
    this.commands.setAttribute("aria-label", "Commands");
    page.element.appendChild(this.commands);
    this.heardPC = null;  // the marker's box as last told, or at the last wait
    this.quiet = false;   // a run, a step or a Zap has told where the marker is
    this.boxes = null;    // the boxes and registers as the labels last told them
    this.registers = null;
    page.screen.labelOf = (zone) => this.labelOf(zone);
  }

  labelOf({ box, reg }) {
    if (!this.boxes || !this.registers) return null;
    if (box !== undefined) {
      return `${boxName(box)}: ${this.boxes[box]}` +
             (box === this.registers.pc ? ", marker" : "");
    }
    const value = reg === "PC" ? String(this.registers.pc).padStart(2, "0") :
                  reg === "AC" ? this.registers.ac : String(this.registers.sp).padStart(2, "0");
    return `${reg}: ${value}`;
  }

  // The labels of the boxes and registers as the machine stands now.
  relabel() {
    this.boxes = this.page.simulator.boxes();
    this.registers = this.page.simulator.registers();
    this.page.screen.relabel();
  }

  // The simulator has started: the command row, read as its words.
  started(help) {
    const row = this.page.screen.rows[kMenuRow - 1];
    const words = help ? [] : kMenuItems;
    this.commands.replaceChildren(...words.map((word) => {
      const item = document.createElement("li");
      item.textContent = word;
      return item;
    }));
    if (words.length > 0) row.setAttribute("aria-hidden", "true");
    else row.removeAttribute("aria-hidden");
    this.heardPC = this.page.simulator.registers()?.pc ?? null;
    this.quiet = false;
    this.relabel();
  }

  // The program has ended: the screen is cleared, and its command row with it.
  ended() {
    this.boxes = null;
    this.registers = null;
    this.page.screen.relabel();
    this.commands.replaceChildren();
    this.page.screen.rows[kMenuRow - 1].removeAttribute("aria-hidden");
  }

  typed(awaited, text) {
    const shown = text === "" ? "empty" : text;
    if (awaited === "input") {
      this.page.say(`input: ${shown}`);
    } else if (awaited === "file-number") {
      this.page.say(`file number: ${shown}`);
    } else {
      const registers = this.page.simulator.registers();
      if (registers) this.page.say(`${boxName(registers.pc)}: ${shown}`);
    }
  }

  zapped() {
    this.page.say("Zap: every box is 0; the marker is at box 00.");
    this.quiet = true;
  }

  // A run or a step has stopped: what it said tells where the marker is.
  stopped() {
    this.quiet = true;
    this.relabel();
  }

  // The simulator waits: after a command that moved the marker (an arrow, Enter, Home,
  // End, a number stored), the box it moved to and its value.
  waiting() {
    this.relabel();
    if (!atCommand(this.page.state.state)) return;
    const registers = this.page.simulator.registers();
    const boxes = this.page.simulator.boxes();
    if (!registers || !boxes) return;
    const moved = registers.pc !== this.heardPC;
    this.heardPC = registers.pc;
    if (moved && !this.quiet) this.page.say(`${boxName(registers.pc)}: ${boxes[registers.pc]}`);
    this.quiet = false;
  }
}
