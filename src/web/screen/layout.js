// The page on any screen: where the screen does not fit at a readable size (a phone held
// upright) it keeps its size and scrolls sideways, with the marker (or the input field,
// while the program waits there) kept in view at every wait (a line suggests turning the
// phone: page_layout.css shows it where the screen cannot fit); the Editor link in the
// first row of controls takes the focus to the studio, which a window of 1024 x 768 shows
// below the screen.

import { kFields, kInputPrompt, kScreenColumns } from "../host/protocol.js";

export class Layout {
  // `page`: { stage (#stage), element (#screen), simulator, state, editor() }.
  constructor(page) {
    this.page = page;
    page.state.on("simulator-wait", () => this.waiting());
    document.getElementById("to-editor").addEventListener("click", (event) => {
      if (event.button !== 0 || event.ctrlKey || event.shiftKey || event.metaKey) return;
      event.preventDefault();
      this.toEditor();
    });
  }

  // Whether the stage shows less than the whole screen, and scrolls.
  get scrolls() {
    const stage = this.page.stage;
    return stage.scrollWidth > stage.clientWidth + 1;
  }

  // The focus to the source editor, in view.
  toEditor() {
    const editor = this.page.editor();
    editor.element.scrollIntoView({ block: "nearest" });
    editor.focus();
  }

  // The simulator waits: what it waits at, in view.
  waiting() {
    if (!this.scrolls) return;
    const { awaited } = this.page.state.state.simulator;
    if (awaited === "input" || awaited === "file-number") {
      this.show(kInputPrompt);
      return;
    }
    const pc = this.page.simulator.pc();
    if (pc !== null) this.show(kFields[pc]);
  }

  // Scrolls the stage as little as shows the cells of a field, `first` to `last`.
  show({ first, last }) {
    const stage = this.page.stage;
    const screen = this.page.element.getBoundingClientRect();
    const view = stage.getBoundingClientRect();
    const cell = screen.width / kScreenColumns;
    const left = screen.left + (first - 2) * cell;
    const right = screen.left + (last + 1) * cell;
    if (left < view.left) stage.scrollLeft -= view.left - left;
    else if (right > view.right) stage.scrollLeft += right - view.right;
  }
}
