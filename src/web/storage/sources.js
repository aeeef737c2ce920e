// The sources a student works on, each kept by name until the student deletes it:
// records in the browser's IndexedDB (database "veldan-sources", store "sources", one
// record a source: { id, name, named, origin, text, changed, rev }), which no number of
// tabs evicts. A tab writes its source at most about once a second, and when the page is
// hidden also a small synchronous copy into localStorage (written at once, even as the
// tab closes), which the next start of the page takes in. Each write names the revision
// it was made from: a write over a newer revision (made in another tab) is refused and
// reported, never made, so that no edit is lost silently; tabs tell each other of every
// change on a BroadcastChannel.
//
// The names: a source is named by the comment of its first line, else by what it came
// from (a link), else "Untitled N"; a name the student gives stays.

import { StorageFull, requestDone, transactionDone } from "./program_files.js";

const kDatabase = "veldan-sources";
const kStore = "sources";
const kCopyPrefix = "veldan.source.copy.";  // localStorage: the synchronous copies
const kOpenKey = "veldan.source.open";      // sessionStorage: the source this tab has open
const kChannel = "veldan-sources";
const kLongestName = 60;
// The most characters of a name the student gives, and of a file name's stem.
const kLongestGivenName = 100;

// ---- Names (plain functions, no page) --------------------------------------------------

// The comment of the first line of `text` (after ";"), trimmed and at most kLongestName
// characters; "" when it has none.
export function commentName(text) {
  const end = text.indexOf("\n");
  const line = end < 0 ? text : text.slice(0, end);
  const at = line.indexOf(";");
  if (at < 0) return "";
  const comment = line.slice(at + 1).replace(/[\u0000-\u001f\u007f]/g, " ").trim()
      .replace(/\s+/g, " ");
  return Array.from(comment).slice(0, kLongestName).join("").trim();
}

// "Untitled N" with the smallest N that none of `names` has.
export function untitledName(names) {
  const taken = new Set(names);
  for (let n = 1; ; ++n) if (!taken.has(`Untitled ${n}`)) return `Untitled ${n}`;
}

// The name a source gets while the student has given it none: its first line's comment,
// else what it came from, else the name it has (or a fresh "Untitled N").
export function autoName(text, origin, current, names) {
  return commentName(text) || origin || current || untitledName(names);
}

// The file a source downloads as: its name with the characters that file systems refuse
// or take specially made "_", and ".vas".
export function fileNameFor(name) {
  const safe = name.replace(/[\u0000-\u001f\u007f/\\:*?"<>|]/g, "_").replace(/^[.\s]+/, "")
      .trim().slice(0, kLongestGivenName);
  return (safe || "source") + ".vas";
}

// The name of a source opened from the file `fileName`: without ".vas" (in any case).
export function nameFromFile(fileName) {
  return fileName.replace(/\.vas$/i, "").trim() || "Opened file";
}

// What the start of the page does with a synchronous `copy` of a source, given the
// record the storage holds for it (or null): "take" it (the copy is the newer text of the
// stored revision, or the record is gone), "drop" it (the storage has it already), or
// keep it "apart" as a new source (the storage has a newer revision from another tab,
// and the copy's text differs from it).
export function copyFate(copy, record) {
  if (!record) return "take";
  if (record.text === copy.text) return "drop";
  if (record.rev === copy.rev) return "take";
  return "apart";
}

// Whether a write made from revision `rev` is refused over `stored`, the record the storage
// holds now (or null): another tab has written the source meanwhile, once or more.
export const writeRefused = (stored, rev) => Boolean(stored) && stored.rev !== rev;

// Takes in the synchronous copies that closing tabs left in `copies` (localStorage, or
// anything with its length, key, getItem and removeItem) into `store` ({ get(id),
// put(record), create(text, options) }, the Sources), each as copyFate says. A copy is
// removed once the storage holds its text, never before: one whose write is refused
// (a full storage) stays for the next start.
export async function takeCopies(copies, store) {
  const keys = [];
  for (let i = 0; i < copies.length; ++i) {
    const key = copies.key(i);
    if (key !== null && key.startsWith(kCopyPrefix)) keys.push(key);
  }
  for (const key of keys) {
    let copy;
    try {
      copy = JSON.parse(copies.getItem(key));
    } catch (error) {
      copy = null;
    }
    if (!copy || typeof copy.text !== "string" || typeof copy.id !== "string") {
      copies.removeItem(key);
      continue;
    }
    const record = await store.get(copy.id);
    const fate = copyFate(copy, record);
    try {
      if (fate === "take") {
        await store.put({ ...(record || { id: copy.id, name: copy.name || "", named: false,
                                          origin: null }),
                          text: copy.text, changed: copy.changed || Date.now(),
                          rev: (record?.rev ?? copy.rev) + 1 });
      } else if (fate === "apart") {
        await store.create(copy.text, { name: `${copy.name || record.name} (kept)` });
      }
      copies.removeItem(key);
    } catch (error) {
      // the storage refused it: the copy stays for the next start
    }
  }
}

// ---- The storage --------------------------------------------------------------------------

// A new source's id: the time and a random part.
export const newId = () => Date.now().toString(36) + Math.random().toString(36).slice(2, 10);

// A write that the storage refused: `full` when the browser's storage is full.
export class NotKept extends Error {
  constructor(cause) {
    super(cause?.message || "the browser's storage refused the write");
    this.full = cause instanceof StorageFull || cause?.name === "QuotaExceededError";
  }
}

export class Sources {
  constructor() {
    this.db = null;
    this.channel = typeof BroadcastChannel === "function" ? new BroadcastChannel(kChannel) : null;
    // Told of changes made by other tabs: onOther({ type: "saved" | "deleted" | "renamed",
    // id, rev }).
    this.onOther = () => {};
    if (this.channel) this.channel.onmessage = ({ data }) => this.onOther(data);
  }

  // Opens the storage and takes in the synchronous copies left by tabs that closed.
  // Resolves to whether the browser keeps the sources (false: no IndexedDB here).
  async open() {
    try {
      const request = indexedDB.open(kDatabase, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(kStore, { keyPath: "id" });
      this.db = await requestDone(request);
      this.db.onversionchange = () => this.db.close();
    } catch (error) {
      this.db = null;
      return false;
    }
    await this.takeCopies();
    if (navigator.storage?.persist) navigator.storage.persist().catch(() => {});
    return true;
  }

  tell(message) {
    if (this.channel) this.channel.postMessage(message);
  }

  // Every source: [{ id, name, named, origin, text, changed, rev }], the most recently
  // changed first.
  async list() {
    if (!this.db) return [];
    const records = await requestDone(this.db.transaction(kStore).objectStore(kStore).getAll());
    return records.sort((a, b) => b.changed - a.changed);
  }

  // How many sources are kept.
  async count() {
    if (!this.db) return 0;
    return requestDone(this.db.transaction(kStore).objectStore(kStore).count());
  }

  async get(id) {
    if (!this.db || !id) return null;
    return (await requestDone(this.db.transaction(kStore).objectStore(kStore).get(id))) || null;
  }

  async names() {
    return (await this.list()).map((record) => record.name);
  }

  // Makes a new source of `text`; `origin` names what it came from (a link, a file) and
  // `name` gives it a name of its own. Resolves to its record.
  async create(text, { origin = null, name = null } = {}) {
    const names = await this.names();
    const record = {
      id: newId(),
      name: name || autoName(text, origin, "", names),
      named: Boolean(name),
      origin,
      text,
      changed: Date.now(),
      rev: 1,
    };
    await this.put(record);
    this.tell({ type: "saved", id: record.id, rev: record.rev });
    return record;
  }

  async put(record) {
    if (!this.db) return;
    try {
      const transaction = this.db.transaction(kStore, "readwrite");
      transaction.objectStore(kStore).put(record);
      await transactionDone(transaction);
    } catch (error) {
      throw new NotKept(error);
    }
  }

  // Writes `text` as the source `id`, made from revision `rev` (0 for a source not yet
  // kept, which is then made, named `name` unless its first line names it). Resolves to
  // { record } once written (its new revision in record.rev); to { theirs } without
  // writing when another tab has written a newer revision meanwhile; to { record, again:
  // true } when another tab had deleted it (it is kept again, with the text). Rejects
  // with NotKept.
  save(id, rev, text, name = "") {
    if (!this.db) return Promise.resolve({ record: { id, rev, text } });
    return new Promise((resolve, reject) => {
      let outcome = null;
      let transaction;
      try {
        transaction = this.db.transaction(kStore, "readwrite");
      } catch (error) {
        reject(new NotKept(error));
        return;
      }
      const store = transaction.objectStore(kStore);
      store.get(id).onsuccess = (event) => {
        const stored = event.target.result;
        if (writeRefused(stored, rev)) {
          outcome = { theirs: stored };
          return;
        }
        const record = stored ?
            { ...stored, text, changed: Date.now(), rev: rev + 1 } :
            { id, name, named: false, origin: null, text, changed: Date.now(), rev: rev + 1 };
        outcome = { record, again: !stored && rev > 0 };
        store.getAll().onsuccess = (all) => {
          if (!record.named) {
            const names = all.target.result.filter((r) => r.id !== id).map((r) => r.name);
            record.name = autoName(text, record.origin, record.name, names);
          }
          store.put(record);
        };
      };
      transaction.oncomplete = () => {
        if (outcome.record) {
          this.dropCopy(id);
          this.tell({ type: "saved", id, rev: outcome.record.rev });
        }
        resolve(outcome);
      };
      transaction.onabort = () => reject(new NotKept(transaction.error));
    });
  }

  // Gives the source `id` the name `name` (its own from now on; "" goes back to the
  // automatic name).
  async rename(id, name) {
    const record = await this.get(id);
    if (!record) return null;
    const own = name.trim().slice(0, kLongestGivenName);
    record.named = own !== "";
    record.name = own || autoName(record.text, record.origin, "",
                                  (await this.names()).filter((n) => n !== record.name));
    await this.put(record);
    this.tell({ type: "renamed", id });
    return record;
  }

  async remove(id) {
    if (!this.db) return;
    const transaction = this.db.transaction(kStore, "readwrite");
    transaction.objectStore(kStore).delete(id);
    await transactionDone(transaction);
    this.dropCopy(id);
    this.tell({ type: "deleted", id });
  }

  // ---- The synchronous copy ---------------------------------------------------------------

  // Keeps `text` of source `id` (made from revision `rev`) in localStorage at once, for a
  // tab that may be closing. Returns whether it was kept.
  keepCopy(id, rev, text, name) {
    try {
      localStorage.setItem(kCopyPrefix + id, JSON.stringify({ id, rev, text, name,
                                                              changed: Date.now() }));
      return true;
    } catch (error) {
      return false;
    }
  }

  dropCopy(id) {
    try {
      localStorage.removeItem(kCopyPrefix + id);
    } catch (error) {
      // no localStorage: nothing was kept there
    }
  }

  async takeCopies() {
    let copies;
    try {
      copies = localStorage;
    } catch (error) {
      return;  // no localStorage: no copies either
    }
    await takeCopies(copies, this);
  }

  // ---- Which source this tab has open -------------------------------------------------------

  static openInTab() {
    try {
      return sessionStorage.getItem(kOpenKey);
    } catch (error) {
      return null;
    }
  }

  static noteOpenInTab(id) {
    try {
      sessionStorage.setItem(kOpenKey, id);
    } catch (error) {
      // no sessionStorage: a reload opens the most recently changed source
    }
  }
}
