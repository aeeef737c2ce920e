// The open source beside the screen: the source in the editor (panels/editor.js), kept,
// named and listed by storage/sources.js, written at most once a second and whenever the
// page is hidden; a change made in another tab told and never lost (the student chooses
// which text to keep); a source downloaded as NAME.vas or opened from a .vas file; and
// the sources opened for the page's other parts (a link's, an example's, an exercise's).
// Nothing here replaces a source: a listing or a link opens a source of its own.
//
//   source   the source in the editor: its record's id, name and revision, whether the
//            last change is kept, and a newer revision from another tab (`conflict`)

import { download, readTextFile } from "../common/files.js";
import { Editor } from "./editor.js";
import {
  NotKept, Sources, fileNameFor, nameFromFile, newId, untitledName,
} from "../storage/sources.js";

export const sourceSlice = {
  name: "source",
  initial: { id: null, name: "", rev: 0, kept: true, conflict: null },
  on: {
    "source-opened": (source, { id, name, rev }) => ({ id, name, rev, kept: true,
                                                      conflict: null }),
    "source-renamed": (source, { id, name }) => (id === source.id ? { ...source, name } : source),
    "source-kept": (source, { kept, rev }) => ({ ...source, kept, rev: rev ?? source.rev }),
    "source-conflict": (source, { conflict }) => ({ ...source, conflict }),
  },
};

export class OpenSource {
  // `page`: { state (PageState), simulator (host/simulator.js), tell(text),
  // assemble() (Ctrl+Enter in the editor) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.state.register(sourceSlice);
    this.sources = new Sources();
    this.editor = new Editor(document.getElementById("source"), {
      save: (text) => this.save(text),
      keys: { "Ctrl-Enter": () => page.assemble(), "Cmd-Enter": () => page.assemble() },
    });
    this.saving = null;  // the write on its way
    this.sources.onOther = (message) => this.otherTab(message);

    const on = (id, act) => document.getElementById(id).addEventListener("click", act);
    on("conflict-take", () => this.takeTheirs());
    on("conflict-copy", () => this.keepMineApart());
    // A hidden page keeps what was typed at once, in case it is never shown again.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") this.keepNow();
    });
    window.addEventListener("pagehide", () => this.keepNow());
  }

  // Opens the storage and the source this tab had open (a reload), else the most recently
  // changed one (a new tab). The editor takes keys once it shows that source
  // (#editor-panel's data-ready is "yes" from then on).
  async start() {
    const kept = await this.sources.open();
    if (!kept) {
      this.page.tell("This browser keeps no sources for this page: what you type lasts only " +
                     "until the page is closed.");
    }
    const own = await this.sources.get(Sources.openInTab());
    const record = own || (await this.sources.list())[0] || null;
    if (record) this.show(record);
    else this.showNew(untitledName([]));
    this.editor.ready();
    document.getElementById("editor-panel").dataset.ready = "yes";
  }

  // ---- The open source ----------------------------------------------------------------------

  show(record) {
    this.editor.setText(record.text);
    Sources.noteOpenInTab(record.id);
    this.state.dispatch({ type: "source-opened", id: record.id, name: record.name,
                          rev: record.rev });
  }

  // An empty editor, for a source that is kept as soon as anything is typed.
  showNew(name) {
    this.editor.setText("");
    this.state.dispatch({ type: "source-opened", id: newId(), name, rev: 0 });
  }

  // Opens the source `id`, once what was typed in the open one is kept.
  async open(id) {
    await this.flush();
    const record = await this.sources.get(id);
    if (!record) {
      this.page.tell("That source is no longer kept: it was deleted in another tab.");
      return false;
    }
    this.show(record);
    return true;
  }

  // Opens a new source holding `text` (from a file, a link, a listing).
  async openNew(text, options) {
    await this.flush();
    try {
      this.show(await this.sources.create(text, options));
    } catch (error) {
      this.notKept(error);
      this.editor.setText(text);
      this.editor.dirty = true;
      this.state.dispatch({ type: "source-opened", id: newId(), name: options?.name ||
                            options?.origin || "Untitled", rev: 0 });
    }
  }

  // Writes what the editor holds now, and waits for every write on its way.
  async flush() {
    this.editor.flush();
    while (this.saving) await this.saving;
  }

  save(text) {
    const run = async () => {
      const source = this.state.state.source;
      if (source.conflict) return;  // held until the student chooses
      try {
        const outcome = await this.sources.save(source.id, source.rev, text, source.name);
        if (outcome.theirs) {
          this.state.dispatch({ type: "source-conflict", conflict: outcome.theirs });
          this.sources.keepCopy(source.id, source.rev, text, source.name);
          this.page.tell("This source was changed in another tab: choose which text to keep.");
          return;
        }
        if (source.rev === 0) Sources.noteOpenInTab(source.id);
        this.state.dispatch({ type: "source-kept", kept: true, rev: outcome.record.rev });
        if (outcome.record.name !== source.name) {
          this.state.dispatch({ type: "source-renamed", id: source.id,
                                name: outcome.record.name });
        }
        if (outcome.again) {
          this.page.tell("This source had been deleted in another tab: it is kept again, " +
                         "since you typed in it.");
        }
      } catch (error) {
        const wasKept = this.state.state.source.kept;
        this.state.dispatch({ type: "source-kept", kept: false });
        this.sources.keepCopy(source.id, source.rev, text, source.name);
        if (wasKept) this.notKept(error);
        this.editor.dirty = true;  // tried again on the next change or when hidden
      }
    };
    const previous = this.saving || Promise.resolve();
    const saving = previous.then(run);
    this.saving = saving;
    saving.finally(() => {
      if (this.saving === saving) this.saving = null;
    });
  }

  notKept(error) {
    this.page.tell(error instanceof NotKept && error.full ?
        "The browser's storage for this page is full: the source stays in the editor but " +
        "is not kept. Download it as a .vas file, or delete sources you no longer need " +
        "(Sources), then type on." :
        `The source is not kept: the browser's storage refused it (${error.message}). It ` +
        "stays in the editor: download it as a .vas file to keep it.");
  }

  // The page is being hidden or closed: the text goes to the synchronous copy at once,
  // and to the storage as soon as it can.
  keepNow() {
    const source = this.state.state.source;
    if (this.editor.dirty || source.conflict || !source.kept) {
      this.sources.keepCopy(source.id, source.rev, this.editor.text, source.name);
    }
    this.editor.flush();
  }

  // Whether leaving the page now could lose what was typed.
  get unkept() {
    const source = this.state.state.source;
    return !source.kept || Boolean(source.conflict);
  }

  // Another tab changed a source.
  async otherTab(message) {
    const source = this.state.state.source;
    if (message.id !== source.id) return;
    if (message.type === "renamed") {
      const record = await this.sources.get(source.id);
      if (record) this.state.dispatch({ type: "source-renamed", id: record.id, name: record.name });
      return;
    }
    if (message.type !== "saved" || message.rev <= source.rev) return;
    const record = await this.sources.get(source.id);
    if (!record || record.rev <= this.state.state.source.rev) return;
    if (!this.editor.dirty && !this.saving && !this.state.state.source.conflict) {
      const caret = this.editor.caret;
      this.editor.setText(record.text);
      this.editor.caret = Math.min(caret, record.text.length);
      this.state.dispatch({ type: "source-opened", id: record.id, name: record.name,
                            rev: record.rev });
      this.page.tell("This source was changed in another tab: the editor shows the newer text.");
      return;
    }
    this.state.dispatch({ type: "source-conflict", conflict: record });
    this.page.tell("This source was changed in another tab while you typed here: choose " +
                   "which text to keep.");
  }

  async takeTheirs() {
    const theirs = await this.sources.get(this.state.state.source.id);
    if (!theirs) return;
    this.editor.setText(theirs.text, { undoable: true });
    this.editor.dirty = false;
    this.sources.dropCopy(theirs.id);
    this.show(theirs);
    this.page.tell("The editor shows the other tab's text; Undo (Ctrl+Z) brings yours back.");
  }

  async keepMineApart() {
    const source = this.state.state.source;
    const mine = this.editor.text;
    this.state.dispatch({ type: "source-conflict", conflict: null });
    this.editor.dirty = false;
    try {
      const record = await this.sources.create(mine, { name: `${source.name} (copy)` });
      this.sources.dropCopy(source.id);
      this.show(record);
      this.page.tell(`Your text is kept as "${record.name}"; the other tab's stays as ` +
                     `"${source.name}".`);
    } catch (error) {
      this.notKept(error);
    }
  }

  // ---- Files ----------------------------------------------------------------------------------

  // Downloads the open source as NAME.vas.
  download() {
    download(fileNameFor(this.state.state.source.name), this.editor.text, "text/plain");
  }

  // Opens the text file `file` as a new source named after it.
  async openFile(file) {
    const text = await readTextFile(file, (size) => this.page.simulator.sizeRefusal(size),
                                    this.page.tell);
    if (text === null) return;
    await this.openNew(text, { name: nameFromFile(file.name) });
    this.page.tell(`Opened ${file.name} as the source "${this.state.state.source.name}".`);
  }

  // ---- Sources for the page's other parts ----------------------------------------------

  // Opens `text` (a link's source, an example) as the source that already holds the same
  // text, or else as a source of its own that came from `origin`, named `name` (or by its
  // first line).
  async openText(text, origin, name = undefined) {
    const same = (await this.sources.list()).find((record) => record.text === text);
    if (same) await this.open(same.id);
    else await this.openNew(text, name === undefined ? { origin } : { origin, name });
  }

  // Opens the source kept for `origin` (an exercise's), which holds what the student
  // wrote for it; or, the first time, a new source holding `text` (its starting source),
  // named `name`. Resolves to whether it is new.
  async openFor(origin, text, name) {
    const kept = (await this.sources.list()).find((record) => record.origin === origin);
    if (kept) {
      if (kept.id !== this.state.state.source.id) await this.open(kept.id);
      return false;
    }
    await this.openNew(text, { origin, name });
    return true;
  }
}
