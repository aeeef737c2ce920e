// The source editor: Debian's CodeMirror 5 (codemirror.js, loaded before the page's
// modules) over the page's textarea, with line numbers beside it. CodeMirror keeps the
// text in a tree of lines and draws only the lines in view, so that a key costs time in
// proportion to the change, not to the source, at 50,000 lines as at 100; the page
// writes the text to storage at most every kSaveMs and when the page is hidden, never on
// every key. Tab and Shift+Tab leave the editor, as they leave any field.

export const kSaveMs = 1000;

export class Editor {
  // `area` the textarea that CodeMirror takes the place of (its id goes to CodeMirror's
  // own input element); `changed()` is called after every change the student makes,
  // `save(text)` when the text is due to be written (at most every kSaveMs, and at once
  // when flush() is called); `keys` maps CodeMirror key names to actions.
  constructor(area, { changed = () => {}, save = () => {}, keys = {}, label = "Source" } = {}) {
    const id = area.id;
    area.removeAttribute("id");
    this.cm = window.CodeMirror.fromTextArea(area, {
      lineNumbers: true,
      readOnly: true,  // until the page has read which source to show (ready())
      inputStyle: "contenteditable",
      screenReaderLabel: label,
      spellcheck: false,
      autocorrect: false,
      autocapitalize: false,
      indentUnit: 8,
      tabSize: 8,
      // Enter starts a line of its own, as typed: no indentation is added.
      extraKeys: { Tab: false, "Shift-Tab": false, Enter: (cm) => cm.replaceSelection("\n"),
                   ...keys },
    });
    const input = this.cm.getInputField();
    input.id = id;
    for (const name of ["aria-describedby", "placeholder"]) {
      if (area.hasAttribute(name)) input.setAttribute(name, area.getAttribute(name));
    }
    this.changed = changed;
    this.save = save;
    this.dirty = false;  // changed since the last save()
    this.timer = 0;
    this.setting = false;
    this.cm.on("changes", () => {
      if (this.setting) return;
      this.dirty = true;
      this.changed();
      if (!this.timer) this.timer = setTimeout(() => this.flush(), kSaveMs);
    });
  }

  get text() {
    return this.cm.getValue();
  }

  // The editor's element in the page, for tests and the page's layout.
  get element() {
    return this.cm.getWrapperElement();
  }

  // Puts `text` into the editor as the whole source (another source opened). With
  // `undoable`, as an edit that the editor's Undo takes back; otherwise with a history
  // of its own.
  setText(text, { undoable = false } = {}) {
    this.setting = true;
    try {
      if (undoable) {
        this.cm.replaceRange(text, { line: 0, ch: 0 }, { line: this.cm.lastLine() });
        this.cm.setCursor({ line: 0, ch: 0 });
      } else {
        this.cm.swapDoc(window.CodeMirror.Doc(text));
      }
    } finally {
      this.setting = false;
    }
    this.dirty = false;
    clearTimeout(this.timer);
    this.timer = 0;
  }

  focus() {
    this.cm.focus();
  }

  // Lets the student type: the source to show is in the editor.
  ready() {
    this.cm.setOption("readOnly", false);
  }

  // Saves now when anything changed since the last save.
  flush() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (!this.dirty) return;
    this.dirty = false;
    this.save(this.cm.getValue());
  }

  // The caret to line `line`, byte column `column` (both from 1), as the assembler counts
  // them in the line's UTF-8, with that line in view.
  goTo(line, column) {
    const index = Math.min(Math.max(line - 1, 0), this.cm.lastLine());
    const text = this.cm.getLine(index);
    const encoder = new TextEncoder();
    let bytes = 0;
    let at = 0;
    while (at < text.length && bytes < column - 1) {
      const ch = String.fromCodePoint(text.codePointAt(at));
      bytes += encoder.encode(ch).length;
      at += ch.length;
    }
    this.cm.focus();
    this.cm.setCursor({ line: index, ch: at });
    this.cm.scrollIntoView(null, this.cm.getScrollInfo().clientHeight / 3);
  }

  // The caret's place as an offset in the text.
  get caret() {
    return this.cm.indexFromPos(this.cm.getCursor());
  }

  set caret(offset) {
    this.cm.setCursor(this.cm.posFromIndex(offset));
  }
}
