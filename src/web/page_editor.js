// The source editor: a textarea with line numbers beside it, whose text is the open
// source of the page's sources (page_sources.js). Typing costs time in proportion to the
// change, not to the source: the lines a change adds or removes are counted from the
// change itself, the line numbers are redrawn only when their count changes (and then
// only the numbers added or removed), and the text is written to storage at most every
// kSaveMs and when the page is hidden, never on every key.

export const kSaveMs = 1000;

// How many line feeds `text` holds.
export function countLines(text) {
  let n = 0;
  for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) ++n;
  return n;
}

// The length of the line numbers' text for lines 1..n, each "k\n".
export function numbersLength(n) {
  let length = 0;
  for (let digits = 1, first = 1; first <= n; ++digits, first *= 10) {
    length += (Math.min(n, first * 10 - 1) - first + 1) * (digits + 1);
  }
  return length;
}

// The line numbers beside the editor: one text node "1\n2\n...", grown and cut at its end.
export class LineNumbers {
  constructor(element) {
    this.element = element;
    this.count = 0;
    this.text = document.createTextNode("");
    element.textContent = "";
    element.appendChild(this.text);
  }

  show(count) {
    if (count === this.count) return;
    if (count > this.count) {
      let added = "";
      for (let n = this.count + 1; n <= count; ++n) added += n + "\n";
      this.text.appendData(added);
    } else {
      const keep = numbersLength(count);
      this.text.deleteData(keep, this.text.length - keep);
    }
    this.count = count;
  }
}

export class Editor {
  // `area` the textarea, `numbers` the element of its line numbers; `changed()` is
  // called after every change the student makes, `save()` when the text is due to be
  // written (at most every kSaveMs, and at once when the page is hidden).
  constructor(area, numbers, { changed = () => {}, save = () => {} } = {}) {
    this.area = area;
    this.numbers = new LineNumbers(numbers);
    this.lines = 1;
    this.changed = changed;
    this.save = save;
    this.dirty = false;   // changed since the last save()
    this.timer = 0;
    this.removed = null;  // line feeds the change now being made removes, when known

    area.addEventListener("beforeinput", (event) => this.beforeChange(event));
    area.addEventListener("input", (event) => this.afterChange(event));
    area.addEventListener("scroll", () => {
      numbers.scrollTop = area.scrollTop;
    });
  }

  get text() {
    return this.area.value;
  }

  // Puts `text` into the editor as the whole source (another source opened). With
  // `undoable`, as an edit that the editor's Undo takes back.
  setText(text, { undoable = false } = {}) {
    if (undoable) {
      this.area.focus();
      this.area.select();
      if (!document.execCommand || !document.execCommand("insertText", false, text)) {
        this.area.value = text;
      }
      this.area.setSelectionRange(0, 0);
    } else {
      this.area.value = text;
    }
    this.area.scrollTop = 0;
    this.recount();
    this.dirty = false;
    clearTimeout(this.timer);
    this.timer = 0;
  }

  recount() {
    this.lines = countLines(this.area.value) + 1;
    this.numbers.show(this.lines);
    this.numbers.element.scrollTop = this.area.scrollTop;
  }

  // What the change about to be made removes: the selection, or the character beside
  // the caret for the plain deletions; unknown (null) for anything else.
  beforeChange(event) {
    const { selectionStart: start, selectionEnd: end } = this.area;
    const type = event.inputType || "";
    if (start !== end) {
      this.removed = countLines(this.area.value.slice(start, end));
    } else if (type === "deleteContentBackward") {
      this.removed = start > 0 && this.area.value[start - 1] === "\n" ? 1 : 0;
    } else if (type === "deleteContentForward") {
      this.removed = this.area.value[start] === "\n" ? 1 : 0;
    } else if (type.startsWith("insert")) {
      this.removed = 0;
    } else {
      this.removed = null;
    }
  }

  afterChange(event) {
    const type = event.inputType || "";
    let added = null;
    if (type === "insertLineBreak" || type === "insertParagraph") added = 1;
    else if (type.startsWith("delete")) added = 0;
    else if (typeof event.data === "string") added = countLines(event.data);
    if (this.removed === null || added === null || type === "insertFromPaste" ||
        type === "insertReplacementText" || type.startsWith("history")) {
      this.recount();
    } else {
      this.lines += added - this.removed;
      this.numbers.show(this.lines);
    }
    this.removed = null;
    this.dirty = true;
    this.changed();
    if (!this.timer) this.timer = setTimeout(() => this.flush(), kSaveMs);
  }

  // Saves now when anything changed since the last save.
  flush() {
    clearTimeout(this.timer);
    this.timer = 0;
    if (!this.dirty) return;
    this.dirty = false;
    this.save(this.area.value);
  }

  // The caret to line `line`, byte column `column` (both from 1), as the assembler counts
  // them in the text's UTF-8, with that line in view.
  goTo(line, column) {
    const text = this.area.value;
    let start = 0;
    for (let n = 1; n < line; ++n) {
      const end = text.indexOf("\n", start);
      if (end < 0) {
        start = text.length;
        break;
      }
      start = end + 1;
    }
    let end = text.indexOf("\n", start);
    if (end < 0) end = text.length;
    const encoder = new TextEncoder();
    let bytes = 0;
    let at = start;
    while (at < end && bytes < column - 1) {
      const ch = String.fromCodePoint(text.codePointAt(at));
      bytes += encoder.encode(ch).length;
      at += ch.length;
    }
    this.area.focus();
    this.area.setSelectionRange(at, at);
    const lineHeight = parseFloat(getComputedStyle(this.area).lineHeight) || 18;
    const top = (line - 1) * lineHeight;
    if (top < this.area.scrollTop ||
        top > this.area.scrollTop + this.area.clientHeight - 2 * lineHeight) {
      this.area.scrollTop = Math.max(0, top - this.area.clientHeight / 3);
    }
  }
}
