// The recovery copy of the boxes under the screen: the boxes kept as they change
// (storage/recovery.js) at every wait, about once a second during a run, at the end and
// whenever the page is hidden or left; and, as the simulator starts, the copy offered
// with the Restore button (#restore), which puts it into the boxes as Load would, after a
// question when the boxes hold work that nothing kept.
//
//   recovery   the copy offered ({ time, words }), or null

import { kBoxCount } from "../host/protocol.js";
import { atCommand, boxesAtRisk } from "../host/session.js";
import { RecoveryCopy, copyTime } from "../storage/recovery.js";

// The recovery copy follows a running program's boxes at most this often.
const kRunNoteMs = 1000;

export const recoverySlice = {
  name: "recovery",
  initial: { offered: null },
  on: {
    "recovery-offered": (recovery, { copy }) => ({ offered: copy }),
    "recovery-withdrawn": (recovery) => (recovery.offered ? { offered: null } : recovery),
  },
};

export class Restore {
  // `page`: { state, simulator, dialogs, screenElement, tell(text) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.state.register(recoverySlice);
    this.copy = new RecoveryCopy(kBoxCount);
    this.notedAt = 0;  // when a run's boxes were last kept
    this.button = document.getElementById("restore");
    const note = () => this.copy.note(page.simulator.boxes());
    const { state } = this;
    state.on("simulator-started", ({ help }) => {
      if (!help) state.dispatch({ type: "recovery-offered", copy: this.copy.offer() });
    });
    state.on("simulator-wait", note);
    state.on("simulator-turn", () => {
      const now = performance.now();
      if (now - this.notedAt <= kRunNoteMs) return;
      this.notedAt = now;
      note();
    });
    state.on("simulator-ended", () => {
      note();
      state.dispatch({ type: "recovery-withdrawn" });
    });
    window.addEventListener("beforeunload", note);
    window.addEventListener("pagehide", note);
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") note();
    });
    state.listen((now, previous) => {
      if (now.recovery === previous.recovery && now.simulator === previous.simulator) return;
      const { offered } = now.recovery;
      this.button.disabled = !atCommand(now);
      this.button.hidden = now.simulator.phase === "ended" || offered === null;
      if (offered && offered !== previous.recovery.offered) {
        this.button.textContent = "Restore the boxes from " + copyTime(offered.time);
      }
    });
    this.button.addEventListener("click", () => this.restore());
  }

  async restore() {
    const { offered } = this.state.state.recovery;
    if (!offered || !atCommand(this.state.state)) return;
    const when = copyTime(offered.time);
    if (boxesAtRisk(this.state.state, this.page.simulator.boxes()) &&
        !await this.page.dialogs.ask(
            `Replace the boxes you have now, which no Save has kept, with those from ${when}?`,
            "Restore")) {
      this.button.focus();
      return;
    }
    if (!atCommand(this.state.state) || this.state.state.recovery.offered !== offered) return;
    this.page.simulator.loadBoxes(offered.words);
    this.state.dispatch({ type: "recovery-withdrawn" });
    this.page.tell(`Restored the boxes from ${when}.`);
    this.page.screenElement.focus();
  }
}
