// The transcript beside the screen: every number the program read (INP) and wrote (OUT)
// since the last Run, in order and marked in or out, where the screen's output field
// shows only the last one. The program notes them (IoLog, read through `log`); the
// transcript shows the newest kShown and says how many came before them. Clear empties
// it; the next Run starts it afresh.

const kShown = 1000;

export class Transcript {
  // `list` is the <ol> of lines, `earlier` the line that counts those no longer shown,
  // `clearButton` the Clear button.
  constructor(list, earlier, clearButton) {
    this.list = list;
    this.earlier = earlier;
    this.log = null;     // the program's log: { series(), total(), first(), at(i), clear() }
    this.series = 0;     // the log's series as last read
    this.read = 0;       // how many numbers of the series have been read
    this.dropped = 0;    // how many lines of the series are no longer shown
    clearButton.addEventListener("click", () => this.clear());
    this.showEarlier();
  }

  // A new program's log, which starts with series 0; what is shown stays until a Run.
  attach(log) {
    this.update();
    this.log = log;
    this.series = 0;
    this.read = 0;
  }

  // The program has ended: its log goes with it, once read.
  detach() {
    this.update();
    this.log = null;
  }

  // Shows what the log holds beyond what is shown.
  update() {
    const log = this.log;
    if (!log) return;
    const series = log.series();
    if (series !== this.series) {
      this.series = series;
      this.read = 0;
      this.empty();
    }
    const total = log.total();
    if (total === this.read) return;
    if (total < this.read) {
      // Step back took numbers back: their lines go, and lines pushed out by them come
      // back as far as the log still holds them.
      const taken = this.read - total;
      const shown = this.list.childElementCount;
      if (taken < shown || this.dropped === 0) {
        for (let i = 0; i < Math.min(taken, shown); ++i) this.list.lastElementChild.remove();
        this.read = total;
        this.showEarlier();
        return;
      }
      this.empty();
      this.read = log.first();
      this.dropped = this.read;
    }
    const first = Math.max(this.read, total - kShown);
    this.dropped += first - this.read;
    const lines = document.createDocumentFragment();
    for (let i = first; i < total; ++i) {
      const entry = log.at(i);
      const output = (entry & 1) !== 0;
      const line = document.createElement("li");
      line.className = output ? "out" : "in";
      const kind = document.createElement("span");
      kind.className = "kind";
      kind.textContent = output ? "out" : "in";
      line.append(kind, " " + ((entry - (entry & 1)) / 2));
      lines.appendChild(line);
    }
    this.read = total;
    this.list.appendChild(lines);
    while (this.list.childElementCount > kShown) {
      this.list.firstElementChild.remove();
      ++this.dropped;
    }
    this.showEarlier();
    this.list.scrollTop = this.list.scrollHeight;
  }

  clear() {
    if (this.log) {
      this.log.clear();
      this.series = this.log.series();
      this.read = 0;
    }
    this.empty();
  }

  // The lines shown, as text ("in 5", "out 12").
  get lines() {
    return Array.from(this.list.children, (line) => line.textContent);
  }

  empty() {
    this.list.textContent = "";
    this.dropped = 0;
    this.showEarlier();
  }

  showEarlier() {
    this.earlier.hidden = this.dropped === 0 && this.list.childElementCount > 0;
    this.earlier.textContent = this.list.childElementCount === 0 ?
        "Nothing read or written since the last Run." :
        `${this.dropped.toLocaleString("en")} earlier ${this.dropped === 1 ? "line" : "lines"} ` +
        `before these (the last ${kShown} are kept).`;
  }
}
