// The recovery copy of the boxes: what the 100 boxes held when they last changed, kept
// in the browser's storage (localStorage, which is written at once, even while the page
// goes away), so that neither the end of the program nor a reload or a closed tab loses
// them for good. Each tab keeps its own copy (the tab is known across its reloads by
// sessionStorage), so that two tabs never overwrite each other's; the few newest stay.

const kCopies = "veldan.recovery";
const kTab = "veldan.tab";
const kKeep = 8;

const allZero = (words) => words.every((word) => word === 0);

function readCopies() {
  try {
    const copies = JSON.parse(localStorage.getItem(kCopies) || "{}");
    return copies && typeof copies === "object" ? copies : {};
  } catch (error) {
    return {};
  }
}

function isCopy(copy) {
  return copy && Number.isFinite(copy.time) && Array.isArray(copy.words) &&
         copy.words.length === 100 && copy.words.every(Number.isInteger);
}

export class RecoveryCopy {
  constructor() {
    this.tab = "";
    try {
      this.tab = sessionStorage.getItem(kTab) || "";
      if (!this.tab) {
        this.tab = Date.now().toString(36) + Math.random().toString(36).slice(2);
        sessionStorage.setItem(kTab, this.tab);
      }
    } catch (error) {
      this.tab = "this";
    }
    this.last = "";  // the boxes last kept, as text
  }

  // Keeps `words`, the 100 boxes, as this tab's copy, when they have changed and are not
  // all zero (an empty machine is nothing to recover). Cheap when nothing changed.
  note(words) {
    if (!words) return;
    const text = words.join(",");
    if (text === this.last || allZero(words)) return;
    const copies = readCopies();
    copies[this.tab] = { time: Date.now(), words: Array.from(words) };
    const kept = Object.entries(copies).filter(([, copy]) => isCopy(copy))
        .sort(([, a], [, b]) => b.time - a.time).slice(0, kKeep);
    try {
      localStorage.setItem(kCopies, JSON.stringify(Object.fromEntries(kept)));
      this.last = text;
    } catch (error) {
      // No room or no storage: the page's question before leaving still guards the boxes.
    }
  }

  // The copy to offer as the simulator starts, { time, words }: this tab's own, else the
  // newest of any tab (one closed meanwhile); null when there is none but all zeros.
  offer() {
    const copies = readCopies();
    const own = copies[this.tab];
    if (isCopy(own) && !allZero(own.words)) return own;
    let newest = null;
    for (const copy of Object.values(copies)) {
      if (isCopy(copy) && !allZero(copy.words) && (!newest || copy.time > newest.time)) {
        newest = copy;
      }
    }
    return newest;
  }
}

// When a copy was made, as a button tells it: "10:42", or "12 Dec, 10:42" on another day.
export function copyTime(time) {
  const date = new Date(time);
  const clock = date.toLocaleTimeString([], { hour: "2-digit", minute: "2-digit" });
  if (date.toDateString() === new Date().toDateString()) return clock;
  return date.toLocaleDateString([], { day: "numeric", month: "short" }) + ", " + clock;
}
