// The studio beside the screen: a source editor whose text is kept in the browser's
// storage as it is typed, Assemble (and Assemble and save as n.OBJ), the listing of the
// boxes, and Share, which puts the program into the page's address. The assembler, the
// listing and the program file's text come from the page's second WebAssembly module
// (veldan-studio.js and .wasm, the C++ of veldan-asm), loaded when first used.
//
// A shared address ends in #p= and the program, compressed (deflate) and written in
// base64url: the letter "s" and a source, or "w" and the program file of the 100 words.
// Nothing is sent anywhere: the fragment stays in the browser.

import { ask } from "./page_dialogs.js";
import { TabRecords } from "./page_recovery.js";
import { StorageFull } from "./page_storage.js";

const kSources = "veldan.sources";   // localStorage: each tab's source { time, text }
const kLinkDone = "veldan.link";     // sessionStorage: the shared address already opened
const kLinkPrefix = "#p=";
const kLargestShared = 1 << 20;      // the most bytes a shared program unpacks to

// ---- The second module --------------------------------------------------------------------

let loading = null;

// The studio's module: resolves to { assemble(text), listing(words), programText(words),
// grading() }, loading veldan-studio.js on the first call.
export function studio() {
  if (!loading) {
    loading = import("./veldan-studio.js").then(({ default: create }) => create())
        .then((module) => new Studio(module));
    loading.catch(() => { loading = null; });
  }
  return loading;
}

class Studio {
  constructor(module) {
    this.m = module;
  }

  // Calls `use` with a copy of `bytes` (a Uint8Array) in the module's memory.
  withBytes(bytes, use) {
    const pointer = this.m._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) throw new Error("no memory for the studio");
    try {
      this.m.HEAPU8.set(bytes, pointer);
      return use(pointer, bytes.length);
    } finally {
      this.m._free(pointer);
    }
  }

  withText(text, use) {
    return this.withBytes(new TextEncoder().encode(text + "\0"), (pointer) => use(pointer));
  }

  withWords(words, use) {
    const pointer = this.m._malloc(2 * words.length);
    if (pointer === 0) throw new Error("no memory for the studio");
    try {
      this.m.HEAP16.set(words, pointer >> 1);
      return use(pointer);
    } finally {
      this.m._free(pointer);
    }
  }

  // The text the module made at `pointer`, which is then freed.
  taken(pointer) {
    if (pointer === 0) throw new Error("no memory for the studio");
    try {
      return this.m.UTF8ToString(pointer);
    } finally {
      this.m._free(pointer);
    }
  }

  // { filled, words, messages: [] } or { messages: [{ line, column, text }] }.
  assemble(source) {
    const bytes = new TextEncoder().encode(source);
    return JSON.parse(this.taken(this.withBytes(bytes, (pointer, size) =>
        this.m._studio_assemble(pointer, size))));
  }

  // { listing, messages: [] } or { messages: [{ text }] }.
  listing(words) {
    return JSON.parse(this.taken(this.withWords(words, (pointer) =>
        this.m._studio_listing(pointer))));
  }

  // The program file of `words`, as Save writes it.
  programText(words) {
    return this.taken(this.withWords(words, (pointer) => this.m._studio_program_text(pointer)));
  }

  get largestFile() {
    return this.m._studio_largest_file();
  }

  // A grading, as veldan-run --check grades (studio.h); delete() when done.
  grading() {
    const m = this.m;
    const studio = this;
    const handle = m._studio_grading_new();
    return {
      cases(name, bytes) {
        return studio.withText(name, (namePointer) => studio.taken(studio.withBytes(bytes,
            (pointer, size) => m._studio_grading_cases(handle, namePointer, pointer, size))));
      },
      file(name, bytes) {
        studio.withText(name, (namePointer) => studio.withBytes(bytes, (pointer, size) =>
            m._studio_grading_file(handle, namePointer, pointer, size)));
      },
      words(name, words) {
        studio.withText(name, (namePointer) => studio.withWords(words, (pointer) =>
            m._studio_grading_words(handle, namePointer, pointer)));
      },
      report: (format) => studio.taken(m._studio_grading_report(handle, format)),
      messages: () => studio.taken(m._studio_grading_messages(handle)),
      delete: () => m._studio_grading_delete(handle),
    };
  }
}

// ---- Sharing ------------------------------------------------------------------------------

async function streamBytes(stream, limit) {
  const reader = stream.getReader();
  const chunks = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) break;
    size += value.length;
    if (size > limit) {
      reader.cancel();
      throw new Error("too large");
    }
    chunks.push(value);
  }
  const bytes = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    bytes.set(chunk, at);
    at += chunk.length;
  }
  return bytes;
}

function base64url(bytes) {
  let binary = "";
  for (let i = 0; i < bytes.length; i += 0x8000) {
    binary += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(binary).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

function fromBase64url(text) {
  const binary = atob(text.replace(/-/g, "+").replace(/_/g, "/"));
  return Uint8Array.from(binary, (ch) => ch.charCodeAt(0));
}

// The fragment that holds `kind` ("s" or "w") and `text`.
async function packProgram(kind, text) {
  const stream = new Blob([kind + text]).stream().pipeThrough(new CompressionStream("deflate-raw"));
  return kLinkPrefix + base64url(await streamBytes(stream, Infinity));
}

// What a fragment holds: { kind, text }; throws when it is no program of this page.
async function unpackProgram(fragment) {
  const bytes = fromBase64url(fragment.slice(kLinkPrefix.length));
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  const text = new TextDecoder("utf-8", { fatal: true })
      .decode(await streamBytes(stream, kLargestShared));
  const kind = text.slice(0, 1);
  if (kind !== "s" && kind !== "w") throw new Error("no program");
  return { kind, text: text.slice(1) };
}

// ---- The source in the browser's storage ----------------------------------------------------

const sourceRecords = new TabRecords(kSources, (entry) => typeof entry.text === "string");

// Each tab keeps its own source, so that two tabs never overwrite each other's; a new
// tab starts with the newest source of any tab (one closed meanwhile, say).
class SourceStore {
  constructor(tab) {
    this.tab = tab;
    this.kept = true;  // whether the last change is in the storage
  }

  // The source to start with.
  initial() {
    const own = sourceRecords.own(this.tab);
    if (own) return own.text;
    const newest = sourceRecords.newest((entry) => entry.text !== "");
    return newest ? newest.text : "";
  }

  // Keeps `text` as this tab's source; returns whether the storage took it.
  keep(text) {
    this.kept = sourceRecords.put(this.tab, { text });
    return this.kept;
  }
}

// ---- The editor ---------------------------------------------------------------------------

// The offset in `text` (a string) of line `line`, byte column `column` (both from 1), as
// the assembler counts them in the text's UTF-8.
function offsetOf(text, line, column) {
  let start = 0;
  for (let n = 1; n < line; ++n) {
    const end = text.indexOf("\n", start);
    if (end < 0) return text.length;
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
  return at;
}

export class Editor {
  // `page`: { boxes(), loadBoxes(words) -> "" or why not, check(bytes) -> { words } or
  // { message }, started (a promise: the simulator has started), files(), saved(words),
  // tell(text), tab }: the page's side (page.js).
  constructor(page) {
    this.page = page;
    this.source = document.getElementById("source");
    this.numbers = document.getElementById("line-numbers");
    this.messages = document.getElementById("asm-messages");
    this.saveNumber = document.getElementById("save-number");
    this.shareLink = document.getElementById("share-link");
    this.store = new SourceStore(page.tab);
    this.busy = false;

    this.source.value = this.store.initial();
    this.showLineNumbers();
    this.source.addEventListener("input", () => {
      this.showLineNumbers();
      const wasKept = this.store.kept;
      if (!this.store.keep(this.source.value) && wasKept) {
        page.tell("The browser's storage for this page is full: the source is no longer kept " +
                  "as you type. Download and delete stored files you no longer need.");
      }
    });
    this.source.addEventListener("scroll", () => {
      this.numbers.scrollTop = this.source.scrollTop;
    });
    this.source.addEventListener("keydown", (event) => {
      if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
        event.preventDefault();
        this.assemble(false);
      }
    });
    document.getElementById("assemble").addEventListener("click", () => this.assemble(false));
    document.getElementById("assemble-save").addEventListener("click", () => this.assemble(true));
    document.getElementById("listing").addEventListener("click", () => this.listing());
    document.getElementById("share").addEventListener("click", () => this.share());
    this.messages.addEventListener("click", (event) => {
      const item = event.target.closest("button[data-line]");
      if (item) this.goTo(Number(item.dataset.line), Number(item.dataset.column));
    });
    window.addEventListener("hashchange", () => this.openLink());
  }

  // Whether the source could not be kept (the page then asks before it is left).
  get unkept() {
    return !this.store.kept;
  }

  showLineNumbers() {
    const count = this.source.value.split("\n").length;
    if (this.numbers.childElementCount === count) return;
    let text = "";
    for (let n = 1; n <= count; ++n) text += n + "\n";
    this.numbers.textContent = text;
    this.numbers.scrollTop = this.source.scrollTop;
  }

  // Puts `text` into the editor, where Undo can take it back, and keeps it.
  replaceSource(text) {
    this.source.focus();
    this.source.select();
    if (!document.execCommand || !document.execCommand("insertText", false, text)) {
      this.source.value = text;
    }
    this.source.setSelectionRange(0, 0);
    this.source.scrollTop = 0;
    this.showLineNumbers();
    this.store.keep(this.source.value);
  }

  goTo(line, column) {
    const at = offsetOf(this.source.value, line, column);
    this.source.focus();
    this.source.setSelectionRange(at, at);
    // The caret's line into view: the rows above it at the editor's line height.
    const lineHeight = parseFloat(getComputedStyle(this.source).lineHeight) || 18;
    const top = (line - 1) * lineHeight;
    if (top < this.source.scrollTop || top > this.source.scrollTop + this.source.clientHeight -
        2 * lineHeight) {
      this.source.scrollTop = Math.max(0, top - this.source.clientHeight / 3);
    }
  }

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

  async withStudio(what, work) {
    if (this.busy) return;
    this.busy = true;
    try {
      await work(await studio());
    } catch (error) {
      this.page.tell(`${what}: the studio could not be loaded (${error.message}).`);
    } finally {
      this.busy = false;
    }
  }

  // Assembles the source into the boxes; with `save`, stores it as n.OBJ too.
  assemble(save) {
    let name = "";
    if (save) {
      const number = Number(this.saveNumber.value);
      if (this.saveNumber.value === "" || !Number.isInteger(number) || number < 1 ||
          number > 9999) {
        this.page.tell("Give the file a number from 1 to 9999.");
        this.saveNumber.focus();
        return Promise.resolve();
      }
      name = number + ".OBJ";
    }
    return this.withStudio("Assemble", async (tools) => {
      const assembly = tools.assemble(this.source.value);
      const count = assembly.messages.length;
      if (count > 0) {
        const errors = assembly.messages.filter((message) => !/^\d+:\d+: note: /.test(message.text));
        const summary = `Not assembled: ${errors.length} ${errors.length === 1 ? "error" : "errors"}; ` +
                        "the boxes are unchanged.";
        this.showMessages(assembly.messages, summary);
        this.page.tell(`${summary} The first: ${assembly.messages[0].text}.`);
        return;
      }
      const filled = `${assembly.filled} ${assembly.filled === 1 ? "box" : "boxes"} filled`;
      let told = "";
      const refusal = this.page.loadBoxes(assembly.words);
      told = refusal ? `Assembled (${filled}), but the boxes are unchanged: ${refusal}` :
                       `Assembled: ${filled}.`;
      if (save) {
        const bytes = new TextEncoder().encode(tools.programText(assembly.words));
        told += " " + await this.saveAs(name, bytes, assembly.words);
      }
      this.showMessages([], told);
      this.page.tell(told);
    });
  }

  // Stores the program file `bytes` as `name`; what it did, in words.
  async saveAs(name, bytes, words) {
    const files = this.page.files();
    if (!files) return `Not saved: the program files are not ready yet.`;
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
      this.page.saved(words);
      return `Saved as ${name}.`;
    } catch (error) {
      return error instanceof StorageFull ?
          `Not saved: the browser's storage for this page is full, and ${name} is as it was.` :
          `Not saved: ${name} could not be kept (${error.message}).`;
    }
  }

  // The listing of the boxes into the editor.
  listing() {
    return this.withStudio("Listing", async (tools) => {
      const boxes = this.page.boxes();
      if (!boxes) {
        this.page.tell("Listing: the simulator has not started yet.");
        return;
      }
      const listing = tools.listing(boxes);
      if (listing.messages.length > 0) {
        const summary = "No listing: " + (listing.messages.length === 1 ? "a box holds" :
                                          "boxes hold") + " a value that no statement writes.";
        this.showMessages(listing.messages, summary);
        this.page.tell(`${summary} ${listing.messages[0].text}.`);
        return;
      }
      const current = this.source.value;
      if (current.trim() !== "" && current !== listing.listing &&
          !await ask("Replace the source in the editor with the listing of the boxes? " +
                     "Undo (Ctrl+Z) in the editor brings it back.", "Replace")) {
        document.getElementById("listing").focus();
        return;
      }
      this.replaceSource(listing.listing);
      const told = "The listing of the boxes is in the editor: Assemble makes the same boxes.";
      this.showMessages([], told);
      this.page.tell(told);
    });
  }

  // Puts the program into the page's address, and copies the address.
  async share() {
    let fragment;
    const source = this.source.value;
    try {
      if (source.trim() !== "") {
        fragment = await packProgram("s", source);
      } else {
        const boxes = this.page.boxes();
        if (!boxes) {
          this.page.tell("Share: the simulator has not started yet.");
          return;
        }
        const tools = await studio();
        fragment = await packProgram("w", tools.programText(boxes));
      }
    } catch (error) {
      this.page.tell(`Share: the program could not be packed (${error.message}).`);
      return;
    }
    history.replaceState(null, "", location.pathname + location.search + fragment);
    this.noteOpened(fragment);
    const address = location.href;
    this.shareLink.value = address;
    this.shareLink.closest("label").hidden = false;
    const what = source.trim() !== "" ? "The source is" : "The 100 boxes are";
    let copied = false;
    try {
      await navigator.clipboard.writeText(address);
      copied = true;
    } catch (error) {
      // no clipboard for the page (http, or no permission): the address is shown to copy
    }
    this.shareLink.select();
    this.page.tell(`${what} ${copied ? "in the address, which is copied" :
                   "in the address: copy it from the field under the editor"} ` +
                   `(${address.length} characters). Opening it fills the editor and the boxes.`);
  }

  noteOpened(fragment) {
    try {
      sessionStorage.setItem(kLinkDone, fragment);
    } catch (error) {
      // the address is then opened again on a reload, which asks before it replaces a source
    }
  }

  // Opens a shared program in the address: fills the editor and assembles it, or puts the
  // 100 words into the boxes. A tab opens each address once: a reload keeps what was
  // typed since.
  async openLink() {
    const fragment = location.hash;
    if (!fragment.startsWith(kLinkPrefix)) return;
    let done = null;
    try {
      done = sessionStorage.getItem(kLinkDone);
    } catch (error) {
      // no sessionStorage: the address is opened anew
    }
    if (done === fragment) return;
    this.noteOpened(fragment);
    let program;
    try {
      program = await unpackProgram(fragment);
    } catch (error) {
      this.page.tell("The address holds no program this page can read: it may have been cut " +
                     "short when it was copied.");
      return;
    }
    if (program.kind === "w") {
      await this.page.started;  // the simulator's reader of program files
      const read = this.page.check(new TextEncoder().encode(program.text));
      if (read.message) {
        this.page.tell(`The program in the address could not be read: ${read.message}.`);
        return;
      }
      const refusal = this.page.loadBoxes(read.words);
      this.page.tell(refusal ? `The boxes of the address are not loaded: ${refusal}` :
                               "The 100 boxes of the address are in the simulator.");
      return;
    }
    const current = this.source.value;
    if (current.trim() !== "" && current !== program.text &&
        !await ask("Replace the source in the editor with the program of this address? " +
                   "Undo (Ctrl+Z) in the editor brings it back.", "Replace")) {
      return;
    }
    this.replaceSource(program.text);
    await this.assemble(false);
  }
}
