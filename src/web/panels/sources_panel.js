// The sources beside the editor: the open source's name (Rename), New, Download as
// NAME.vas, Open a .vas file, and the list of every kept source (`#sources`), each with
// its name and when it was last changed, to open, rename or delete (after a question).
// The list is read afresh whenever it is shown and whenever any tab changes a source;
// the open source is panels/source.js's.

import { fileTime } from "../common/files.js";
import { untitledName } from "../storage/sources.js";


export class SourcesPanel {
  // `page`: { source (panels/source.js), state, dialogs, tell(text) }.
  constructor({ source, state, dialogs, tell }) {
    this.source = source;
    this.sources = source.sources;
    this.state = state;
    this.dialogs = dialogs;
    this.tell = tell;
    this.name = document.getElementById("source-name");
    this.list = document.getElementById("sources");
    this.details = document.getElementById("sources-panel");
    this.count = document.getElementById("sources-count");
    this.fileInput = document.getElementById("source-file");

    const on = (id, act) => document.getElementById(id).addEventListener("click", act);
    on("source-new", () => this.newSource());
    on("source-rename", () => this.rename(this.state.state.source.id));
    on("source-download", () => source.download());
    this.fileInput.addEventListener("change", async () => {
      const file = this.fileInput.files[0];
      if (file) await source.openFile(file);
      this.fileInput.value = "";
    });
    this.details.addEventListener("toggle", () => this.refresh());
    this.list.addEventListener("click", (event) => {
      const button = event.target.closest("button[data-id]");
      if (!button) return;
      const { id, act } = button.dataset;
      if (act === "open") this.open(id);
      else if (act === "rename") this.rename(id);
      else if (act === "delete") this.remove(id);
    });
    const before = this.sources.onOther;
    this.sources.onOther = (message) => {
      before(message);
      this.refresh();
    };
    state.listen((now, previous, action) => {
      if (now.source === previous.source) return;
      this.showOpen();
      // A source made, opened or renamed: the count, and the list when it is shown.
      if (action.type !== "source-kept" || now.source.name !== previous.source.name) {
        this.refresh();
      }
    });
  }

  showOpen() {
    const { id, name, rev, conflict } = this.state.state.source;
    this.name.textContent = name;
    document.getElementById("source-conflict").hidden = !conflict;
    if (conflict) {
      document.getElementById("conflict-time").textContent = fileTime(conflict.changed);
    }
    for (const item of this.list.children) {
      item.classList.toggle("open", item.dataset.id === id);
      if (item.dataset.id === id) item.querySelector(".name").textContent = name;
    }
    document.getElementById("source-rename").disabled = rev === 0;  // not kept yet
  }

  // Reads the count afresh, and the list when it is shown.
  async refresh() {
    if (!this.details.open) {
      this.count.textContent = String(await this.sources.count());
      return;
    }
    const records = await this.sources.list();
    this.count.textContent = String(records.length);
    const open = this.state.state.source.id;
    const items = document.createDocumentFragment();
    for (const record of records) {
      const item = document.createElement("li");
      item.dataset.id = record.id;
      item.classList.toggle("open", record.id === open);
      const name = document.createElement("button");
      name.type = "button";
      name.className = "name";
      name.dataset.id = record.id;
      name.dataset.act = "open";
      name.textContent = record.name;
      name.title = "Open this source";
      const time = document.createElement("time");
      time.dateTime = new Date(record.changed).toISOString();
      time.textContent = fileTime(record.changed);
      item.append(name, " ", time, " ");
      for (const [act, label] of [["rename", "Rename"], ["delete", "Delete"]]) {
        const button = document.createElement("button");
        button.type = "button";
        button.dataset.id = record.id;
        button.dataset.act = act;
        button.textContent = label;
        button.setAttribute("aria-label", `${label} ${record.name}`);
        item.append(button, " ");
      }
      items.appendChild(item);
    }
    this.list.textContent = "";
    this.list.appendChild(items);
  }

  async open(id) {
    if (await this.source.open(id)) {
      this.tell(`Opened the source "${this.state.state.source.name}".`);
      this.source.editor.focus();
    }
    this.refresh();
  }

  async newSource() {
    await this.source.flush();
    const names = (await this.sources.list()).map((record) => record.name);
    this.source.showNew(untitledName([...names, this.state.state.source.name]));
    this.tell(`A new source, "${this.state.state.source.name}": it is kept as soon as you ` +
              "type in it.");
    this.source.editor.focus();
    this.refresh();
  }

  async rename(id) {
    const record = await this.sources.get(id);
    if (!record) return;
    const name = await this.dialogs.askText(
        `A new name for the source "${record.name}" (empty: the comment of its first line):`,
        record.name, "Rename");
    if (name === null) return;
    const renamed = await this.sources.rename(id, name);
    if (renamed) {
      this.state.dispatch({ type: "source-renamed", id, name: renamed.name });
      this.tell(`Renamed to "${renamed.name}".`);
    }
    this.refresh();
  }

  async remove(id) {
    const record = await this.sources.get(id);
    if (!record) return;
    if (!await this.dialogs.ask(`Delete the source "${record.name}" from this browser? ` +
                                "Download it first to keep a copy.", "Delete")) {
      return;
    }
    const open = id === this.state.state.source.id;
    if (open) await this.source.flush();
    await this.sources.remove(id);
    if (open) {
      this.source.editor.dirty = false;
      const next = (await this.sources.list())[0];
      if (next) await this.source.open(next.id);
      else this.source.showNew(untitledName([]));
    }
    this.tell(`Deleted the source "${record.name}".`);
    this.refresh();
  }
}
