// The screen of the page: 25 rows of 80 cells as text, the cursor's cell, reverse video,
// the bell, and the size that shows it whole above the controls. The frame's
// box-drawing characters are hidden from screen readers, so that a row reads as its
// numbers. The screen only shows: what the machine does, the page is told by the
// simulator itself, never read back from here.

export const kRows = 25;
export const kColumns = 80;

const isFrame = (ch) => ch >= "\u2500" && ch <= "\u257f";

// The largest font that shows all 80 x 25 cells in the space inside the screen's parent, in
// whole pixels, with rows of whole pixels: so every row starts on a pixel, and the lines
// of the frame join. A row is a little lower than the box-drawing glyphs are high.
const kRowHeight = 1.1;  // in ems

export class Screen {
  constructor(element) {
    this.element = element;
    this.rows = [];
    this.text = [];     // what each row shows: 80 characters
    this.reverse = [];  // and which of them in reverse video: '#' for those
    this.shapes = [];   // where each row's runs stand, as render() last made them
    for (let row = 0; row < kRows; ++row) {
      const rowElement = document.createElement("div");
      rowElement.className = "row";
      element.appendChild(rowElement);
      this.rows.push(rowElement);
      this.text.push(" ".repeat(kColumns));
      this.reverse.push(" ".repeat(kColumns));
      this.shapes.push("");
    }
    this.cursor = { row: 1, column: 1 };
    this.bells = 0;
    this.audio = null;
    // Again whenever the space changes: the window, or the controls taking more lines.
    new ResizeObserver(() => this.fit()).observe(element.parentElement);
    if (document.fonts) document.fonts.ready.then(() => this.fit());
  }

  drawRow(row, text, reverse) {
    this.text[row - 1] = text;
    this.reverse[row - 1] = reverse;
    this.render(row);
  }

  moveCursor(row, column) {
    const old = this.cursor.row;
    this.cursor = { row, column };
    if (old !== row) this.render(old);
    this.render(row);
  }

  // One element a row: runs of cells alike (video, frame or not), the cursor's cell on
  // its own. The frame's runs are hidden from screen readers. A row whose runs stand
  // where they stood (a run changes its numbers, not its marker) only has the text of
  // its runs replaced: the page draws a run cheaply.
  render(row) {
    const runs = this.runs(row);
    const shape = runs.map((run) => run.shape).join("|");
    const element = this.rows[row - 1];
    if (this.shapes[row - 1] === shape) {
      runs.forEach((run, i) => {
        const node = element.childNodes[i];
        if (node.textContent !== run.text) node.textContent = run.text;
      });
      return;
    }
    this.shapes[row - 1] = shape;
    element.textContent = "";
    for (const run of runs) {
      if (!run.reverse && !run.cursor && !run.frame) {
        element.appendChild(document.createTextNode(run.text));
        continue;
      }
      const span = document.createElement("span");
      span.textContent = run.text;
      if (run.reverse) span.classList.add("reverse");
      if (run.cursor) span.classList.add("cursor");
      if (run.frame) {
        span.classList.add("frame");
        span.setAttribute("aria-hidden", "true");
      }
      element.appendChild(span);
    }
  }

  // The runs of a row: { text, reverse, cursor, frame, shape }.
  runs(row) {
    const cells = Array.from(this.text[row - 1]);
    const reverse = this.reverse[row - 1];
    const cursorColumn = this.cursor.row === row ? this.cursor.column : 0;
    const kind = (column) => (reverse[column - 1] === "#" ? "r" : "n") +
                             (isFrame(cells[column - 1]) ? "f" : "t");
    const runs = [];
    let start = 1;
    for (let column = 1; column <= kColumns; ++column) {
      const next = column + 1;
      const breaksHere = column === kColumns || kind(next) !== kind(start) ||
                         column === cursorColumn || next === cursorColumn;
      if (!breaksHere) continue;
      const run = {
        text: cells.slice(start - 1, column).join(""),
        reverse: reverse[start - 1] === "#",
        cursor: start === cursorColumn,
        frame: isFrame(cells[start - 1]),
      };
      run.shape = `${column - start + 1}${run.reverse ? "r" : ""}${run.cursor ? "c" : ""}` +
                  `${run.frame ? "f" : ""}`;
      runs.push(run);
      start = next;
    }
    return runs;
  }

  fit() {
    const stage = this.element.parentElement;
    const probe = document.createElement("span");
    probe.textContent = "\u2500".repeat(kColumns);
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font-size:100px";
    probe.style.fontFamily = getComputedStyle(this.element).fontFamily;
    document.body.appendChild(probe);
    const cellWidth = probe.getBoundingClientRect().width / kColumns / 100;
    probe.remove();
    const style = getComputedStyle(stage);
    const width = stage.clientWidth - parseFloat(style.paddingLeft) -
                  parseFloat(style.paddingRight);
    const height = stage.clientHeight - parseFloat(style.paddingTop) -
                   parseFloat(style.paddingBottom);
    const size = Math.floor(Math.min(width / (kColumns * cellWidth),
                                     height / (kRows * kRowHeight)));
    const fontSize = Math.max(4, size);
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
