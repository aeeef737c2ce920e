// The screen of the page: 25 rows of 80 cells as text, the cursor's cell, reverse video,
// the bell, and the size that shows it whole above the controls, as the simulator draws
// them (the screen slice's actions, host/session.js). The frame's box-drawing characters
// are hidden from screen readers, so that a row reads as its numbers. The screen only
// shows: what the machine does, the page is told by the simulator itself, never read
// back from here.
//
// Each box and each of the fields PC, AC and SP has an element of its own over its six
// cells (its marker column, its four number cells and the blank after them, as the
// simulator's layout places them: kFields), which carries data-box="NN" or
// data-reg="PC", "AC", "SP", and the marks the page puts on it (mark()): styles over
// the cells, never a change to a character.

import { kFields, kScreenColumns as kColumns, kScreenRows as kRows } from "../host/protocol.js";

const isFrame = (ch) => ch >= "\u2500" && ch <= "\u257f";
const zoneKey = (zone) => (zone.box !== undefined ? `box ${zone.box}` : `reg ${zone.reg}`);

// The largest font that shows all 80 x 25 cells in the space inside the screen's parent, in
// whole pixels, with rows of whole pixels: so every row starts on a pixel, and the lines
// of the frame join. A row is a little lower than the box-drawing glyphs are high. On a
// phone or tablet never smaller than kLeastFont: where that does not fit (a phone held
// upright), the stage scrolls sideways instead (screen/layout.js). A window on a computer
// is the user's to size, and shows the whole screen however small.
const kRowHeight = 1.1;  // in ems
const kLeastFont = 10;   // in pixels, on a touch screen
const kLeastFontAnywhere = 4;
// The font size, in pixels, at which a row of the frame's glyphs is measured.
const kProbeFont = 100;
const coarsePointer = matchMedia("(pointer: coarse)");

export class Screen {
  // `element` is #screen; `state` the page's state, whose simulator draws on it.
  constructor(element, state) {
    this.element = element;
    this.rows = [];
    this.text = [];     // what each row shows: 80 characters
    this.reverse = [];  // and which of them in reverse video: '#' for those
    this.shapes = [];   // where each row's runs stand, as render() last made them
    this.leaves = [];   // the nodes of each row's runs, in order, as render() last made them
    this.zones = [];    // each row's fields: [{ first, last, box | reg }], by column
    this.fieldElements = new Map();  // "box 7", "reg PC" -> its element
    this.marks = new Map();          // "box 7", "reg PC" -> the classes it carries
    // What a screen reader hears of a box or register, in place of its cells: a function
    // of its zone ({ box } or { reg }) giving a text, or null for its cells as they read.
    this.labelOf = null;
    for (let row = 0; row < kRows; ++row) {
      const rowElement = document.createElement("div");
      rowElement.className = "row";
      element.appendChild(rowElement);
      this.rows.push(rowElement);
      this.text.push(" ".repeat(kColumns));
      this.reverse.push(" ".repeat(kColumns));
      this.shapes.push("");
      this.leaves.push([]);
      this.zones.push([]);
    }
    this.cursor = { row: 1, column: 1 };
    this.bells = 0;
    this.audio = null;
    // Again whenever the space changes: the window, or the controls taking more lines.
    new ResizeObserver(() => this.fit()).observe(element.parentElement);
    if (document.fonts) document.fonts.ready.then(() => this.fit());
    this.setFields(kFields);
    state.on("simulator-draw", ({ rows, cursor }) => {
      for (const { row, text, reverse } of rows) this.drawRow(row, text, reverse);
      this.moveCursor(cursor.row, cursor.column);
    });
    state.on("simulator-bell", () => this.bell());
  }

  // Where each box and register stands: `fields` is a list of { row, first, last } with
  // `box` or `reg` ("PC", "AC", "SP"), from the simulator's layout.
  setFields(fields) {
    for (const zones of this.zones) zones.length = 0;
    for (const field of fields) this.zones[field.row - 1].push(field);
    for (const zones of this.zones) zones.sort((a, b) => a.first - b.first);
    for (let row = 1; row <= kRows; ++row) {
      this.shapes[row - 1] = "";
      this.render(row);
    }
  }

  // The element of box n, or of register `name` ("PC", "AC", "SP"); undefined before the
  // fields are set.
  boxElement(n) {
    return this.fieldElements.get(`box ${n}`);
  }

  registerElement(name) {
    return this.fieldElements.get(`reg ${name}`);
  }

  // Puts `classes` (a list of class names, empty for none) on the element of box n
  // (`box`) or of a register (`reg`); they stay there however the row is drawn again.
  mark({ box, reg }, classes) {
    const key = box !== undefined ? `box ${box}` : `reg ${reg}`;
    const old = this.marks.get(key) || [];
    if (old.length === classes.length && old.every((name, i) => name === classes[i])) return;
    if (classes.length === 0) this.marks.delete(key);
    else this.marks.set(key, classes.slice());
    const element = this.fieldElements.get(key);
    if (!element) return;
    element.classList.remove(...old);
    element.classList.add(...classes);
  }

  drawRow(row, text, reverse) {
    this.text[row - 1] = text;
    this.reverse[row - 1] = reverse;
    this.render(row);
  }

  moveCursor(row, column) {
    const old = this.cursor.row;
    if (old === row && this.cursor.column === column) return;
    this.cursor = { row, column };
    if (old !== row) this.render(old);
    this.render(row);
  }

  // One element a row: runs of cells alike (video, frame or not), the cursor's cell on
  // its own; the runs of a box or register inside its element. The frame's runs are
  // hidden from screen readers. A row whose runs stand where they stood (a run changes
  // its numbers, not its marker) only has the text of its runs replaced: the page draws
  // a run cheaply.
  render(row) {
    const runs = this.runs(row);
    const shape = runs.map((run) => run.shape).join("|");
    const element = this.rows[row - 1];
    const leaves = this.leaves[row - 1];
    if (this.shapes[row - 1] === shape) {
      runs.forEach((run, i) => {
        const node = leaves[i];
        if (node.textContent !== run.text) node.textContent = run.text;
      });
      return;
    }
    this.shapes[row - 1] = shape;
    for (const zone of this.zones[row - 1]) this.fieldElements.delete(zoneKey(zone));
    element.textContent = "";
    leaves.length = 0;
    let zone = null;
    let parent = element;
    for (const run of runs) {
      if (run.zone !== zone) {
        zone = run.zone;
        parent = zone ? this.fieldElement(zone) : element;
        if (zone) element.appendChild(parent);
      }
      let node;
      if (!run.reverse && !run.cursor && !run.frame) {
        node = document.createTextNode(run.text);
      } else {
        node = document.createElement("span");
        node.textContent = run.text;
        if (run.reverse) node.classList.add("reverse");
        if (run.cursor) node.classList.add("cursor");
        if (run.frame) {
          node.classList.add("frame");
          node.setAttribute("aria-hidden", "true");
        }
      }
      parent.appendChild(node);
      leaves.push(node);
    }
  }

  // A new element for the box or register `zone`, with its marks.
  fieldElement(zone) {
    const element = document.createElement("span");
    element.className = "field";
    if (zone.box !== undefined) element.dataset.box = String(zone.box).padStart(2, "0");
    else element.dataset.reg = zone.reg;
    const key = zoneKey(zone);
    const classes = this.marks.get(key);
    if (classes) element.classList.add(...classes);
    element.zone = zone;
    this.label(element);
    this.fieldElements.set(key, element);
    return element;
  }

  // Every box's and register's label brought up to date (labelOf).
  relabel() {
    for (const element of this.fieldElements.values()) this.label(element);
  }

  label(element) {
    const text = this.labelOf ? this.labelOf(element.zone) : null;
    if (text === null) {
      element.removeAttribute("role");
      element.removeAttribute("aria-label");
    } else if (element.getAttribute("aria-label") !== text) {
      element.setAttribute("role", "img");
      element.setAttribute("aria-label", text);
    }
  }

  // The runs of a row: { text, reverse, cursor, frame, zone, shape }, none of them across
  // the edge of a box's or register's cells.
  runs(row) {
    const cells = Array.from(this.text[row - 1]);
    const reverse = this.reverse[row - 1];
    const cursorColumn = this.cursor.row === row ? this.cursor.column : 0;
    const zones = this.zones[row - 1];
    const zoneAt = new Array(kColumns + 2).fill(null);
    for (const zone of zones) {
      for (let column = zone.first; column <= zone.last; ++column) zoneAt[column] = zone;
    }
    const kind = (column) => (reverse[column - 1] === "#" ? "r" : "n") +
                             (isFrame(cells[column - 1]) ? "f" : "t");
    const runs = [];
    let start = 1;
    for (let column = 1; column <= kColumns; ++column) {
      const next = column + 1;
      const breaksHere = column === kColumns || kind(next) !== kind(start) ||
                         column === cursorColumn || next === cursorColumn ||
                         zoneAt[next] !== zoneAt[start];
      if (!breaksHere) continue;
      const zone = zoneAt[start];
      const run = {
        text: cells.slice(start - 1, column).join(""),
        reverse: reverse[start - 1] === "#",
        cursor: start === cursorColumn,
        frame: isFrame(cells[start - 1]),
        zone,
      };
      run.shape = `${column - start + 1}${run.reverse ? "r" : ""}${run.cursor ? "c" : ""}` +
                  `${run.frame ? "f" : ""}${zone ? "z" + zone.first : ""}`;
      runs.push(run);
      start = next;
    }
    return runs;
  }

  fit() {
    const stage = this.element.parentElement;
    const probe = document.createElement("span");
    probe.textContent = "\u2500".repeat(kColumns);
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre";
    probe.style.fontSize = `${kProbeFont}px`;
    probe.style.fontFamily = getComputedStyle(this.element).fontFamily;
    document.body.appendChild(probe);
    const cellWidth = probe.getBoundingClientRect().width / kColumns / kProbeFont;
    probe.remove();
    const style = getComputedStyle(stage);
    const width = stage.clientWidth - parseFloat(style.paddingLeft) -
                  parseFloat(style.paddingRight);
    const height = stage.clientHeight - parseFloat(style.paddingTop) -
                   parseFloat(style.paddingBottom);
    const size = Math.floor(Math.min(width / (kColumns * cellWidth),
                                     height / (kRows * kRowHeight)));
    const fontSize = Math.max(coarsePointer.matches ? kLeastFont : kLeastFontAnywhere, size);
    this.element.style.fontSize = fontSize + "px";
    this.element.style.setProperty("--row-height", Math.floor(fontSize * kRowHeight) + "px");
  }

  // A short flash, and a tone once the page may play sound (after the user's first key).
  bell() {
    this.element.dataset.bells = String(++this.bells);
    this.element.classList.add("bell");
    setTimeout(() => this.element.classList.remove("bell"), 120);
    try {
      this.audio = this.audio || new AudioContext();
      if (this.audio.state !== "running") return;
      const tone = this.audio.createOscillator();
      const volume = this.audio.createGain();
      tone.type = "square";
      tone.frequency.value = 800;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(this.audio.destination);
      tone.start();
      tone.stop(this.audio.currentTime + 0.12);
    } catch (error) {
      // No sound on this browser: the flash is the bell.
    }
  }

  // Lets the bell sound from now on: browsers allow sound only after a user's action.
  allowSound() {
    if (this.audio && this.audio.state === "suspended") this.audio.resume();
  }
}
