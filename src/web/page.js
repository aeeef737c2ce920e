// The page around the simulator: one host of the simulator's session. The simulator
// (host/simulator.js, the bridge to veldan.wasm) tells the page every event as a message,
// which becomes an action of the page's one state (state.js); each part of the page
// registers its slice of that state and follows it: the screen and what a screen reader
// hears (screen/), the debugger's view (debugger/), the program files, the recovery copy
// and the studio's panels (panels/, over storage/), whose work runs in the studio's
// workers (studio/). Here every part is made and given what it works with, the commands
// (commands.js) are made, and the screen's keys, its focus and the end of the program
// are served; the themes and the service worker that keeps the page for use offline
// (site/) come last. docs/page-protocol.md has the calls.
//
// The screen element tells how the program stands, for people and tests alike:
//   data-state    loading, running, waiting (for a key), ended
//   data-awaited  while it waits: command, number (typed into a box), input (INP),
//                 file-number (file#>) or pause
//   data-command  "yes" while the program waits between two commands
//   data-wakeups  how often the waiting program was woken by an event
//   data-turns    how many turns a running program gave the browser
//   data-bells    how often the bell rang

import { makeCommands } from "./commands.js";
import { Address } from "./common/address.js";
import { Dialogs } from "./common/dialogs.js";
import { startThemes } from "./common/themes.js";
import { Debugger } from "./debugger/debugger.js";
import { Simulator, kFilesDirectory } from "./host/simulator.js";
import { atCommand, boxesAtRisk } from "./host/session.js";
import { Assembly } from "./panels/assembly.js";
import { ExamplesMenu } from "./panels/examples.js";
import { ExercisePanel } from "./panels/exercise.js";
import { FilePanel } from "./panels/files_panel.js";
import { GradePanel } from "./panels/grading.js";
import { InstructionsPanel } from "./panels/instructions.js";
import { Links } from "./panels/links.js";
import { Restore } from "./panels/restore.js";
import { OpenSource } from "./panels/source.js";
import { SourcesPanel } from "./panels/sources_panel.js";
import { Transcript } from "./panels/transcript.js";
import { createKeypad } from "./screen/keypad.js";
import { Layout } from "./screen/layout.js";
import { Reader } from "./screen/reader.js";
import { Screen } from "./screen/screen.js";
import { Speech } from "./screen/speech.js";
import { startOffline } from "./site/offline.js";
import { PageState } from "./state.js";
import { fileNameFor } from "./storage/sources.js";
import { ProgramFiles } from "./storage/program_files.js";
import { jobsSlice } from "./studio/grading_job.js";
import { Tools } from "./studio/tools.js";

const $ = (id) => document.getElementById(id);
const screenElement = $("screen");

const help = new URLSearchParams(location.search).has("help");
document.body.classList.toggle("help", help);
$("reference").hidden = !help;

const state = new PageState();
state.register(jobsSlice);
const speech = new Speech(state, $("speech"), $("status"));
const tell = (text) => speech.tell(text);
const say = (text) => speech.say(text);
const dialogs = new Dialogs(state);
const address = new Address();
const tools = new Tools();

// ---- The simulator, its screen and its files -------------------------------------------

const parts = { files: null };  // the program files, once the program's file system is there
const simulator = new Simulator(state, (fs) => {
  const files = new ProgramFiles(fs, kFilesDirectory, (name) => simulator.programNumber(name));
  parts.files = files;
  filePanel.attach(files);
  return files.open().then((kept) => {
    if (!kept) {
      tell("This browser keeps no files for this page: saved programs last only until " +
           "the page is closed.");
    }
  });
}, { help });
simulator.beforeResume = (resume) => {
  if (!parts.files || parts.files.isCurrent()) resume();
  else parts.files.refresh().then(resume, resume);
};
const screen = new Screen(screenElement, state);
const filePanel = new FilePanel({ state, simulator, dialogs, screen, tell });
new Transcript({ list: $("outputs"), earlier: $("outputs-earlier"),
                 clearButton: $("outputs-clear"), state, simulator });
const source = new OpenSource({ state, simulator, tell, assemble: () => assembly.assemble(false) });
const debug = new Debugger({ state, simulator, screen, screenElement, editor: source.editor,
                             tell, say });
new Reader({ element: screenElement, screen, simulator, state, tell, say });
new Layout({ stage: $("stage"), element: screenElement, simulator, state,
             editor: () => source.editor });
new Restore({ state, simulator, dialogs, screenElement, tell });

// ---- The page follows the state --------------------------------------------------------

const data = screenElement.dataset;
data.state = "loading";
data.wakeups = "0";
data.turns = "0";
state.listen((now, previous) => {
  const sim = now.simulator;
  if (sim === previous.simulator) return;
  const shown = { state: sim.phase, awaited: sim.phase === "waiting" ? sim.awaited : "",
                  command: atCommand(now) ? "yes" : "", wakeups: String(sim.wakeups) };
  for (const [name, value] of Object.entries(shown)) if (data[name] !== value) data[name] = value;
  const ended = sim.phase === "ended";
  screenElement.classList.toggle("ended", ended);
  $("ended").hidden = !ended;
});
state.on("simulator-turn", () => { data.turns = String(Number(data.turns) + 1); });
state.on("simulator-started", () => screenElement.focus());

// ---- The end ----------------------------------------------------------------------------

const kEnds = {
  help: "The help text. Start the simulator:",
  exit: "The program has ended.",
  fatal: "The program stopped on an error.",
  break: "The program was stopped by Break.",
};
state.on("simulator-ended", ({ how, message }) => {
  const text = kEnds[how] || kEnds.exit;
  $("ended-text").textContent = text;
  $("restart").textContent = how === "help" ? "Start" : "Start again";
  say(how === "fatal" && message ? `${text} ${message}` : text);
  $("restart").focus();
});
$("restart").addEventListener("click", () => {
  if (state.state.simulator.phase !== "ended") return;
  if (state.state.simulator.help) {
    history.replaceState(null, "", location.pathname);
    document.body.classList.remove("help");
    $("reference").hidden = true;
  }
  simulator.startAgain();
});

// Leaving asks first while anything typed is not kept: boxes no Save has, files on their
// way to the storage, a source not kept.
window.addEventListener("beforeunload", (event) => {
  if (boxesAtRisk(state.state, simulator.boxes()) || (parts.files && parts.files.pending > 0) ||
      source.unkept) {
    event.preventDefault();
    event.returnValue = "";
  }
});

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
    dialogs.showKeys();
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
  $("focus-hint").textContent = coarsePointer.matches ?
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
$("keys-link").addEventListener("click", (event) => {
  if (event.button !== 0 || event.ctrlKey || event.shiftKey || event.metaKey) return;
  event.preventDefault();
  dialogs.showKeys();
});

// ---- The studio -----------------------------------------------------------------------

const assembly = new Assembly({ state, simulator, tools, source, dialogs, tell,
                                files: () => parts.files });
const links = new Links({ state, simulator, tools, source, assembly, address, tell });
new SourcesPanel({ source, state, dialogs, tell });
const grading = new GradePanel({
  state, boxes: () => simulator.boxes(), tell,
  source: () => ({ name: fileNameFor(state.state.source.name), text: source.editor.text }),
});
const exercises = new ExercisePanel({
  state, source, tools, simulator, dialogs, address, boxes: () => simulator.boxes(), tell,
});
new ExamplesMenu({ assembly, grading, exercises, tools, tell });
const instructions = new InstructionsPanel({ tools, tell });

// The commands: buttons, shortcuts, the keypad and the Keys table (commands.js).
const commandPage = { state, simulator, debugger: debug, instructions, screenElement,
                      editor: () => source.editor };
makeCommands(commandPage);
createKeypad($("keypad"), commandPage);
startThemes(tell);

// The page kept for use offline, and a new version of it told on the status line, whose
// place is kept, so that nothing on the page moves when it comes.
startOffline(tell, () => exercises.keepForOffline());

// The sources, a program shared in the page's address and an exercise; then the
// simulator.
source.start().then(() => links.start()).then(() => exercises.start());
simulator.start();
