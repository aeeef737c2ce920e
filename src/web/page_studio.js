// The studio beside the screen: the open source (kept, named and listed by
// page_sources.js, edited in page_editor.js), Assemble and Assemble and save as n.OBJ,
// the listing of the boxes, Share, and the programs that links bring. The assembling,
// the listing and the links are worked out in the studio's worker (page_tools.js).
// Nothing here replaces work without asking: boxes that no Save, Load or Assemble has
// kept are replaced only after a question, and a source is never replaced at all (a
// listing or a link opens a source of its own).

import { ask } from "./page_dialogs.js";
import { Editor } from "./page_editor.js";
import { kLinkPrefix } from "./page_links.js";
import {
  NotKept, Sources, fileNameFor, nameFromFile, newId, untitledName,
} from "./page_sources.js";
import { boxesAtRisk, whyNotNow } from "./page_state.js";
import { StorageFull } from "./page_storage.js";
import { Cancelled } from "./page_tools.js";

const sameWords = (a, b) => a.length === b.length && a.every((word, i) => word === b[i]);

const kReplaceBoxes = "The boxes hold a program that no Save, Load or Assemble has kept. ";

export class Studio {
  // `page`: { state (PageState), simulator (page_simulator.js), tools (page_tools.js),
  // files() (the program files), tell(text) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.sources = new Sources();
    this.messages = document.getElementById("asm-messages");
    this.saveNumber = document.getElementById("save-number");
    this.shareLink = document.getElementById("share-link");
    this.conflict = document.getElementById("source-conflict");
    const assemble = () => this.assemble(false);
    this.editor = new Editor(document.getElementById("source"), {
      save: (text) => this.save(text),
      keys: { "Ctrl-Enter": assemble, "Cmd-Enter": assemble },
    });
    this.saving = null;  // the write on its way
    this.sharing = false;
    this.sources.onOther = (message) => this.otherTab(message);

    const on = (id, act) => document.getElementById(id).addEventListener("click", act);
    on("assemble", () => this.assemble(false));
    on("assemble-save", () => this.assemble(true));
    on("listing", () => this.listing());
    on("share", () => this.share());
    on("conflict-take", () => this.takeTheirs());
    on("conflict-copy", () => this.keepMineApart());
    this.messages.addEventListener("click", (event) => {
      const item = event.target.closest("button[data-line]");
      if (item) this.editor.goTo(Number(item.dataset.line), Number(item.dataset.column));
    });
    // A hidden page keeps what was typed at once, in case it is never shown again.
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "hidden") this.keepNow();
    });
    window.addEventListener("pagehide", () => this.keepNow());
  }

  // Opens the storage and the source this tab had open (a reload), else the most recently
  // changed one (a new tab); then whatever a link in the address brings. The editor takes
  // keys once it shows that source (#editor-panel's data-ready is "yes" from then on).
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
    const navigation = performance.getEntriesByType?.("navigation")[0]?.type;
    if (navigation !== "reload" && navigation !== "back_forward") await this.openLink();
    // A link followed from this page opens, the same address again included (a
    // navigation within the page, which changes no fragment and so fires no hashchange).
    if (window.navigation) {
      window.navigation.addEventListener("navigate", (event) => {
        if (this.sharing || !event.destination.sameDocument || event.navigationType === "reload" ||
            !new URL(event.destination.url).hash.startsWith(kLinkPrefix)) {
          return;
        }
        setTimeout(() => this.openLink(), 0);
      });
    } else {
      window.addEventListener("hashchange", () => this.openLink());
    }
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
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([this.editor.text], { type: "text/plain" }));
    link.download = fileNameFor(this.state.state.source.name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  // Opens the text file `file` as a new source named after it.
  async openFile(file) {
    let text;
    const refusal = this.page.simulator.sizeRefusal(file.size);
    if (refusal) {
      this.page.tell(`Not opened: ${file.name}: ${refusal}.`);
      return;
    }
    try {
      text = new TextDecoder("utf-8", { fatal: true }).decode(await file.arrayBuffer());
    } catch (error) {
      this.page.tell(`Not opened: ${file.name} is no text file (UTF-8).`);
      return;
    }
    await this.openNew(text, { name: nameFromFile(file.name) });
    this.page.tell(`Opened ${file.name} as the source "${this.state.state.source.name}".`);
  }

  // ---- Assembling -----------------------------------------------------------------------------

  showMessages(messages, summary) {
    this.messages.textContent = "";
    for (const message of messages) {
      const item = document.createElement("li");
      if (message.line) {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.line = String(message.line);
        button.dataset.column = String(message.column);
        button.textContent = message.text;
        button.title = "Put the caret there";
        item.appendChild(button);
      } else {
        item.textContent = message.text;
      }
      this.messages.appendChild(item);
    }
    if (summary) {
      const item = document.createElement("li");
      item.className = "summary";
      item.textContent = summary;
      this.messages.appendChild(item);
    }
  }

  // Runs `work` with the studio's worker; a worker that fails says so.
  async withTools(what, work) {
    try {
      await work(this.page.tools);
    } catch (error) {
      if (!(error instanceof Cancelled)) {
        this.page.tell(`${what}: the studio could not do it (${error.message}).`);
      }
    }
  }

  // Asks before `words` replace boxes that hold work no Save, Load or Assemble has kept;
  // resolves to whether to go on.
  async mayReplaceBoxes(words, question) {
    const boxes = this.page.simulator.boxes();
    if (!boxes || sameWords(boxes, words) || !boxesAtRisk(this.state.state, boxes)) return true;
    return ask(kReplaceBoxes + question, "Replace");
  }

  // Assembles the source into the boxes; with `save`, stores it as n.OBJ too.
  assemble(save) {
    let name = "";
    if (save) {
      const number = Number(this.saveNumber.value);
      if (this.saveNumber.value === "" || !Number.isInteger(number) ||
          this.page.simulator.programNumber(`${number}.OBJ`) !== number) {
        this.page.tell("Give the file a number from 1 to 9999.");
        this.saveNumber.focus();
        return Promise.resolve();
      }
      name = number + ".OBJ";
    }
    const notNow = whyNotNow(this.state.state);
    if (notNow) {
      const told = `Not assembled: ${notNow}`;
      this.showMessages([], told);
      this.page.tell(told);
      return Promise.resolve();
    }
    return this.withTools("Assemble", async (tools) => {
      const assembly = await tools.assemble(this.editor.text);
      if (assembly.errors > 0) {
        const summary = `Not assembled: ${assembly.errors} ` +
                        `${assembly.errors === 1 ? "error" : "errors"}; the boxes are unchanged.`;
        this.showMessages(assembly.messages, summary);
        this.page.tell(`${summary} The first: ${assembly.messages[0].text}.`);
        return;
      }
      if (assembly.filled === 0) {
        const told = "Nothing to assemble: the source has no statement, and the boxes are " +
                     "unchanged.";
        this.showMessages([], told);
        this.page.tell(told);
        return;
      }
      const filled = `${assembly.filled} ${assembly.filled === 1 ? "box" : "boxes"} filled`;
      if (!await this.mayReplaceBoxes(assembly.words,
                                      "Replace them with the assembled program?")) {
        const told = `Assembled (${filled}), but the boxes are unchanged, as you chose.`;
        this.showMessages([], told);
        this.page.tell(told);
        return;
      }
      const refusal = whyNotNow(this.state.state);
      let told;
      if (refusal) {
        told = `Assembled (${filled}), but the boxes are unchanged: ${refusal}`;
      } else {
        this.page.simulator.loadBoxes(assembly.words, { kept: true });
        told = `Assembled: ${filled}.`;
      }
      if (save) {
        const text = await tools.programText(assembly.words);
        told += " " + await this.saveAs(name, new TextEncoder().encode(text), assembly.words);
      }
      this.showMessages([], told);
      this.page.tell(told);
    });
  }

  // Stores the program file `bytes` as `name`; what it did, in words.
  async saveAs(name, bytes, words) {
    const files = this.page.files();
    if (!files) return "Not saved: the program files are not ready yet.";
    try {
      await files.refresh();
      if (files.files.some((file) => file.name === name)) {
        const old = await files.read(name);
        const same = old && old.length === bytes.length && old.every((b, i) => b === bytes[i]);
        if (!same && !await ask(`Replace the stored ${name} with this program?`, "Replace")) {
          this.saveNumber.focus();
          return `Not saved: ${name} is as it was.`;
        }
      }
      await files.store(name, bytes);
      this.state.dispatch({ type: "boxes-kept", words });
      return `Saved as ${name}.`;
    } catch (error) {
      return error instanceof StorageFull ?
          `Not saved: the browser's storage for this page is full, and ${name} is as it was.` :
          `Not saved: ${name} could not be kept (${error.message}).`;
    }
  }

  // The listing of the boxes into the editor: a source of its own, unless the open
  // source is empty.
  listing() {
    const boxes = this.page.simulator.boxes();
    if (!boxes) {
      this.page.tell("Listing: the simulator has not started yet.");
      return Promise.resolve();
    }
    return this.withTools("Listing", async (tools) => {
      const listing = await tools.listing(boxes);
      if (listing.messages.length > 0) {
        const summary = "No listing: " + (listing.messages.length === 1 ? "a box holds" :
                                          "boxes hold") + " a value that no statement writes.";
        this.showMessages(listing.messages, summary);
        this.page.tell(`${summary} ${listing.messages[0].text}.`);
        return;
      }
      let told;
      if (this.editor.text.trim() === "") {
        this.editor.setText(listing.listing, { undoable: true });
        this.editor.dirty = true;
        this.editor.flush();
        told = "The listing of the boxes is in the editor: Assemble makes the same boxes.";
      } else {
        const time = new Date().toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
        await this.openNew(listing.listing, { name: `Listing of the boxes, ${time}` });
        told = `The listing of the boxes is in the editor as a source of its own, ` +
               `"${this.state.state.source.name}"; your source stays in Sources. Assemble ` +
               "makes the same boxes.";
      }
      this.showMessages([], told);
      this.page.tell(told);
    });
  }

  // ---- Links ----------------------------------------------------------------------------------

  // Puts the program into the page's address, and copies the address.
  async share() {
    const source = this.editor.text;
    const base = location.href.slice(0, location.href.length - location.hash.length);
    let fragment;
    const what = source.trim() !== "" ? "source" : "boxes";
    const boxes = this.page.simulator.boxes();
    if (what === "boxes" && !boxes) {
      this.page.tell("Share: the simulator has not started yet.");
      return;
    }
    await this.withTools("Share", async (tools) => {
      try {
        fragment = what === "source" ? await tools.pack("s", source, base) :
                                       await tools.packWords(boxes, base);
      } catch (error) {
        fragment = null;
        if (error.reason === "too large") {
          this.page.tell(`Not shared: a link holds a source of at most ` +
                         `${Math.floor(error.details.largest / 1024)} KB, and this one has ` +
                         `${Math.ceil(error.details.bytes / 1024)} KB.`);
        } else if (error.reason === "address too long") {
          this.page.tell(`Not shared: its address would be ` +
                         `${(error.details.length / 1048576).toFixed(1)} MB long, and ` +
                         "browsers open addresses of at most 2 MB: a source like this one " +
                         `may have about ${Math.floor(error.details.fits / 1024)} KB.`);
        } else {
          throw error;
        }
      }
    });
    if (!fragment) return;
    this.sharing = true;  // the page's own change of its address opens nothing
    try {
      history.replaceState(null, "", location.pathname + location.search + fragment);
    } finally {
      this.sharing = false;
    }
    const address = location.href;
    this.shareLink.value = address;
    this.shareLink.closest("label").hidden = false;
    let copied = false;
    try {
      await navigator.clipboard.writeText(address);
      copied = true;
    } catch (error) {
      // no clipboard for the page (http, or no permission): the address is shown to copy
    }
    this.shareLink.select();
    this.page.tell(`${what === "source" ? "The source is" : "The 100 boxes are"} ` +
                   `${copied ? "in the address, which is copied" :
                      "in the address: copy it from the field under the editor"} ` +
                   `(${address.length} characters). Opening it fills the editor and the boxes.`);
  }

  // Opens a shared program in the address: a source into a source of its own (the one
  // that already holds the same text, if any), assembled into the boxes; or the 100
  // words into the boxes. Asks before it replaces boxes that no Save, Load or Assemble
  // has kept.
  async openLink() {
    const fragment = location.hash;
    if (!fragment.startsWith(kLinkPrefix)) return;
    let program = null;
    await this.withTools("The link", async (tools) => {
      try {
        program = await tools.unpack(fragment);
      } catch (error) {
        if (error instanceof Cancelled) throw error;
        this.page.tell(error.reason === "too large" ?
            "The address holds a program larger than a link may carry: it is not opened." :
            "The address holds no program this page can read: it may have been cut short " +
            "when it was copied.");
      }
    });
    if (!program) return;
    if (program.kind === "w") {
      await this.page.started;  // the simulator's reader of program files
      const read = this.page.simulator.check(new TextEncoder().encode(program.text));
      if (read.message) {
        this.page.tell(`The program in the address could not be read: ${read.message}.`);
        return;
      }
      if (!await this.mayReplaceBoxes(read.words,
                                      "Replace them with the 100 boxes of the address?")) {
        this.page.tell("The boxes of the address are not loaded, as you chose.");
        return;
      }
      const refusal = whyNotNow(this.state.state);
      if (refusal) {
        this.page.tell(`The boxes of the address are not loaded: ${refusal}`);
        return;
      }
      this.page.simulator.loadBoxes(read.words, { kept: true });
      this.page.tell("The 100 boxes of the address are in the simulator.");
      return;
    }
    const same = (await this.sources.list()).find((record) => record.text === program.text);
    if (same) await this.open(same.id);
    else await this.openNew(program.text, { origin: "Shared program" });
    await this.page.started;
    await this.assemble(false);
  }
}
