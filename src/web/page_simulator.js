// The page's one bridge to the simulator's module (veldan.js and veldan.wasm): it starts
// the program, hands it keys, Break and boxes to load, asks it what its file rules make
// of a name or of a file's bytes, and turns what the program tells (page_library.js:
// each wait and what it is for, each stop of a run, the end) into the page's state.
// docs/page-protocol.md describes the calls each way.

import { Awaited, stopsBeforeStepBack } from "./page_state.js";

const kBoxes = 100;
// The program's current directory, which holds its program files.
export const kFilesDirectory = "/veldan";

export class Simulator {
  // `state` is the page's PageState; `view` draws and tells: { drawRow(row, text, reverse),
  // moveCursor(row, column), bell(), started(), waiting(), turn(), typed(awaited, text),
  // zapped(), stopped(report), stepped(report), ended() }; `files(fs)` makes the program
  // files once the file system is there and resolves when they are ready.
  constructor(state, view, files) {
    this.state = state;
    this.view = view;
    this.terminal = 0;     // the program's terminal, while the simulator runs
    this.boxesAt = 0;      // where its 100 boxes are (16-bit words)
    this.registersAt = 0;  // where PC, AC and SP are (32-bit ints)
    this.pauseTimer = 0;   // ends a paced run's pause after a step
    this.wakeUp = null;    // resumes the program waiting for an event
    this.restart = null;   // starts the program again after its end
    this.beforeResume = (resume) => resume();  // the files brought up to date first
    this.module = this.makeModule(files);
  }

  // ---- Asking the program -------------------------------------------------------------

  // The 100 boxes as they stand, or null before the simulator has started.
  boxes() {
    if (!this.boxesAt) return null;
    const start = this.boxesAt >> 1;
    return Array.from(this.module.HEAP16.subarray(start, start + kBoxes));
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
    if (!this.boxesAt || !this.registersAt) return null;
    return this.module.HEAP32[this.registersAt >> 2];
  }

  // The word `word` as an instruction on one line, as a listing writes it ("ADD 22"),
  // with `next` the word after it (the value of "LDA #5").
  instruction(word, next = 0) {
    if (!this.ready) return "";
    const m = this.module;
    const text = m._malloc(64);
    try {
      m._veldan_page_instruction(word, next, text, 64);
      return m.UTF8ToString(text);
    } finally {
      m._free(text);
    }
  }

  // Calls `use` with a copy of `text` in the program's memory. The program's functions
  // are called directly: Module.ccall would wait for the sleeping program to finish.
  withText(text, use) {
    const m = this.module;
    const size = m.lengthBytesUTF8(text) + 1;
    const pointer = m._malloc(size);
    m.stringToUTF8(text, pointer, size);
    try {
      return use(pointer);
    } finally {
      m._free(pointer);
    }
  }

  // The most bytes of a file the program reads: a page reads one more of a file, so that
  // the program can tell one too large.
  get largestFile() {
    return this.module._veldan_page_largest_file();
  }

  // What Load would make of a file of `size` bytes whose first bytes are `bytes` (no
  // more than largestFile + 1): { words } or { message }.
  check(bytes, size = bytes.length) {
    const m = this.module;
    const buffer = m._malloc(Math.max(bytes.length, 1) + 2 * kBoxes + 256);
    if (buffer === 0) return { message: "no memory to read the file" };
    try {
      m.HEAPU8.set(bytes, buffer);
      const words = buffer + bytes.length + (bytes.length & 1);
      const message = words + 2 * kBoxes;
      const ok = m._veldan_page_check_program(buffer, bytes.length, size, words, message, 256);
      if (!ok) return { message: m.UTF8ToString(message) };
      return { words: Array.from(m.HEAP16.subarray(words >> 1, (words >> 1) + kBoxes)) };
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
    const m = this.module;
    const message = m._malloc(256);
    try {
      m._veldan_page_file_size_refusal(size, message, 256);
      return m.UTF8ToString(message);
    } finally {
      m._free(message);
    }
  }

  // The words of the command row ("Continue", "Exit", ...), or [] before the module has
  // loaded.
  menuItems() {
    if (!this.ready) return [];
    return this.module.UTF8ToString(this.module._veldan_page_menu_items()).split("\n")
        .filter((word) => word !== "");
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

  // Where each box and the registers PC, AC and SP stand on the screen, as the
  // simulator's layout places them: [{ row, first, last, box | reg }], or [] before the
  // module has loaded.
  fields() {
    if (!this.ready) return [];
    const cellsOf = (which) => {
      const packed = this.module._veldan_page_field_cells(which);
      return { row: Math.floor(packed / 10000), first: Math.floor(packed / 100) % 100,
               last: packed % 100 };
    };
    const fields = [];
    for (let box = 0; box < kBoxes; ++box) fields.push({ ...cellsOf(box), box });
    ["PC", "AC", "SP"].forEach((reg, i) => fields.push({ ...cellsOf(kBoxes + i), reg }));
    return fields;
  }

  // The numbers the program read and wrote since the last Run (command/io_log.h).
  get ioLog() {
    const m = this.module;
    const terminal = this.terminal;
    if (!terminal) return null;
    return {
      series: () => m._veldan_page_io_series(terminal),
      total: () => m._veldan_page_io_total(terminal),
      first: () => m._veldan_page_io_first(terminal),
      at: (i) => m._veldan_page_io_at(terminal, i),
      clear: () => m._veldan_page_io_clear(terminal),
    };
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

  // Hands `words` to the program, which puts them into the boxes as Load would (PC, AC
  // and SP stay) as soon as it waits for a command: at once when it waits for one now,
  // or as soon as it has started. With `kept`, the words count as saved (assembled, or
  // from a link): replacing them later loses nothing.
  // REQUIRES: the simulator waits for a command, or has not started yet.
  loadBoxes(words, { kept = false } = {}) {
    this.state.dispatch({ type: "boxes-handed", words: Array.from(words) });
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
    const m = this.module;
    const buffer = m._malloc(2 * kBoxes);
    m.HEAP16.set(words, buffer >> 1);
    m._veldan_page_load_boxes(this.terminal, buffer);
    m._free(buffer);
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

  makeModule(files) {
    const simulator = this;
    const state = this.state;
    const view = this.view;
    // A running program's turn of the browser: the next task after the events waiting now.
    const turns = new MessageChannel();
    let turnDone = null;
    turns.port1.onmessage = () => {
      const resume = turnDone;
      turnDone = null;
      simulator.beforeResume(resume);
    };
    const help = state.state.simulator.help;
    return {
      arguments: help ? ["?"] : [],
      preRun: [function () {
        const m = simulator.module;
        m.FS.mkdir(kFilesDirectory);
        m.FS.chdir(kFilesDirectory);
        m.addRunDependency("veldan-files");
        files(m.FS).then(() => m.removeRunDependency("veldan-files"));
      }],
      page: {
        attach(terminal) {
          simulator.terminal = terminal;
          state.dispatch({ type: "simulator-started", help: state.state.simulator.help });
          view.started();
        },
        boxesAt(pointer, registers) {
          simulator.boxesAt = pointer;
          simulator.registersAt = registers;
        },
        typed: (awaited, text) => view.typed(awaited, text),
        zapped: () => view.zapped(),
        drawRow: (row, text, reverse) => view.drawRow(row, text, reverse),
        moveCursor: (row, column) => view.moveCursor(row, column),
        bell: () => view.bell(),
        waitForEvent(resume, awaited, prompt) {
          simulator.wakeUp = resume;
          state.dispatch({ type: "simulator-waits", awaited, prompt });
          if (awaited === Awaited.command && state.state.boxes.handed) {
            simulator.handOver();
            return;
          }
          view.waiting();
        },
        // Whether a key or a click waits for the page, where the browser tells
        // (Chromium's isInputPending); elsewhere a run's turn ends on time only.
        inputPending: typeof navigator.scheduling?.isInputPending === "function" ?
            () => navigator.scheduling.isInputPending() : () => false,
        giveTurn(resume) {
          view.turn();
          turnDone = resume;
          turns.port2.postMessage(null);
        },
        stopped(report) {
          state.dispatch({ type: "simulator-stopped", report });
          view.stopped(report);
        },
        // A step of a paced run, drawn.
        stepped: (report) => view.stepped(report),
        // A paced run's pause after a step: a key, Stop or Break ends it early (wake).
        pause(resume, ms) {
          simulator.wakeUp = resume;
          simulator.pauseTimer = setTimeout(() => simulator.wake(), ms);
        },
        ended(how, message, resume) {
          simulator.terminal = 0;
          simulator.wakeUp = null;
          simulator.restart = resume;
          state.dispatch({ type: "simulator-ended", how, message });
          view.ended();
        },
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
