// The page's one bridge to the simulator's module (veldan.js and veldan.wasm): it starts
// the program, and reads every message the program sends (library.js: a kind and a
// payload) in one place, receive(), into one action of the page's state,
// "simulator-KIND" with the payload's fields; every part of the page follows those
// actions. The other way, it hands the program keys, Stop, Break, Step back, breakpoints,
// a pace and boxes to load, and asks what the program's file rules make of a name or of
// a file's bytes. docs/page-protocol.md describes the messages and the calls.

import { kBoxCount, kLargestFile } from "./protocol.js";
import { atCommand, sessionSlices, stopsBeforeStepBack } from "./session.js";

// The program's current directory, which holds its program files.
export const kFilesDirectory = "/veldan";

export class Simulator {
  // `state` is the page's PageState, where the session's slices are registered; `files(fs)`
  // makes the program files once the file system is there and resolves when they are
  // ready; with `help`, the program starts with its help text.
  constructor(state, files, { help = false } = {}) {
    this.state = state;
    for (const slice of sessionSlices) state.register(slice);
    this.terminal = 0;     // the program's terminal, while the simulator runs
    this.boxesAt = 0;      // where its 100 boxes are (16-bit words)
    this.registersAt = 0;  // where PC, AC and SP are (32-bit ints)
    this.pauseTimer = 0;   // ends a paced run's pause after a step
    this.wakeUp = null;    // resumes the program waiting for an event
    this.restart = null;   // starts the program again after its end
    this.beforeResume = (resume) => resume();  // the files brought up to date first
    // Resolves once the simulator has first started.
    this.started = new Promise((resolve) => { this.startedNow = resolve; });
    this.module = this.makeModule(files, help);
  }

  // ---- What the program tells --------------------------------------------------------

  // A message of the program: the action, and what the bridge itself does with it.
  // `resume` wakes the program when the message suspends it.
  receive(kind, payload, resume) {
    if (kind === "started") {
      this.terminal = payload.terminal;
      this.boxesAt = payload.boxes;
      this.registersAt = payload.registers;
    } else if (kind === "wait" || kind === "pause") {
      this.wakeUp = resume;
    } else if (kind === "ended") {
      this.terminal = 0;
      this.wakeUp = null;
      this.restart = resume;
    }
    this.state.dispatch({ ...payload, type: `simulator-${kind}` });
    if (kind === "started") {
      this.startedNow();
    } else if (kind === "wait") {
      if (atCommand(this.state.state) && this.state.state.boxes.handed) this.handOver();
    } else if (kind === "turn") {
      this.giveTurn(resume);
    } else if (kind === "pause") {
      // A key, Stop or Break ends it early (wake).
      this.pauseTimer = setTimeout(() => this.wake(), payload.ms);
    }
  }

  // ---- Asking the program -------------------------------------------------------------

  // The 100 boxes as they stand, or null before the simulator has started.
  boxes() {
    if (!this.boxesAt) return null;
    const start = this.boxesAt >> 1;
    return Array.from(this.module.HEAP16.subarray(start, start + kBoxCount));
  }

  // PC, AC and SP as they stand ({ pc, ac, sp }), or null before the simulator has
  // started.
  registers() {
    if (!this.boxesAt || !this.registersAt) return null;
    const [pc, ac, sp] = this.module.HEAP32.subarray(this.registersAt >> 2,
                                                     (this.registersAt >> 2) + 3);
    return { pc, ac, sp };
  }

  // The box under the marker (PC), or null before the simulator has started.
  pc() {
    return this.registers()?.pc ?? null;
  }

  // The word `word` as an instruction on one line, as a listing writes it ("ADD 22"),
  // with `next` the word after it (the value of "LDA #5").
  instruction(word, next = 0) {
    if (!this.ready) return "";
    return this.withBuffer(64, (text) => {
      this.module._veldan_page_instruction(word, next, text, 64);
      return this.module.UTF8ToString(text);
    });
  }

  // Calls `use` with `size` bytes of the program's memory, freed afterwards.
  withBuffer(size, use) {
    const pointer = this.module._malloc(size);
    try {
      return use(pointer);
    } finally {
      this.module._free(pointer);
    }
  }

  // Calls `use` with a copy of `text` in the program's memory. The program's functions
  // are called directly: Module.ccall would wait for the sleeping program to finish.
  withText(text, use) {
    const m = this.module;
    const size = m.lengthBytesUTF8(text) + 1;
    return this.withBuffer(size, (pointer) => {
      m.stringToUTF8(text, pointer, size);
      return use(pointer);
    });
  }

  // The most bytes of a file the program reads: a page reads one more of a file, so that
  // the program can tell one too large.
  get largestFile() {
    return kLargestFile;
  }

  // What Load would make of a file of `size` bytes whose first bytes are `bytes` (no
  // more than largestFile + 1): { words } or { message }.
  check(bytes, size = bytes.length) {
    const m = this.module;
    const buffer = m._malloc(Math.max(bytes.length, 1) + 2 * kBoxCount + 256);
    if (buffer === 0) return { message: "no memory to read the file" };
    try {
      m.HEAPU8.set(bytes, buffer);
      const words = buffer + bytes.length + (bytes.length & 1);
      const message = words + 2 * kBoxCount;
      const ok = m._veldan_page_check_program(buffer, bytes.length, size, words, message, 256);
      if (!ok) return { message: m.UTF8ToString(message) };
      return { words: Array.from(m.HEAP16.subarray(words >> 1, (words >> 1) + kBoxCount)) };
    } finally {
      m._free(buffer);
    }
  }

  // Whether the program's module has loaded, so that it can be asked.
  get ready() {
    return typeof this.module._veldan_page_program_number === "function";
  }

  // Why a file of `size` bytes is not read whole ("File too large: ..."), or "".
  sizeRefusal(size) {
    return this.withBuffer(256, (message) => {
      this.module._veldan_page_file_size_refusal(size, message, 256);
      return this.module.UTF8ToString(message);
    });
  }

  // The number of the program file `name` ("12.OBJ"), or 0 for a name Load cannot find
  // (or before the module has loaded).
  programNumber(name) {
    if (!this.ready) return 0;
    return this.withText(name, (pointer) => this.module._veldan_page_program_number(pointer));
  }

  // The number that a file's own name suggests ("0042.obj": 42), or 0.
  numberInName(name) {
    if (!this.ready) return 0;
    return this.withText(name, (pointer) => this.module._veldan_page_number_in_name(pointer));
  }

  // ---- Telling the program --------------------------------------------------------------

  // Passes on a key as the browser names it; whether the program takes it.
  key(name, ctrl = false, alt = false, meta = false) {
    if (this.terminal === 0) return false;
    const taken = this.withText(name, (pointer) =>
        this.module._veldan_page_key(this.terminal, pointer, ctrl, alt, meta));
    if (taken) this.wake();
    return taken !== 0;
  }

  typeKeys(names) {
    for (const name of names) this.key(name);
  }

  // Stop: a key that is no command, which ends a run as any key does (and an entry into a
  // box or at input> or file#>); the program goes on waiting for a command.
  stop() {
    if (this.terminal === 0) return;
    this.module._veldan_page_stop(this.terminal);
    this.wake();
  }

  // Step back: the machine as it stood before its last step, between two commands (a
  // run, or a number being asked for, is ended first, as by Stop).
  stepBack() {
    if (this.terminal === 0) return;
    if (stopsBeforeStepBack(this.state.state)) this.module._veldan_page_stop(this.terminal);
    this.module._veldan_page_step_back(this.terminal);
    this.wake();
  }

  // A breakpoint at box `box` on or off; the simulator's own list, which a run looks at.
  setBreakpoint(box, on) {
    if (this.terminal === 0) return;
    this.module._veldan_page_set_breakpoint(this.terminal, box, on ? 1 : 0);
  }

  // How many steps a second a run takes, each drawn; 0 for full speed.
  setPace(pace) {
    if (this.terminal === 0) return;
    this.module._veldan_page_set_pace(this.terminal, pace);
  }

  // Break: ends the program at its next step or wait.
  break() {
    if (this.terminal === 0) return;
    this.module._veldan_page_break(this.terminal);
    this.wake();
  }

  // The transcript's Clear: the numbers read and written start a new series.
  clearIo() {
    if (this.terminal !== 0) this.module._veldan_page_io_clear(this.terminal);
    this.state.dispatch({ type: "io-cleared" });
  }

  // Hands `words` to the program, which puts them into the boxes as Load would (PC, AC
  // and SP stay) as soon as it waits for a command: at once when it waits for one now,
  // or as soon as it has started. With `kept`, the words count as saved (assembled, or
  // from a link): replacing them later loses nothing.
  // REQUIRES: the simulator waits for a command, or has not started yet.
  loadBoxes(words, { kept = false } = {}) {
    this.state.dispatch({ type: "boxes-handed", words });
    if (kept) this.state.dispatch({ type: "boxes-kept", words });
    this.handOver();
  }

  // Starts the program again after its end.
  startAgain() {
    if (this.restart === null) return;
    const resume = this.restart;
    this.restart = null;
    this.state.dispatch({ type: "simulator-restarting" });
    this.beforeResume(resume);
  }

  // ---- Inside ---------------------------------------------------------------------------

  handOver() {
    const words = this.state.state.boxes.handed;
    if (!words || this.terminal === 0) return;
    this.withBuffer(2 * kBoxCount, (buffer) => {
      this.module.HEAP16.set(words, buffer >> 1);
      this.module._veldan_page_load_boxes(this.terminal, buffer);
    });
    this.state.dispatch({ type: "boxes-handed", words: null });
    this.wake();
  }

  wake() {
    clearTimeout(this.pauseTimer);
    this.pauseTimer = 0;
    if (this.wakeUp === null) return;
    const resume = this.wakeUp;
    this.wakeUp = null;
    this.state.dispatch({ type: "simulator-runs" });
    this.beforeResume(resume);
  }

  // A running program's turn of the browser: resumed on the next task, after the events
  // waiting now.
  giveTurn(resume) {
    this.turnDone = resume;
    this.turns.port2.postMessage(null);
  }

  makeModule(files, help) {
    this.turns = new MessageChannel();
    this.turns.port1.onmessage = () => {
      const resume = this.turnDone;
      this.turnDone = null;
      this.beforeResume(resume);
    };
    return {
      arguments: help ? ["?"] : [],
      preRun: [() => {
        const m = this.module;
        m.FS.mkdir(kFilesDirectory);
        m.FS.chdir(kFilesDirectory);
        m.addRunDependency("veldan-files");
        files(m.FS).then(() => m.removeRunDependency("veldan-files"));
      }],
      page: {
        receive: (kind, payload, resume) => this.receive(kind, payload, resume),
        // Whether a key or a click waits for the page, where the browser tells
        // (Chromium's isInputPending); elsewhere a run's turn ends on time only.
        inputPending: typeof navigator.scheduling?.isInputPending === "function" ?
            () => navigator.scheduling.isInputPending() : () => false,
      },
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
    };
  }

  // Loads the program (veldan.js), which calls back through Module.page.
  start() {
    window.Module = this.module;
    const script = document.createElement("script");
    script.src = "veldan.js";
    document.body.appendChild(script);
  }
}
