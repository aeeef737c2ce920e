// The page around the simulator: its screen, its keys (only while the screen has the
// focus), the Break button, the program files in the browser's storage, the recovery
// copy of the boxes, what a screen reader hears, the end of the program with a way to
// start again, and the studio beside the screen (the source editor, the transcript of
// inputs and outputs, grading). The simulator itself (veldan.js and veldan.wasm, loaded last) draws
// through Module.page and waits on it for the page's events (page_library.js).
//
// The screen element tells how the program stands, for people and tests alike:
//   data-state    loading, running, waiting (for a key), ended
//   data-command  "yes" while the program waits between two commands
//   data-wakeups  how often the waiting program was woken by an event
//   data-turns    how many turns a running program gave the browser
//   data-bells    how often the bell rang

import { ask, showKeys } from "./page_dialogs.js";
import { FilePanel } from "./page_files_panel.js";
import { GradePanel } from "./page_grading.js";
import { createKeypad } from "./page_keypad.js";
import { RecoveryCopy, copyTime } from "./page_recovery.js";
import { Screen } from "./page_screen.js";
import { Speech } from "./page_speech.js";
import { ProgramFiles, StorageFull } from "./page_storage.js";
import { Editor } from "./page_studio.js";
import { Transcript } from "./page_transcript.js";

// The program's current directory, which holds its program files.
const kFilesDirectory = "/veldan";
const kBoxes = 100;
// The recovery copy follows a running program's boxes at most this often.
const kRunNoteMs = 1000;
// Outputs of a run are told at most this often; the last one always.
const kOutputSpeechMs = 300;
// A running program's inputs and outputs are listed at most this often; at its stop always.
const kTranscriptMs = 100;

const screenElement = document.getElementById("screen");
const status = document.getElementById("status");
const focusHint = document.getElementById("focus-hint");
const breakButton = document.getElementById("break");
const restoreButton = document.getElementById("restore");
const endedPanel = document.getElementById("ended");
const endedText = document.getElementById("ended-text");
const restartButton = document.getElementById("restart");
const reference = document.getElementById("reference");

let helpMode = new URLSearchParams(location.search).has("help");
document.body.classList.toggle("help", helpMode);
reference.hidden = !helpMode;

const screen = new Screen(screenElement);
const speech = new Speech(document.getElementById("speech"));
const recovery = new RecoveryCopy();
let files = null;  // ProgramFiles, once the program's file system is there

// A message on the status line, and for screen readers.
function tell(message) {
  flushOutput();
  status.textContent = message;
  speech.say(message);
}

function say(message) {
  flushOutput();
  speech.say(message);
}

const sameWords = (a, b) => a.length === b.length && a.every((word, i) => word === b[i]);
const allZero = (words) => words.every((word) => word === 0);

// ---- The program ------------------------------------------------------------------------

// Calls `use` with a copy of `text` in the program's memory. The program's functions are
// called directly: Module.ccall would wait for the sleeping program to finish.
function withText(text, use) {
  const size = Module.lengthBytesUTF8(text) + 1;
  const pointer = Module._malloc(size);
  Module.stringToUTF8(text, pointer, size);
  try {
    return use(pointer);
  } finally {
    Module._free(pointer);
  }
}

const program = {
  terminal: 0,      // the program's terminal, while the simulator runs
  boxesAt: 0,       // where its 100 boxes are (16-bit words)
  wakeUp: null,     // resumes the program waiting for an event
  atCommand: false, // whether it waits between two commands
  // The most bytes of a file that Load reads.
  get largestFile() {
    return Module._veldan_page_largest_file();
  },

  // The 100 boxes as they stand, or null before the simulator has started.
  boxes() {
    if (!this.boxesAt) return null;
    const start = this.boxesAt >> 1;
    return Array.from(Module.HEAP16.subarray(start, start + kBoxes));
  },

  // What Load would make of `bytes`: { words } or { message }.
  check(bytes) {
    const size = Math.max(bytes.length, 1);
    const buffer = Module._malloc(size + 2 * kBoxes + 128);
    if (buffer === 0) return { message: "Device I/O error" };
    try {
      Module.HEAPU8.set(bytes, buffer);
      const words = buffer + size + (size & 1);
      const message = words + 2 * kBoxes;
      const ok = Module._veldan_page_check_program(buffer, bytes.length, words, message, 128);
      if (!ok) return { message: Module.UTF8ToString(message) };
      return { words: Array.from(Module.HEAP16.subarray(words >> 1, (words >> 1) + kBoxes)) };
    } finally {
      Module._free(buffer);
    }
  },

  // Passes on a key as the browser names it; whether the program takes it.
  key(name, ctrl = false, alt = false, meta = false) {
    if (this.terminal === 0) return false;
    const taken = withText(name, (pointer) =>
        Module._veldan_page_key(this.terminal, pointer, ctrl, alt, meta));
    if (taken) wake();
    return taken !== 0;
  },

  typeKeys(names) {
    for (const name of names) this.key(name);
  },

  loading: false,   // boxes handed to the program, which it has not yet loaded
  pending: null,    // boxes to load as soon as the program waits for a command

  // Puts `words` into the boxes as Load would, between two commands. Returns "" when they
  // are loaded or will be as soon as the simulator has started; otherwise why not.
  loadBoxes(words) {
    if (this.atCommand && !this.loading) {
      putBoxes(words);
      return "";
    }
    if (restart !== null) return "the program has ended: Start again, then try again.";
    if (this.terminal === 0 || this.loading) {
      this.pending = words;
      return "";
    }
    return "a program is running or waits for input: stop it first (any key on the screen " +
           "stops a run), then try again.";
  },

  focusScreen() {
    screenElement.focus();
  },
};

// Hands `words` to the waiting program, which loads them into the boxes as Load would
// (PC, AC and SP stay).
function putBoxes(words) {
  const buffer = Module._malloc(2 * kBoxes);
  Module.HEAP16.set(words, buffer >> 1);
  Module._veldan_page_load_boxes(program.terminal, buffer);
  Module._free(buffer);
  program.loading = true;
  wake();
}

// Resumes the program once its files are those of the storage: no other tab has
// changed them since they were last read, or they have been read afresh.
function resumeFresh(resume) {
  if (!files || files.isCurrent()) resume();
  else files.refresh().then(resume, resume);
}

function setState(state) {
  screenElement.dataset.state = state;
}

function wake() {
  if (program.wakeUp === null) return;
  const resume = program.wakeUp;
  program.wakeUp = null;
  program.atCommand = false;
  screenElement.dataset.command = "";
  screenElement.dataset.wakeups = String(Number(screenElement.dataset.wakeups) + 1);
  setState("running");
  updateControls();
  resumeFresh(resume);
}

// A running program's turn of the browser: the next task after the events waiting now.
const turns = new MessageChannel();
let turnDone = null;
turns.port1.onmessage = () => {
  const resume = turnDone;
  turnDone = null;
  resumeFresh(resume);
};

// ---- Keys -------------------------------------------------------------------------------

function hasSelection() {
  const selection = getSelection();
  return selection !== null && !selection.isCollapsed && selection.toString() !== "";
}

// Keys go to the simulator only while its screen has the focus: everywhere else they are
// the page's and the browser's (Enter and Space on a button press it).
document.addEventListener("keydown", (event) => {
  if (event.target !== screenElement || event.isComposing) return;
  const plain = !event.ctrlKey && !event.altKey && !event.metaKey;
  if (plain && event.key === "?") {
    event.preventDefault();
    showKeys();
    return;
  }
  // With text selected, Ctrl+C copies it, as anywhere else.
  if (event.ctrlKey && (event.key === "c" || event.key === "C") && hasSelection()) return;
  if (!program.key(event.key, event.ctrlKey, event.altKey, event.metaKey)) return;
  event.preventDefault();
  screen.allowSound();
});

const coarsePointer = matchMedia("(pointer: coarse)");

function showFocus() {
  focusHint.textContent = coarsePointer.matches ?
      "The keypad types into the simulator; with a keyboard, keys go to it while its " +
      "screen has the focus." :
      document.activeElement === screenElement ?
      "Keys go to the simulator while its screen has the focus (outlined); Tab moves on " +
      "to the controls." :
      "Keys go to the simulator only while its screen has the focus: click the screen or " +
      "Tab to it.";
}
screenElement.addEventListener("focus", showFocus);
screenElement.addEventListener("blur", showFocus);
screenElement.addEventListener("mousedown", () => screenElement.focus());
showFocus();

// The Keys link shows the table of keys on the page; opened in a tab of its own (a middle
// click, Ctrl), it is the help page at the table.
document.getElementById("keys-link").addEventListener("click", (event) => {
  if (event.button !== 0 || event.ctrlKey || event.shiftKey || event.metaKey) return;
  event.preventDefault();
  showKeys();
});

createKeypad(document.getElementById("keypad"), (key) => program.key(key));

breakButton.addEventListener("click", () => {
  if (program.terminal !== 0) {
    Module._veldan_page_break(program.terminal);
    wake();
  }
  screenElement.focus();
});

// ---- What a screen reader hears ---------------------------------------------------------

let inputSaid = false;   // the INP prompt now showing has been told
let lastOutput = "";     // the output field as last told
let outputDue = "";      // an output not yet told
let outputTimer = 0;
let outputToldAt = -Infinity;

function flushOutput() {
  if (outputTimer) clearTimeout(outputTimer);
  outputTimer = 0;
  if (!outputDue) return;
  speech.say("output " + outputDue);
  outputDue = "";
  outputToldAt = performance.now();
}

// The output field has been drawn: a new output is told, a run's at a readable pace.
function noteOutput() {
  const output = screen.output();
  if (output === lastOutput) return;
  lastOutput = output;
  if (!output) return;
  outputDue = output;
  const wait = outputToldAt + kOutputSpeechMs - performance.now();
  if (wait <= 0) flushOutput();
  else if (!outputTimer) outputTimer = setTimeout(flushOutput, wait);
}

// How a command that runs the machine stopped (main.cc), with PC as two digits.
const kStops = [
  (pc, ac) => `One step: PC ${pc}, AC ${ac}.`,
  (pc, ac) => `The run was stopped by a key at box ${pc}, AC ${ac}.`,
  (pc, ac) => `Halt at box ${pc}, AC ${ac}.`,
  (pc, ac) => `The run stopped at box ${pc}, AC ${ac}.`,
];

// ---- Saved or not -----------------------------------------------------------------------

let savedBoxes = null;  // the boxes as the last Save wrote them or the last Load read them
let loadRead = null;    // a Load that has read its file: { name, bytes }, until it is done

// Whether the boxes hold anything that neither the last Save nor the last Load has.
function unsaved() {
  const boxes = program.boxes();
  return boxes !== null && !allZero(boxes) && !(savedBoxes && sameWords(boxes, savedBoxes));
}

function noteSave(name, done) {
  const before = savedBoxes;
  savedBoxes = program.boxes();
  done.then(() => tell(`Saved as ${name}.`), (error) => {
    savedBoxes = before;
    screen.bell();
    tell(error instanceof StorageFull ?
        `Not saved: the browser's storage for this page is full, and ${name} is as it ` +
        `was. Download and delete stored files you no longer need, then save again.` :
        `Not saved: ${name} could not be kept (${error.message}).`);
  });
}

// A Load has ended: what it did, on the status line.
function settleLoad() {
  if (!loadRead) return;
  const { name, bytes } = loadRead;
  loadRead = null;
  if (!bytes) {
    tell(`Load: there is no file ${name}.`);
    return;
  }
  const read = program.check(bytes);
  if (read.message) {
    tell(`Load: ${name}: ${read.message}.`);
    return;
  }
  const boxes = program.boxes();
  if (boxes && sameWords(boxes, read.words)) {
    savedBoxes = boxes;
    tell(`Loaded ${name}.`);
  }
}

window.addEventListener("beforeunload", (event) => {
  recovery.note(program.boxes());
  if (unsaved() || (files && files.pending > 0) || editor.unkept) {
    event.preventDefault();
    event.returnValue = "";
  }
});
window.addEventListener("pagehide", () => recovery.note(program.boxes()));
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") recovery.note(program.boxes());
});

// ---- The recovery copy ------------------------------------------------------------------

let offered = null;  // the copy offered with the Restore button
let lastRunNote = 0;

function offerRecovery() {
  offered = recovery.offer();
  restoreButton.hidden = offered === null;
  if (offered) restoreButton.textContent = "Restore the boxes from " + copyTime(offered.time);
}

restoreButton.addEventListener("click", async () => {
  const copy = offered;
  if (!copy || !program.atCommand) return;
  const when = copyTime(copy.time);
  if (unsaved() && !await ask(
      `Replace the boxes you have now, which no Save has kept, with those from ${when}?`,
      "Restore")) {
    restoreButton.focus();
    return;
  }
  if (!program.atCommand || offered !== copy) return;
  putBoxes(copy.words);
  offered = null;
  restoreButton.hidden = true;
  tell(`Restored the boxes from ${when}.`);
  screenElement.focus();
});

// ---- The end ----------------------------------------------------------------------------

const kEnds = [
  "The help text. Start the simulator:",
  "The program has ended.",
  "The program stopped on an error.",
  "The program was stopped by Break.",
];
let restart = null;  // starts the program again

restartButton.addEventListener("click", () => {
  if (restart === null) return;
  if (helpMode) {
    helpMode = false;
    history.replaceState(null, "", location.pathname);
    document.body.classList.remove("help");
    reference.hidden = true;
  }
  endedPanel.hidden = true;
  screenElement.classList.remove("ended");
  setState("loading");
  const resume = restart;
  restart = null;
  resumeFresh(resume);
});

// ---- Controls that follow the program -----------------------------------------------------

const panel = new FilePanel(program, tell);

// ---- The studio -------------------------------------------------------------------------

const transcript = new Transcript(document.getElementById("outputs"),
                                  document.getElementById("outputs-earlier"),
                                  document.getElementById("outputs-clear"));
let transcriptAt = 0;

// The transcript follows a running program at most every kTranscriptMs.
function followTranscript(now) {
  if (now - transcriptAt < kTranscriptMs) return;
  transcriptAt = now;
  transcript.update();
}

let simulatorStarted = null;
const editor = new Editor({
  tab: recovery.tab,
  started: new Promise((resolve) => { simulatorStarted = resolve; }),
  boxes: () => program.boxes(),
  loadBoxes: (words) => program.loadBoxes(words),
  check: (bytes) => program.check(bytes),
  files: () => files,
  saved: (words) => { savedBoxes = Array.from(words); },
  tell,
});
new GradePanel({ boxes: () => program.boxes(), tell });

function updateControls() {
  const waiting = program.wakeUp !== null;
  // Break while a program runs or waits for INP; not while it waits for a command.
  breakButton.disabled = program.terminal === 0 || (waiting && !screen.inputWaiting());
  restoreButton.disabled = !program.atCommand;
  panel.update();
}

// ---- The simulator ----------------------------------------------------------------------

screenElement.dataset.wakeups = "0";
screenElement.dataset.turns = "0";
setState("loading");

window.Module = {
  arguments: helpMode ? ["?"] : [],
  preRun: [() => {
    const fs = Module.FS;
    fs.mkdir(kFilesDirectory);
    fs.chdir(kFilesDirectory);
    files = new ProgramFiles(fs, kFilesDirectory,
                             (name) => withText(name, Module._veldan_page_program_number));
    files.onSave = noteSave;
    files.onLoadRead = (name, bytes) => { loadRead = { name, bytes }; };
    panel.attach(files);
    Module.addRunDependency("veldan-files");
    files.open().then((kept) => {
      if (!kept) {
        tell("This browser keeps no files for this page: saved programs last only until " +
             "the page is closed.");
      }
      Module.removeRunDependency("veldan-files");
    });
  }],
  page: {
    attach(terminal) {
      program.terminal = terminal;
      simulatorStarted();
      program.loading = false;
      transcript.attach({
        series: () => Module._veldan_page_io_series(terminal),
        total: () => Module._veldan_page_io_total(terminal),
        at: (i) => Module._veldan_page_io_at(terminal, i),
        clear: () => Module._veldan_page_io_clear(terminal),
      });
      program.boxesAt = 0;
      savedBoxes = null;
      lastOutput = "";
      inputSaid = false;
      screenElement.classList.remove("ended");
      endedPanel.hidden = true;
      setState("running");
      screenElement.focus();
    },
    boxesAt(pointer) {
      program.boxesAt = pointer;
      if (!helpMode) offerRecovery();
    },
    drawRow(row, text, reverse) {
      screen.drawRow(row, text, reverse);
      if (row === 23) noteOutput();
    },
    moveCursor(row, column) {
      screen.moveCursor(row, column);
    },
    bell() {
      screen.bell();
    },
    waitForEvent(resume, atCommand) {
      program.wakeUp = resume;
      program.atCommand = atCommand;
      screenElement.dataset.command = atCommand ? "yes" : "";
      setState("waiting");
      transcript.update();
      if (atCommand) {
        program.loading = false;
        if (program.pending) {
          const words = program.pending;
          program.pending = null;
          putBoxes(words);
          return;
        }
      }
      const input = screen.inputWaiting();
      if (input && !inputSaid) say("input: the program waits for a number");
      inputSaid = input;
      settleLoad();
      recovery.note(program.boxes());
      updateControls();
    },
    // Whether a key or a click waits for the page, where the browser tells (Chromium's
    // isInputPending); elsewhere a run's turn ends on time only.
    inputPending: typeof navigator.scheduling?.isInputPending === "function" ?
        () => navigator.scheduling.isInputPending() : () => false,
    giveTurn(resume) {
      screenElement.dataset.turns = String(Number(screenElement.dataset.turns) + 1);
      breakButton.disabled = false;
      const now = performance.now();
      followTranscript(now);
      if (now - lastRunNote > kRunNoteMs) {
        lastRunNote = now;
        recovery.note(program.boxes());
      }
      turnDone = resume;
      turns.port2.postMessage(null);
    },
    stopped(how, pc, ac) {
      transcript.update();
      say((kStops[how] || kStops[3])(String(pc).padStart(2, "0"), ac));
    },
    ended(how, resume) {
      recovery.note(program.boxes());
      transcript.detach();
      program.terminal = 0;
      program.pending = null;
      program.wakeUp = null;
      program.atCommand = false;
      restart = resume;
      offered = null;
      restoreButton.hidden = true;
      updateControls();
      screenElement.classList.add("ended");
      endedText.textContent = kEnds[how] || kEnds[1];
      restartButton.textContent = helpMode ? "Start" : "Start again";
      endedPanel.hidden = false;
      setState("ended");
      say(endedText.textContent);
      restartButton.focus();
    },
  },
  print: (text) => console.log(text),
  printErr: (text) => console.warn(text),
};

// A program shared in the page's address: into the editor, and into the boxes once the
// simulator waits for its first command.
editor.openLink();

// The simulator, now that the page is ready for it.
const simulator = document.createElement("script");
simulator.src = "veldan.js";
document.body.appendChild(simulator);
