// The program files of the page: kept in the browser's storage (IndexedDB), one record a
// file, and mirrored into the program's directory, where Save and Load find them as on
// any disk. Nothing ever copies a tab's whole directory over the storage: a Save writes
// its one file, a deletion removes its one record, and the mirror is read afresh from
// the storage whenever any tab has changed it, before the program goes on. So a file
// saved in any tab stays whatever the other tabs do; of two saves of one number, the
// later one wins, as on a disk.
//
// The records are those that earlier versions of the page kept (Emscripten's IDBFS):
// database "/veldan", store FILE_DATA, key the file's path, value { timestamp, mode,
// contents }. Every tab of the page notes each change under kChanged in localStorage,
// which tells the other tabs (its "storage" event) and lets a tab see at once, without
// waiting for the storage, whether its mirror is still current.

const kDatabase = "/veldan";
const kVersion = 21;
const kStore = "FILE_DATA";
const kChanged = "veldan.files.changed";
const kFileMode = 0o100666;

// A write the browser refused because the storage for the page is full.
export class StorageFull extends Error {
  constructor(cause) {
    super("the browser's storage for this page is full");
    this.cause = cause;
  }
}

function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The result of an IndexedDB request, as a promise.
export function requestDone(request) {
  return new Promise((resolve, reject) => {
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error);
  });
}

// The end of an IndexedDB transaction, as a promise: StorageFull when the browser refused
// it for want of room.
export function transactionDone(transaction) {
  return new Promise((resolve, reject) => {
    transaction.oncomplete = () => resolve();
    transaction.onabort = () => {
      const error = transaction.error;
      reject(error && error.name === "QuotaExceededError" ? new StorageFull(error) :
             error || new Error("the browser's storage refused the change"));
    };
  });
}

function readToken() {
  try {
    return localStorage.getItem(kChanged);
  } catch (error) {
    return null;  // no localStorage: changes elsewhere show on the next refresh
  }
}

export class ProgramFiles {
  // `fs` is the program's file system (Module.FS), `directory` the program's current
  // directory, `programNumber(name)` the number of a program file name or 0.
  constructor(fs, directory, programNumber) {
    this.fs = fs;
    this.directory = directory;
    this.programNumber = programNumber;
    this.db = null;
    this.kept = false;     // whether the storage keeps the files (false: this page only)
    this.files = [];       // [{ name, number, time }] by number, as last read
    this.seen = undefined; // the change token of the storage as last read
    this.writing = new Set();  // names being written, which a refresh leaves alone
    this.ownAccess = false;
    this.chain = Promise.resolve();
    this.queued = null;
    // Told what happened: onChange() when the list has changed; onSave(name, done) when
    // the program has saved a file, `done` settling once the storage has it;
    // onLoadRead(name, bytes) when the program reads a file to load it (bytes null when
    // there is none).
    this.onChange = () => {};
    this.onSave = () => {};
    this.onLoadRead = () => {};
    this.watchProgram();
    window.addEventListener("storage", (event) => {
      if (event.key === kChanged) this.refresh();
    });
    document.addEventListener("visibilitychange", () => {
      if (document.visibilityState === "visible") this.refresh();
    });
  }

  // Opens the storage and fills the directory from it. Resolves to whether the browser
  // keeps the files; where it does not, they last as long as the page.
  async open() {
    try {
      const request = indexedDB.open(kDatabase, kVersion);
      request.onupgradeneeded = () => {
        const db = request.result;
        const store = db.objectStoreNames.contains(kStore) ?
            request.transaction.objectStore(kStore) : db.createObjectStore(kStore);
        if (!store.indexNames.contains("timestamp")) {
          store.createIndex("timestamp", "timestamp", { unique: false });
        }
      };
      this.db = await requestDone(request);
      // Another version of the page wants the database: let it have it.
      this.db.onversionchange = () => this.db.close();
      this.kept = true;
    } catch (error) {
      this.db = null;
    }
    await this.refresh();
    return this.kept;
  }

  // Whether no tab has changed the storage since the directory was last filled from it.
  isCurrent() {
    return !this.db || readToken() === this.seen;
  }

  // Whether writes are on their way to the storage.
  get pending() {
    return this.writing.size;
  }

  // Reads the storage afresh into the directory and the list. Refreshes asked for while
  // one waits to start are the same one.
  refresh() {
    if (!this.queued) {
      this.queued = this.chain.then(() => {
        this.queued = null;
        return this.readAll();
      });
      this.chain = this.queued.catch(() => {});
    }
    return this.queued;
  }

  // Stores `bytes` as `name` (a program file name), replacing a stored file of that name.
  // Rejects with StorageFull or another error, changing nothing.
  async store(name, bytes) {
    await this.write(name, bytes);
    this.own(() => this.fs.writeFile(this.path(name), bytes));
    await this.refresh();
  }

  // Removes the stored file `name`.
  async remove(name) {
    if (this.db) {
      const transaction = this.db.transaction(kStore, "readwrite");
      transaction.objectStore(kStore).delete(this.path(name));
      await transactionDone(transaction);
      this.noteChange();
    }
    try {
      this.fs.unlink(this.path(name));
    } catch (error) {
      // already gone from the directory
    }
    await this.refresh();
  }

  // The bytes of the stored file `name` as the storage holds them now, or null.
  async read(name) {
    if (!this.db) return this.bytesOf(name);
    const transaction = this.db.transaction(kStore, "readonly");
    const record = await requestDone(transaction.objectStore(kStore).get(this.path(name)));
    return record && record.contents ? new Uint8Array(record.contents) : null;
  }

  // ---- Inside ---------------------------------------------------------------------------

  path(name) {
    return this.directory + "/" + name;
  }

  // The program file name of `path` when it names one in the directory; "" otherwise.
  nameIn(path) {
    if (typeof path !== "string") return "";
    const parts = [];
    const full = path.startsWith("/") ? path : this.fs.cwd() + "/" + path;
    for (const part of full.split("/")) {
      if (part === "" || part === ".") continue;
      if (part === "..") parts.pop();
      else parts.push(part);
    }
    const name = parts.pop();
    if ("/" + parts.join("/") !== this.directory || !name) return "";
    return this.programNumber(name) > 0 ? name : "";
  }

  // Calls `use` with the page's own access to the directory, which is not the program's.
  own(use) {
    const was = this.ownAccess;
    this.ownAccess = true;
    try {
      return use();
    } finally {
      this.ownAccess = was;
    }
  }

  // The bytes of `name` in the directory, or null.
  bytesOf(name) {
    return this.own(() => {
      try {
        return this.fs.readFile(this.path(name));
      } catch (error) {
        return null;
      }
    });
  }

  // Sees what the program itself does with its files: Save ends with the new file
  // renamed over the name (files/program_disk.cc), and Load opens the file to read it.
  watchProgram() {
    const fs = this.fs;
    const rename = fs.rename;
    fs.rename = (from, to) => {
      rename.call(fs, from, to);
      const name = this.nameIn(to);
      if (name) this.onSave(name, this.saved(name));
    };
    const open = fs.open;
    fs.open = (path, flags, ...rest) => {
      const name = this.ownAccess || (flags & 3) !== 0 ? "" : this.nameIn(path);
      if (!name) return open.call(fs, path, flags, ...rest);
      let stream;
      try {
        stream = open.call(fs, path, flags, ...rest);
      } catch (error) {
        this.onLoadRead(name, null);
        throw error;
      }
      this.onLoadRead(name, this.bytesOf(name));
      return stream;
    };
  }

  // The program has saved `name`: the storage gets the file. Where it refuses, the
  // directory is put back as the storage has it, and the promise rejects.
  async saved(name) {
    try {
      await this.write(name, this.bytesOf(name));
    } finally {
      await this.refresh();
    }
  }

  async write(name, bytes) {
    if (!this.db) return;
    this.writing.add(name);
    try {
      const transaction = this.db.transaction(kStore, "readwrite");
      transaction.objectStore(kStore).put(
          { timestamp: new Date(), mode: kFileMode, contents: bytes }, this.path(name));
      await transactionDone(transaction);
      this.noteChange();
    } finally {
      this.writing.delete(name);
    }
  }

  noteChange() {
    try {
      localStorage.setItem(kChanged, Date.now() + "-" + Math.random().toString(36).slice(2));
    } catch (error) {
      // no localStorage: the other tabs see the change when they next refresh
    }
  }

  // Fills the directory and the list from the storage, leaving alone the files being
  // written meanwhile (a later refresh brings them).
  async readAll() {
    let records;
    const token = readToken();
    if (this.db) {
      const transaction = this.db.transaction(kStore, "readonly");
      const store = transaction.objectStore(kStore);
      const [keys, values] = await Promise.all([requestDone(store.getAllKeys()),
                                                requestDone(store.getAll())]);
      records = new Map();
      keys.forEach((key, i) => {
        const name = this.nameIn(String(key));
        const value = values[i];
        if (name && value && value.contents) {
          records.set(name, { bytes: new Uint8Array(value.contents), time: value.timestamp });
        }
      });
      this.mirror(records);
    } else {
      records = new Map();
      for (const name of this.fs.readdir(this.directory)) {
        if (this.programNumber(name) > 0) records.set(name, { time: null });
      }
    }
    this.seen = token;
    const files = Array.from(records, ([name, { time }]) =>
        ({ name, number: this.programNumber(name), time: time instanceof Date ? time : null }))
        .sort((a, b) => a.number - b.number);
    const changed = JSON.stringify(files) !== JSON.stringify(this.files);
    this.files = files;
    if (changed) this.onChange();
  }

  mirror(records) {
    const fs = this.fs;
    for (const name of fs.readdir(this.directory)) {
      if (this.programNumber(name) > 0 && !records.has(name) && !this.writing.has(name)) {
        fs.unlink(this.path(name));
      }
    }
    this.own(() => {
      for (const [name, { bytes }] of records) {
        if (this.writing.has(name)) continue;
        const current = this.bytesOf(name);
        if (!current || !sameBytes(current, bytes)) fs.writeFile(this.path(name), bytes);
      }
    });
  }
}
