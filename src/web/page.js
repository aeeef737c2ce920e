// The page around the simulator: one host of the simulator's session. The simulator
// (page_simulator.js, the bridge to veldan.wasm) tells the page what it waits for, how
// each run stopped and how the program ended; the page keeps that, and all else it
// knows, in one state (page_state.js), and each part of the page follows the state:
// the screen and its keys, Break, the program files, the recovery copy of the boxes,
// what a screen reader hears, the end of the program with a way to start again, and
// the studio beside the screen (page_studio.js, its sources, the transcript, grading),
// whose work runs in a worker (page_tools.js). docs/page-protocol.md has the calls.
//
// The screen element tells how the program stands, for people and tests alike:
//   data-state    loading, running, waiting (for a key), ended
//   data-awaited  while it waits: command, number (typed into a box), input (INP),
//                 file-number (file#>) or pause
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
import { Simulator, kFilesDirectory } from "./page_simulator.js";
import { SourcesPanel } from "./page_sources_panel.js";
import { Speech } from "./page_speech.js";
import {
  Awaited, Ending, PageState, Stop, boxesAtRisk, startingState,
} from "./page_state.js";
import { ProgramFiles, StorageFull } from "./page_storage.js";
import { Studio } from "./page_studio.js";
import { Tools } from "./page_tools.js";
import { Transcript } from "./page_transcript.js";

// The recovery copy follows a running program's boxes at most this often.
const kRunNoteMs = 1000;
// Outputs of a run are told at most this often; the last one always.
const kOutputSpeechMs = 300;
// A running program's inputs and outputs are listed at most this often; at its stop always.
const kTranscriptMs = 100;

const kAwaitedNames = ["command", "number", "input", "file-number", "pause"];

const screenElement = document.getElementById("screen");
const status = document.getElementById("status");
const focusHint = document.getElementById("focus-hint");
const breakButton = document.getElementById("break");
const restoreButton = document.getElementById("restore");
const endedPanel = document.getElementById("ended");
const endedText = document.getElementById("ended-text");
const restartButton = document.getElementById("restart");
const reference = document.getElementById("reference");

const help = new URLSearchParams(location.search).has("help");
const state = new PageState(startingState(help));
document.body.classList.toggle("help", help);
reference.hidden = !help;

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

// ---- What a screen reader hears of the program's outputs -----------------------------------

// The program's log of inputs and outputs (IoLog), as far as it has been told.
const heard = { series: -1, read: 0 };
let outputDue = null;   // an output not yet told
let outputTimer = 0;
let outputToldAt = -Infinity;

function flushOutput() {
  if (outputTimer) clearTimeout(outputTimer);
  outputTimer = 0;
  if (outputDue === null) return;
  speech.say("output " + outputDue);
  outputDue = null;
  outputToldAt = performance.now();
}

// The newest output the program wrote since the log was last read is told, a run's at a
// readable pace.
function hearOutputs() {
  const log = simulator.ioLog;
  if (!log) return;
  const series = log.series();
  const total = log.total();
  if (series !== heard.series) {
    heard.series = series;
    heard.read = 0;
  }
  let output = null;
  for (let i = total - 1; i >= Math.max(heard.read, total - 1000); --i) {
    const entry = log.at(i);
    if ((entry & 1) !== 0) {
      output = (entry - 1) / 2;
      break;
    }
  }
  heard.read = total;
  if (output === null) return;
  outputDue = output;
  const wait = outputToldAt + kOutputSpeechMs - performance.now();
  if (wait <= 0) flushOutput();
  else if (!outputTimer) outputTimer = setTimeout(flushOutput, wait);
}

// How a command that ran the machine stopped, in words.
function stopText({ command, stop, byKey, pc, ac }) {
  const box = String(pc).padStart(2, "0");
  if (command === "O" && stop === Stop.goOn) return `One step: PC ${box}, AC ${ac}.`;
  if (byKey) return `The run was stopped by a key at box ${box}, AC ${ac}.`;
  const what = command === "O" ? "One step" : "The run";
  switch (stop) {
    case Stop.halt: return command === "O" ? `One step: halt at box ${box}, AC ${ac}.` :
                                             `Halt at box ${box}, AC ${ac}.`;
    case Stop.illegal: return `${what} stopped at box ${box}: its word is no instruction.`;
    case Stop.emptyStack: return `${what} stopped at box ${box}: RTS with an empty stack.`;
    case Stop.badReturn: return `${what} stopped at box ${box}: RTS to a value that is no box.`;
    case Stop.fullStack: return `${what} stopped at box ${box}: JSR with a full stack.`;
    case Stop.endOfMemory: return `${what} stopped at box ${box}: PC cannot move past box 99.`;
    case Stop.noInput: return `${what} stopped at box ${box}: no number was given to INP.`;
    default: return `${what} stopped at box ${box}, AC ${ac}.`;
  }
}

// ---- The program files, and whether the boxes are kept ----------------------------------------

let loadRead = null;  // a Load that has read its file: { name, bytes, size }, until it is done

function noteSave(name, done) {
  const before = state.state.boxes.baseline;
  state.dispatch({ type: "boxes-kept", words: simulator.boxes() });
  done.then(() => tell(`Saved as ${name}.`), (error) => {
    state.dispatch({ type: "boxes-unkept", baseline: before });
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
  const read = simulator.check(bytes);
  if (read.message) {
    tell(`Load: ${name}: ${read.message}.`);
    return;
  }
  const boxes = simulator.boxes();
  if (boxes && boxes.every((word, i) => word === read.words[i])) {
    state.dispatch({ type: "boxes-kept", words: boxes });
    tell(`Loaded ${name}.`);
  }
}

const unsaved = () => boxesAtRisk(state.state, simulator.boxes());

window.addEventListener("beforeunload", (event) => {
  recovery.note(simulator.boxes());
  if (unsaved() || (files && files.pending > 0) || studio.unkept) {
    event.preventDefault();
    event.returnValue = "";
  }
});
window.addEventListener("pagehide", () => recovery.note(simulator.boxes()));
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") recovery.note(simulator.boxes());
});

// ---- The simulator ----------------------------------------------------------------------

const transcript = new Transcript(document.getElementById("outputs"),
                                  document.getElementById("outputs-earlier"),
                                  document.getElementById("outputs-clear"));
let transcriptAt = 0;
let lastRunNote = 0;
let lastPrompt = -1;  // the simulator's prompt at its last wait
let started = null;  // resolves once the simulator has started
const startedPromise = new Promise((resolve) => { started = resolve; });

const simulator = new Simulator(state, {
  drawRow: (row, text, reverse) => screen.drawRow(row, text, reverse),
  moveCursor: (row, column) => screen.moveCursor(row, column),
  bell: () => screen.bell(),
  started() {
    transcript.attach(simulator.ioLog);
    heard.series = -1;
    screenElement.focus();
    if (!state.state.simulator.help) offerRecovery();
    started();
  },
  waiting() {
    transcript.update();
    hearOutputs();
    // Told once as a prompt comes up, not again at each key typed into it.
    const { awaited, prompt } = state.state.simulator;
    if (prompt !== lastPrompt) {
      if (awaited === Awaited.input) say("input: the program waits for a number");
      else if (awaited === Awaited.fileNumber) say("file#: type a file number and Enter");
    }
    lastPrompt = prompt;
    settleLoad();
    recovery.note(simulator.boxes());
  },
  turn() {
    screenElement.dataset.turns = String(Number(screenElement.dataset.turns) + 1);
    const now = performance.now();
    if (now - transcriptAt >= kTranscriptMs) {
      transcriptAt = now;
      transcript.update();
      hearOutputs();
    }
    if (now - lastRunNote > kRunNoteMs) {
      lastRunNote = now;
      recovery.note(simulator.boxes());
    }
  },
  stopped(report) {
    transcript.update();
    hearOutputs();
    say(stopText(report));
  },
  ended() {
    recovery.note(simulator.boxes());
    transcript.detach();
    offered = null;
    const { how, message } = state.state.simulator.ending;
    const kEnds = {
      [Ending.help]: "The help text. Start the simulator:",
      [Ending.exit]: "The program has ended.",
      [Ending.fatal]: "The program stopped on an error.",
      [Ending.break]: "The program was stopped by Break.",
    };
    endedText.textContent = kEnds[how] || kEnds[Ending.exit];
    restartButton.textContent = how === Ending.help ? "Start" : "Start again";
    say(how === Ending.fatal && message ? `${endedText.textContent} ${message}` :
                                          endedText.textContent);
    restartButton.focus();
  },
}, (fs) => {
  files = new ProgramFiles(fs, kFilesDirectory, (name) => simulator.programNumber(name));
  files.onSave = noteSave;
  files.onLoadRead = (name, bytes) => { loadRead = { name, bytes }; };
  panel.attach(files);
  return files.open().then((kept) => {
    if (!kept) {
      tell("This browser keeps no files for this page: saved programs last only until " +
           "the page is closed.");
    }
  });
});
simulator.beforeResume = (resume) => {
  if (!files || files.isCurrent()) resume();
  else files.refresh().then(resume, resume);
};

// ---- The page follows the state --------------------------------------------------------------

screenElement.dataset.wakeups = "0";
screenElement.dataset.turns = "0";

state.listen((now, previous, action) => {
  const sim = now.simulator;
  if (sim === previous.simulator) return;
  screenElement.dataset.state = sim.phase;
  screenElement.dataset.awaited = sim.phase === "waiting" ? kAwaitedNames[sim.awaited] : "";
  screenElement.dataset.command = sim.phase === "waiting" && sim.awaited === Awaited.command ?
      "yes" : "";
  if (action.type === "simulator-runs" && previous.simulator.phase === "waiting") {
    screenElement.dataset.wakeups = String(Number(screenElement.dataset.wakeups) + 1);
  }
  const atCommand = sim.phase === "waiting" && sim.awaited === Awaited.command;
  // Break while a program runs or waits for INP; not while it waits for a command.
  breakButton.disabled = sim.phase === "ended" || sim.phase === "loading" ||
      (sim.phase === "waiting" && sim.awaited !== Awaited.input);
  restoreButton.disabled = !atCommand;
  panel.update(atCommand);
  const ended = sim.phase === "ended";
  screenElement.classList.toggle("ended", ended);
  endedPanel.hidden = !ended;
  if (sim.phase !== "ended") restoreButton.hidden = offered === null;
  else restoreButton.hidden = true;
});
screenElement.dataset.state = "loading";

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
  if (!simulator.key(event.key, event.ctrlKey, event.altKey, event.metaKey)) return;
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

createKeypad(document.getElementById("keypad"), (key) => simulator.key(key));

breakButton.addEventListener("click", () => {
  simulator.break();
  screenElement.focus();
});

// ---- The recovery copy ------------------------------------------------------------------

let offered = null;  // the copy offered with the Restore button

function offerRecovery() {
  offered = recovery.offer();
  restoreButton.hidden = offered === null;
  if (offered) restoreButton.textContent = "Restore the boxes from " + copyTime(offered.time);
}

const atCommand = () => state.state.simulator.phase === "waiting" &&
                        state.state.simulator.awaited === Awaited.command;

restoreButton.addEventListener("click", async () => {
  const copy = offered;
  if (!copy || !atCommand()) return;
  const when = copyTime(copy.time);
  if (unsaved() && !await ask(
      `Replace the boxes you have now, which no Save has kept, with those from ${when}?`,
      "Restore")) {
    restoreButton.focus();
    return;
  }
  if (!atCommand() || offered !== copy) return;
  simulator.loadBoxes(copy.words);
  offered = null;
  restoreButton.hidden = true;
  tell(`Restored the boxes from ${when}.`);
  screenElement.focus();
});

// ---- The end ----------------------------------------------------------------------------

restartButton.addEventListener("click", () => {
  if (state.state.simulator.phase !== "ended") return;
  if (state.state.simulator.help) {
    history.replaceState(null, "", location.pathname);
    document.body.classList.remove("help");
    reference.hidden = true;
  }
  simulator.startAgain();
});

// ---- The controls and the studio --------------------------------------------------------

const panel = new FilePanel(simulator, tell);
const tools = new Tools();
const studio = new Studio({
  state, simulator, tools, tell, started: startedPromise, files: () => files,
});
new SourcesPanel(studio, state, tell);
new GradePanel({ state, boxes: () => simulator.boxes(), tell });

// The sources, and a program shared in the page's address; then the simulator.
studio.start();
simulator.start();
