// What a screen reader hears of the simulator beyond the screen's rows: each box with its
// number and value ("box 23: 507") and each register with its name ("PC: 23"), in place
// of their cells; the command row as its words ("Continue", "Exit", ..., where the screen shows "C ontinue"), each change to
// a number being typed (into a box: "box 23: 50"; at input>; at file#>), each move of
// the marker between commands with the box's value ("box 24: 0"), and Zap. All of it
// comes from the simulator (what it tells the page, PC and the boxes as they stand),
// never from the screen's text.

import { Awaited } from "./page_state.js";

const kCommandRow = 25;

const boxName = (n) => `box ${String(n).padStart(2, "0")}`;

export class Reader {
  // `page`: { element (#screen), screen (Screen), simulator, state, say(text) }.
  constructor(page) {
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
    const row = this.page.screen.rows[kCommandRow - 1];
    const words = help ? [] : this.page.simulator.menuItems();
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
    this.page.screen.rows[kCommandRow - 1].removeAttribute("aria-hidden");
  }

  typed(awaited, text) {
    const shown = text === "" ? "empty" : text;
    if (awaited === Awaited.input) {
      this.page.say(`input: ${shown}`);
    } else if (awaited === Awaited.fileNumber) {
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
    const { awaited } = this.page.state.state.simulator;
    if (awaited !== Awaited.command) return;
    const registers = this.page.simulator.registers();
    const boxes = this.page.simulator.boxes();
    if (!registers || !boxes) return;
    const moved = registers.pc !== this.heardPC;
    this.heardPC = registers.pc;
    if (moved && !this.quiet) this.page.say(`${boxName(registers.pc)}: ${boxes[registers.pc]}`);
    this.quiet = false;
  }
}
