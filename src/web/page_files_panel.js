// The file controls under the screen: a program file from the computer is read as Load
// would read it and stored under a number (with a question before it replaces a stored
// file), then loaded at once with Load now; the stored files are listed, read afresh
// from the browser's storage whenever the list is opened, and each can be downloaded or
// deleted (with a question).

import { ask } from "./page_dialogs.js";
import { StorageFull } from "./page_storage.js";

const openForm = document.getElementById("open-form");
const openFile = document.getElementById("open-file");
const openNumber = document.getElementById("open-number");
const openStore = document.getElementById("open-store");
const loadNow = document.getElementById("load-now");
const stored = document.getElementById("stored");
const downloadButton = document.getElementById("download");
const deleteButton = document.getElementById("delete");

const timeOf = (date) =>
  date.toDateString() === new Date().toDateString() ?
      date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" }) :
      date.toLocaleDateString([], { day: "numeric", month: "short", year: "numeric" });

export class FilePanel {
  // `program` is the page's bridge to the simulator (page_simulator.js): check(bytes,
  // size), numberInName(name), programNumber(name), largestFile and typeKeys(names).
  // `tell(message)` shows and says a message.
  constructor(program, tell) {
    this.program = program;
    this.tell = tell;
    this.files = null;
    this.busy = false;
    this.atCommand = false;  // whether the simulator waits for a command
    this.loadNumber = 0;     // the file that Load now loads

    openFile.addEventListener("change", () => {
      const file = openFile.files[0];
      const number = file ? this.program.numberInName(file.name) : 0;
      openNumber.value = number ? String(number) : "";
    });
    openForm.addEventListener("submit", (event) => {
      event.preventDefault();
      this.store();
    });
    loadNow.addEventListener("click", () => {
      if (!this.atCommand || !this.loadNumber) return;
      this.program.typeKeys(["l", ...String(this.loadNumber), "Enter"]);
      loadNow.hidden = true;
      document.getElementById("screen").focus();
    });
    for (const event of ["focus", "pointerdown"]) {
      stored.addEventListener(event, () => this.files && this.files.refresh());
    }
    downloadButton.addEventListener("click", () => this.download());
    deleteButton.addEventListener("click", () => this.remove());
    this.showList();
  }

  // The browser's storage of the files (ProgramFiles), once the program has its files.
  attach(files) {
    this.files = files;
    files.onChange = () => this.showList();
    this.showList();
  }

  // Load now waits for the simulator to wait for a command.
  update(atCommand) {
    this.atCommand = atCommand;
    loadNow.disabled = !atCommand;
  }

  showList() {
    const files = this.files ? this.files.files : [];
    const chosen = stored.value;
    stored.textContent = "";
    for (const file of files) {
      const option = document.createElement("option");
      option.value = file.name;
      option.textContent = file.time ? `${file.name} (${timeOf(file.time)})` : file.name;
      stored.appendChild(option);
    }
    if (files.some((file) => file.name === chosen)) stored.value = chosen;
    downloadButton.disabled = deleteButton.disabled = files.length === 0;
  }

  async store() {
    if (this.busy || !this.files) return;
    const file = openFile.files[0];
    const number = Number(openNumber.value);
    if (!file) {
      this.tell("Choose a program file first.");
      return;
    }
    if (openNumber.value === "" || !Number.isInteger(number) ||
        this.program.programNumber(`${number}.OBJ`) !== number) {
      this.tell("Give the file a number from 1 to 9999.");
      openNumber.focus();
      return;
    }
    const name = number + ".OBJ";
    this.busy = true;
    openStore.disabled = true;
    try {
      // Never more than Load would read, and one byte over to tell a file too large.
      const bytes = new Uint8Array(
          await file.slice(0, this.program.largestFile + 1).arrayBuffer());
      const refusal = this.program.check(bytes, file.size).message;
      if (refusal) {
        this.tell(`Not stored: Load would refuse ${file.name}: ${refusal}.`);
        return;
      }
      await this.files.refresh();
      if (this.files.files.some((stored) => stored.name === name) &&
          !await ask(`Replace the stored ${name} with ${file.name}?`, "Replace")) {
        this.tell(`Nothing stored: ${name} is as it was.`);
        openStore.focus();
        return;
      }
      await this.files.store(name, bytes);
      stored.value = name;
      this.loadNumber = number;
      loadNow.textContent = "Load now";
      loadNow.setAttribute("aria-label", `Load ${name} now`);
      loadNow.hidden = false;
      this.update(this.atCommand);
      this.tell(`Stored as ${name}: Load now loads it, as L ${number} Enter does.`);
      loadNow.focus();
    } catch (error) {
      this.tell(error instanceof StorageFull ?
          `Not stored: the browser's storage for this page is full. Download and delete ` +
          `stored files you no longer need, then store ${file.name} again.` :
          `Not stored: ${name} could not be kept (${error.message}).`);
    } finally {
      this.busy = false;
      openStore.disabled = false;
    }
  }

  async download() {
    const name = stored.value;
    if (!name || !this.files) return;
    let bytes = null;
    try {
      bytes = await this.files.read(name);
    } catch (error) {
      this.tell(`${name} could not be read (${error.message}).`);
      return;
    }
    if (!bytes) {
      this.tell(`${name} is no longer stored.`);
      this.files.refresh();
      return;
    }
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }

  async remove() {
    const name = stored.value;
    if (!name || !this.files) return;
    if (!await ask(`Delete ${name} from this browser? Download it first to keep a copy.`,
                   "Delete")) {
      deleteButton.focus();
      return;
    }
    try {
      await this.files.remove(name);
      if (this.loadNumber && name === this.loadNumber + ".OBJ") loadNow.hidden = true;
      this.tell(`Deleted ${name}.`);
    } catch (error) {
      this.tell(`${name} could not be deleted (${error.message}).`);
    }
    (stored.options.length ? stored : openFile).focus();
  }
}
