// The program files under the screen: a program file from the computer is read as Load
// would read it and stored under a number (with a question before it replaces a stored
// file), then loaded at once with Load now; the stored files are listed, read afresh
// from the browser's storage whenever the list is opened, and each can be downloaded or
// deleted (with a question). What the simulator's own Save and Load did is told on the
// status line: a Save the storage refused, a Load of a file that is not there or that
// Load refuses.
//
//   files   the stored files ([{ name, number, time }]), the number that Load now loads
//           (0 when it is hidden), whether a file is being stored, and a Load that has
//           read its file ({ name, bytes }) until the simulator has carried it out

import { download, fileTime } from "../common/files.js";
import { atCommand } from "../host/session.js";
import { StorageFull } from "../storage/program_files.js";

export const filesSlice = {
  name: "files",
  initial: { list: [], loadNow: 0, storing: false, reading: null },
  on: {
    "files-listed": (files, { list }) => ({ ...files, list }),
    "file-storing": (files, { storing }) => ({ ...files, storing }),
    "file-stored": (files, { number }) => ({ ...files, loadNow: number }),
    "file-deleted": (files, { name }) =>
      (name === `${files.loadNow}.OBJ` ? { ...files, loadNow: 0 } : files),
    "load-now-used": (files) => ({ ...files, loadNow: 0 }),
    "load-read": (files, { name, bytes }) => ({ ...files, reading: { name, bytes } }),
    "load-settled": (files) => ({ ...files, reading: null }),
  },
};

const $ = (id) => document.getElementById(id);

export class FilePanel {
  // `page`: { state, simulator (host/simulator.js: check(bytes, size), numberInName(name),
  // programNumber(name), largestFile, boxes(), typeKeys(names)), dialogs, screen (for the
  // bell), tell(message) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.state.register(filesSlice);
    this.files = null;
    const simulator = page.simulator;

    $("open-file").addEventListener("change", () => {
      const file = $("open-file").files[0];
      const number = file ? simulator.numberInName(file.name) : 0;
      $("open-number").value = number ? String(number) : "";
    });
    $("open-form").addEventListener("submit", (event) => {
      event.preventDefault();
      this.store();
    });
    $("load-now").addEventListener("click", () => {
      const { loadNow } = this.state.state.files;
      if (!atCommand(this.state.state) || !loadNow) return;
      simulator.typeKeys(["l", ...String(loadNow), "Enter"]);
      this.state.dispatch({ type: "load-now-used" });
      $("screen").focus();
    });
    for (const event of ["focus", "pointerdown"]) {
      $("stored").addEventListener(event, () => this.files && this.files.refresh());
    }
    $("download").addEventListener("click", () => this.download());
    $("delete").addEventListener("click", () => this.remove());
    this.state.on("simulator-wait", () => this.settleLoad());
    this.state.listen((now, previous) => this.follow(now, previous));
    this.showList([]);
  }

  // The browser's storage of the files (ProgramFiles), once the program has its files.
  attach(files) {
    this.files = files;
    files.onChange = () => this.state.dispatch({ type: "files-listed", list: files.files });
    files.onSave = (name, done) => this.saved(name, done);
    files.onLoadRead = (name, bytes) => this.state.dispatch({ type: "load-read", name, bytes });
    this.state.dispatch({ type: "files-listed", list: files.files });
  }

  follow(now, previous) {
    const files = now.files;
    if (files === previous.files && now.simulator === previous.simulator) return;
    if (files.list !== previous.files.list) this.showList(files.list);
    $("open-store").disabled = files.storing;
    $("load-now").hidden = files.loadNow === 0;
    $("load-now").disabled = !atCommand(now);
    if (files.loadNow !== previous.files.loadNow && files.loadNow) {
      $("load-now").textContent = "Load now";
      $("load-now").setAttribute("aria-label", `Load ${files.loadNow}.OBJ now`);
    }
  }

  showList(list) {
    const stored = $("stored");
    const chosen = stored.value;
    stored.textContent = "";
    for (const file of list) {
      const option = document.createElement("option");
      option.value = file.name;
      option.textContent = file.time ? `${file.name} (${fileTime(file.time)})` : file.name;
      stored.appendChild(option);
    }
    if (list.some((file) => file.name === chosen)) stored.value = chosen;
    $("download").disabled = $("delete").disabled = list.length === 0;
  }

  // ---- The simulator's Save and Load ------------------------------------------------------

  // The program has saved `name`; `done` settles once the storage has it.
  saved(name, done) {
    const before = this.state.state.boxes.baseline;
    this.state.dispatch({ type: "boxes-kept", words: this.page.simulator.boxes() });
    done.then(() => this.page.tell(`Saved as ${name}.`), (error) => {
      this.state.dispatch({ type: "boxes-unkept", baseline: before });
      this.page.screen.bell();
      this.page.tell(error instanceof StorageFull ?
          `Not saved: the browser's storage for this page is full, and ${name} is as it ` +
          `was. Download and delete stored files you no longer need, then save again.` :
          `Not saved: ${name} could not be kept (${error.message}).`);
    });
  }

  // A Load has ended: what it did, on the status line.
  settleLoad() {
    const reading = this.state.state.files.reading;
    if (!reading) return;
    this.state.dispatch({ type: "load-settled" });
    const { name, bytes } = reading;
    if (!bytes) {
      this.page.tell(`Load: there is no file ${name}.`);
      return;
    }
    const read = this.page.simulator.check(bytes);
    if (read.message) {
      this.page.tell(`Load: ${name}: ${read.message}.`);
      return;
    }
    const boxes = this.page.simulator.boxes();
    if (boxes && boxes.every((word, i) => word === read.words[i])) {
      this.state.dispatch({ type: "boxes-kept", words: boxes });
      this.page.tell(`Loaded ${name}.`);
    }
  }

  // ---- The controls ---------------------------------------------------------------------

  async store() {
    if (this.state.state.files.storing || !this.files) return;
    const file = $("open-file").files[0];
    const number = Number($("open-number").value);
    if (!file) {
      this.page.tell("Choose a program file first.");
      return;
    }
    if ($("open-number").value === "" || !Number.isInteger(number) ||
        this.page.simulator.programNumber(`${number}.OBJ`) !== number) {
      this.page.tell("Give the file a number from 1 to 9999.");
      $("open-number").focus();
      return;
    }
    const name = number + ".OBJ";
    this.state.dispatch({ type: "file-storing", storing: true });
    try {
      // Never more than Load would read, and one byte over to tell a file too large.
      const bytes = new Uint8Array(
          await file.slice(0, this.page.simulator.largestFile + 1).arrayBuffer());
      const refusal = this.page.simulator.check(bytes, file.size).message;
      if (refusal) {
        this.page.tell(`Not stored: Load would refuse ${file.name}: ${refusal}.`);
        return;
      }
      await this.files.refresh();
      if (this.files.files.some((stored) => stored.name === name) &&
          !await this.page.dialogs.ask(`Replace the stored ${name} with ${file.name}?`,
                                       "Replace")) {
        this.page.tell(`Nothing stored: ${name} is as it was.`);
        $("open-store").focus();
        return;
      }
      await this.files.store(name, bytes);
      $("stored").value = name;
      this.state.dispatch({ type: "file-stored", number });
      this.page.tell(`Stored as ${name}: Load now loads it, as L ${number} Enter does.`);
      $("load-now").focus();
    } catch (error) {
      this.page.tell(error instanceof StorageFull ?
          `Not stored: the browser's storage for this page is full. Download and delete ` +
          `stored files you no longer need, then store ${file.name} again.` :
          `Not stored: ${name} could not be kept (${error.message}).`);
    } finally {
      this.state.dispatch({ type: "file-storing", storing: false });
    }
  }

  async download() {
    const name = $("stored").value;
    if (!name || !this.files) return;
    let bytes = null;
    try {
      bytes = await this.files.read(name);
    } catch (error) {
      this.page.tell(`${name} could not be read (${error.message}).`);
      return;
    }
    if (!bytes) {
      this.page.tell(`${name} is no longer stored.`);
      this.files.refresh();
      return;
    }
    download(name, bytes, "application/octet-stream");
  }

  async remove() {
    const name = $("stored").value;
    if (!name || !this.files) return;
    if (!await this.page.dialogs.ask(`Delete ${name} from this browser? Download it first to ` +
                                     "keep a copy.", "Delete")) {
      $("delete").focus();
      return;
    }
    try {
      await this.files.remove(name);
      this.state.dispatch({ type: "file-deleted", name });
      this.page.tell(`Deleted ${name}.`);
    } catch (error) {
      this.page.tell(`${name} could not be deleted (${error.message}).`);
    }
    ($("stored").options.length ? $("stored") : $("open-file")).focus();
  }
}
