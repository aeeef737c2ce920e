// Assembling beside the screen: Assemble the source into the boxes, Assemble and save as
// n.OBJ, and the listing of the boxes into the editor, worked out by the studio's worker
// (studio/tools.js), with the assembler's messages, each a button that puts the caret
// there (#asm-messages). Nothing here replaces work without asking: boxes that no Save,
// Load or Assemble has kept are replaced only after a question, and a source is never
// replaced (a listing opens a source of its own, unless the open one is empty).

import { boxesAtRisk, whyNotNow } from "../host/session.js";
import { StorageFull } from "../storage/program_files.js";
import { Cancelled } from "../studio/tools.js";

const sameWords = (a, b) => a.length === b.length && a.every((word, i) => word === b[i]);

const kReplaceBoxes = "The boxes hold a program that no Save, Load or Assemble has kept. ";

export class Assembly {
  // `page`: { state (PageState), simulator (host/simulator.js), tools (studio/tools.js),
  // source (panels/source.js), dialogs, files() (the program files), tell(text) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.messages = document.getElementById("asm-messages");
    this.saveNumber = document.getElementById("save-number");
    const on = (id, act) => document.getElementById(id).addEventListener("click", act);
    on("assemble", () => this.assemble(false));
    on("assemble-save", () => this.assemble(true));
    on("listing", () => this.listing());
    this.messages.addEventListener("click", (event) => {
      const item = event.target.closest("button[data-line]");
      if (item) this.page.source.editor.goTo(Number(item.dataset.line), Number(item.dataset.column));
    });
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
    return this.page.dialogs.ask(kReplaceBoxes + question, "Replace");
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
      const assembly = await tools.assemble(this.page.source.editor.text);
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
        this.assembled(assembly.words, assembly.lines);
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
        if (!same && !await this.page.dialogs.ask(`Replace the stored ${name} with this program?`,
                                                   "Replace")) {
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
      if (this.page.source.editor.text.trim() === "") {
        this.page.source.editor.setText(listing.listing, { undoable: true });
        this.page.source.editor.dirty = true;
        this.page.source.editor.flush();
        told = "The listing of the boxes is in the editor: Assemble makes the same boxes.";
      } else {
        const time = new Date().toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
        await this.page.source.openNew(listing.listing, { name: `Listing of the boxes, ${time}` });
        told = `The listing of the boxes is in the editor as a source of its own, ` +
               `"${this.state.state.source.name}"; your source stays in Sources. Assemble ` +
               "makes the same boxes.";
      }
      this.showMessages([], told);
      this.page.tell(told);
    });
  }

  // An Assemble has put `words` into the boxes, with each box's source line (`lines`, 0 for
  // none): the map that the debugger marks the line at PC with, and that breakpoints on
  // lines follow (the editor's line handles follow their lines as the source is edited).
  assembled(words, lines) {
    const cm = this.page.source.editor.cm;
    const handles = lines.map((line) => (line > 0 ? cm.getLineHandle(line - 1) : null));
    this.state.dispatch({ type: "source-assembled", words: Array.from(words), handles });
  }

  // Opens `text` (a link's source, an example) as the source that already holds the same
  // text, or else as a source of its own that came from `origin`, named `name` (or by its
  // first line), and assembles it into the boxes.
  async openAndAssemble(text, origin, name = undefined) {
    await this.page.source.openText(text, origin, name);
    await this.page.simulator.started;
    await this.assemble(false);
  }
}
