// The recovery copy of the boxes: what each tab keeps of its boxes in the browser's
// storage (localStorage, which is written at once, even while the page goes away), so
// that boxes typed in are not lost to a reload or a closed tab. Records by tab
// (TabRecords): each tab keeps its own, so that two tabs never overwrite each other's
// (the tab is known across its reloads by sessionStorage); the kKeep newest stay, and a
// new tab may start from the newest of any tab (one closed meanwhile). The sources are
// kept elsewhere, and never evicted (storage/sources.js).

const kCopies = "veldan.recovery";
const kTab = "veldan.tab";
const kKeep = 8;

const allZero = (words) => words.every((word) => word === 0);

// This tab's name, the same across its reloads; "this" without sessionStorage.
function tabName() {
  try {
    let tab = sessionStorage.getItem(kTab);
    if (!tab) {
      tab = Date.now().toString(36) + Math.random().toString(36).slice(2);
      sessionStorage.setItem(kTab, tab);
    }
    return tab;
  } catch (error) {
    return "this";
  }
}

// The records of the tabs under `key` in localStorage: { [tab]: { time, ... } }, of which
// `valid(record)` tells those worth reading; the `kKeep` newest are kept.
export class TabRecords {
  constructor(key, valid) {
    this.key = key;
    this.valid = (record) => Boolean(record) && Number.isFinite(record.time) && valid(record);
  }

  read() {
    try {
      const records = JSON.parse(localStorage.getItem(this.key) || "{}");
      return records && typeof records === "object" ? records : {};
    } catch (error) {
      return {};
    }
  }

  // The record of `tab` when it is valid, else null.
  own(tab) {
    const record = this.read()[tab];
    return this.valid(record) ? record : null;
  }

  // The newest valid record of any tab that `accept` takes, or null.
  newest(accept = () => true) {
    let newest = null;
    for (const record of Object.values(this.read())) {
      if (this.valid(record) && accept(record) && (!newest || record.time > newest.time)) {
        newest = record;
      }
    }
    return newest;
  }

  // Keeps `fields` as the record of `tab`, stamped now; returns whether the storage took
  // it (false when it is full or missing).
  put(tab, fields) {
    const records = this.read();
    records[tab] = { time: Date.now(), ...fields };
    const kept = Object.entries(records).filter(([, record]) => this.valid(record))
        .sort(([, a], [, b]) => b.time - a.time).slice(0, kKeep);
    try {
      localStorage.setItem(this.key, JSON.stringify(Object.fromEntries(kept)));
      return true;
    } catch (error) {
      return false;
    }
  }
}

export class RecoveryCopy {
  // `boxCount`: how many boxes a copy holds.
  constructor(boxCount) {
    this.tab = tabName();
    this.copies = new TabRecords(kCopies, (copy) => Array.isArray(copy.words) &&
                                 copy.words.length === boxCount &&
                                 copy.words.every(Number.isInteger));
    this.last = "";  // the boxes last kept, as text
  }

  // Keeps `words`, the boxes, as this tab's copy, when they have changed and are not
  // all zero (an empty machine is nothing to recover). Cheap when nothing changed. With
  // no room or no storage, the page's question before leaving still guards the boxes.
  note(words) {
    if (!words) return;
    const text = words.join(",");
    if (text === this.last || allZero(words)) return;
    if (this.copies.put(this.tab, { words: Array.from(words) })) this.last = text;
  }

  // The copy to offer as the simulator starts, { time, words }: this tab's own, else the
  // newest of any tab (one closed meanwhile); null when there is none but all zeros.
  offer() {
    const own = this.copies.own(this.tab);
    if (own && !allZero(own.words)) return own;
    return this.copies.newest((copy) => !allZero(copy.words));
  }
}

// When a copy was made, as a button tells it: "10:42", or "12 Dec, 10:42" on another day.
export function copyTime(time) {
  const date = new Date(time);
  const clock = date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
  if (date.toDateString() === new Date().toDateString()) return clock;
  return date.toLocaleDateString([], { day: "numeric", month: "short" }) + ", " + clock;
}
