// The transcript beside the screen: every number the program read (INP) and wrote (OUT)
// since the last Run, in order and marked in or out, where the screen's output field
// shows only the last one. The simulator tells them (the io slice, host/session.js); the
// transcript shows the newest the simulator keeps and says how many came before them.
// Clear empties it; the next Run starts it afresh.

import { kIoKept } from "../host/protocol.js";

export class Transcript {
  // `list` is the <ol> of lines, `earlier` the line that counts those no longer shown,
  // `clearButton` the Clear button; `state` the page's state, `simulator` the bridge.
  constructor({ list, earlier, clearButton, state, simulator }) {
    this.list = list;
    this.earlier = earlier;
    this.shown = { series: null, from: 0, total: 0 };  // what the list shows
    clearButton.addEventListener("click", () => simulator.clearIo());
    state.listen((now, previous) => {
      if (now.io !== previous.io) this.show(now.io);
    });
    this.showEarlier();
  }

  // Brings the list in step with `io`: lines added at the end, lines taken back by a step
  // back or pushed out at the top taken away; anything else shown afresh.
  show(io) {
    const shown = this.shown;
    const lines = this.list;
    if (io.series !== shown.series || io.from < shown.from) {
      lines.textContent = "";
      this.append(io, io.from);
    } else {
      for (let n = shown.total; n > Math.max(io.total, shown.from); --n) {
        lines.lastElementChild.remove();
      }
      for (let n = shown.from; n < Math.min(io.from, shown.total); ++n) {
        lines.firstElementChild.remove();
      }
      this.append(io, Math.max(shown.total, io.from));
    }
    this.shown = { series: io.series, from: io.from, total: io.total };
    this.showEarlier();
    lines.scrollTop = lines.scrollHeight;
  }

  // Appends the lines of `io` from number `first` on.
  append(io, first) {
    const lines = document.createDocumentFragment();
    for (const { value, output } of io.entries.slice(first - io.from)) {
      const line = document.createElement("li");
      line.className = output ? "out" : "in";
      const kind = document.createElement("span");
      kind.className = "kind";
      kind.textContent = output ? "out" : "in";
      line.append(kind, " " + value);
      lines.appendChild(line);
    }
    this.list.appendChild(lines);
  }

  showEarlier() {
    const count = this.list.childElementCount;
    const dropped = this.shown.from;
    this.earlier.hidden = dropped === 0 && count > 0;
    this.earlier.textContent = count === 0 ?
        "Nothing read or written since the last Run." :
        `${dropped.toLocaleString("en")} earlier ${dropped === 1 ? "line" : "lines"} ` +
        `before these (the last ${kIoKept} are kept).`;
  }
}
