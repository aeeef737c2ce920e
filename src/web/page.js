// The page around the simulator: its screen of 25 rows of text, its keys, the Break
// button, the program files kept in the browser's storage, and the end of the program.
// The simulator itself (veldan.js and veldan.wasm) draws through Module.page and waits on
// it for the page's events (page_library.js).
//
// The screen element tells how the program stands, for people and tests alike:
//   data-state    loading, running, waiting (for a key), ended
//   data-wakeups  how often the waiting program was woken by an event
//   data-turns    how many turns a running program gave the browser
//   data-bells    how often the bell rang
"use strict";

(function () {
  const kRows = 25;
  const kColumns = 80;
  // Where the program files live: the browser's storage (IndexedDB), mounted as the
  // program's current directory.
  const kFilesDirectory = "/veldan";

  const screen = document.getElementById("screen");
  const status = document.getElementById("status");
  const breakButton = document.getElementById("break");
  const openForm = document.getElementById("open-form");
  const openFile = document.getElementById("open-file");
  const openNumber = document.getElementById("open-number");
  const openStore = document.getElementById("open-store");
  const stored = document.getElementById("stored");
  const downloadButton = document.getElementById("download");
  const endedPanel = document.getElementById("ended");
  const endedText = document.getElementById("ended-text");
  const restartButton = document.getElementById("restart");

  const helpMode = new URLSearchParams(location.search).has("help");

  // ---- The screen ---------------------------------------------------------------------

  const rowElements = [];
  const rowText = [];     // what each row shows: 80 characters
  const rowReverse = [];  // and which of them in reverse video: '#' for those
  for (let row = 0; row < kRows; ++row) {
    const element = document.createElement("div");
    element.className = "row";
    screen.appendChild(element);
    rowElements.push(element);
    rowText.push(" ".repeat(kColumns));
    rowReverse.push(" ".repeat(kColumns));
  }
  let cursor = { row: 1, column: 1 };

  // One element a row: runs of cells in one video, and the cursor's cell on its own.
  function renderRow(row) {
    const cells = Array.from(rowText[row - 1]);
    const reverse = rowReverse[row - 1];
    const cursorColumn = cursor.row === row ? cursor.column : 0;
    const element = rowElements[row - 1];
    element.textContent = "";
    let start = 0;
    for (let column = 1; column <= kColumns; ++column) {
      const last = column === kColumns;
      const breaksHere = last || reverse[column] !== reverse[start] ||
                         column === cursorColumn || column + 1 === cursorColumn;
      if (!breaksHere) continue;
      const text = cells.slice(start, column).join("");
      const isReverse = reverse[start] === "#";
      const isCursor = start + 1 === cursorColumn;
      if (isReverse || isCursor) {
        const span = document.createElement("span");
        span.textContent = text;
        if (isReverse) span.classList.add("reverse");
        if (isCursor) span.classList.add("cursor");
        element.appendChild(span);
      } else {
        element.appendChild(document.createTextNode(text));
      }
      start = column;
    }
  }

  // The largest font that shows all 80 x 25 cells in the space above the controls, in
  // whole pixels, with rows of whole pixels: so every row starts on a pixel, and the
  // lines of the frame join.
  const kRowHeight = 1.1;  // in ems
  function fitScreen() {
    const stage = screen.parentElement;
    const probe = document.createElement("span");
    probe.textContent = "─".repeat(kColumns);
    probe.style.cssText = "position:absolute;visibility:hidden;white-space:pre;font-size:100px";
    probe.style.fontFamily = getComputedStyle(screen).fontFamily;
    document.body.appendChild(probe);
    const cellWidth = probe.getBoundingClientRect().width / kColumns / 100;
    probe.remove();
    const size = Math.floor(Math.min(stage.clientWidth / (kColumns * cellWidth),
                                     stage.clientHeight / (kRows * kRowHeight)));
    const fontSize = Math.max(4, size);
    screen.style.fontSize = fontSize + "px";
    screen.style.setProperty("--row-height", Math.floor(fontSize * kRowHeight) + "px");
  }
  // Again whenever the space changes: the window, or the controls taking more lines.
  new ResizeObserver(fitScreen).observe(screen.parentElement);
  if (document.fonts) document.fonts.ready.then(fitScreen);

  // ---- The bell ---------------------------------------------------------------------------

  let audio = null;
  let bells = 0;
  function bell() {
    screen.dataset.bells = String(++bells);
    screen.classList.add("bell");
    setTimeout(() => screen.classList.remove("bell"), 120);
    try {
      audio = audio || new AudioContext();
      if (audio.state !== "running") return;  // no sound before the user's first key
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = "square";
      tone.frequency.value = 800;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (error) {
      // No sound on this browser: the flash is the bell.
    }
  }

  // ---- Keys and turns -------------------------------------------------------------------

  let terminal = 0;     // the program's terminal, while the program runs
  let wakeUp = null;    // resumes the program waiting for an event
  screen.dataset.wakeups = "0";
  screen.dataset.turns = "0";

  function wake() {
    if (wakeUp === null) return;
    const resume = wakeUp;
    wakeUp = null;
    screen.dataset.wakeups = String(Number(screen.dataset.wakeups) + 1);
    screen.dataset.state = "running";
    resume();
  }

  // Keys typed into the page's own fields are theirs.
  function isFieldKey(event) {
    const target = event.target;
    return target instanceof HTMLInputElement || target instanceof HTMLSelectElement ||
           target instanceof HTMLTextAreaElement;
  }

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

  document.addEventListener("keydown", (event) => {
    if (terminal === 0 || isFieldKey(event) || event.isComposing) return;
    const taken = withText(event.key, (name) => Module._veldan_page_key(
        terminal, name, event.ctrlKey, event.altKey, event.metaKey));
    if (!taken) return;
    event.preventDefault();
    if (audio && audio.state === "suspended") audio.resume();
    wake();
  });

  breakButton.addEventListener("click", () => {
    if (terminal !== 0) {
      Module._veldan_page_break(terminal);
      wake();
    }
    screen.focus();
  });

  // A running program's turn of the browser: the next task after the events waiting now.
  const turns = new MessageChannel();
  let turnDone = null;
  turns.port1.onmessage = () => {
    const resume = turnDone;
    turnDone = null;
    resume();
  };

  // ---- Program files --------------------------------------------------------------------

  function programFiles() {
    return Module.FS.readdir(kFilesDirectory)
        .map((name) => ({ name, number: withText(name, Module._veldan_page_program_number) }))
        .filter((file) => file.number > 0)
        .sort((a, b) => a.number - b.number);
  }

  // The list of stored files, when it has changed.
  function refreshStored() {
    const names = programFiles().map((file) => file.name);
    const shown = Array.from(stored.options, (option) => option.value);
    if (names.join("/") === shown.join("/")) return;
    const chosen = stored.value;
    stored.textContent = "";
    for (const name of names) {
      const option = document.createElement("option");
      option.value = option.textContent = name;
      stored.appendChild(option);
    }
    if (chosen) stored.value = chosen;
    downloadButton.disabled = stored.options.length === 0;
  }

  openFile.addEventListener("change", () => {
    const file = openFile.files[0];
    const match = file && /^0*([1-9][0-9]{0,3})\.obj$/i.exec(file.name);
    if (match) openNumber.value = match[1];
  });

  let storing = 0;  // the number of the file being stored, until the program has stored it
  openForm.addEventListener("submit", async (event) => {
    event.preventDefault();
    const file = openFile.files[0];
    const number = Number(openNumber.value);
    if (terminal === 0 || storing !== 0) return;
    if (!file) {
      status.textContent = "Choose a program file first.";
      return;
    }
    if (!Number.isInteger(number) || number < 1 || number > 9999) {
      status.textContent = "Give the file a number from 1 to 9999.";
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const buffer = Module._malloc(Math.max(bytes.length, 1));
    if (buffer === 0) {
      status.textContent = "This file is too large for a program file.";
      return;
    }
    Module.HEAPU8.set(bytes, buffer);
    storing = number;
    openStore.disabled = true;
    Module._veldan_page_store(terminal, number, buffer, bytes.length);
    Module._free(buffer);
    wake();
  });

  // The program has carried out the request to store a file.
  function storeDone(message) {
    const number = storing;
    storing = 0;
    openStore.disabled = false;
    refreshStored();
    if (message) {
      status.textContent = message;
      return;
    }
    stored.value = number + ".OBJ";
    status.textContent = "Stored as " + number + ".OBJ: press L, type " + number +
                         " and Enter to load it.";
    screen.focus();
  }

  downloadButton.addEventListener("click", () => {
    const name = stored.value;
    if (!name) return;
    const bytes = Module.FS.readFile(kFilesDirectory + "/" + name);
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    screen.focus();
  });

  // Before the program starts: the browser's storage mounted as the current directory,
  // with what it kept from earlier visits. The program's fsync of a file it writes copies
  // the file to the storage (IDBFS), so a saved program is kept at once. Where the browser
  // offers no storage, the files last as long as the page.
  function mountFiles() {
    const fs = Module.FS;
    fs.mkdir(kFilesDirectory);
    fs.mount(fs.filesystems.IDBFS, {}, kFilesDirectory);
    Module.addRunDependency("veldan-files");
    fs.syncfs(true, (error) => {
      if (error) {
        fs.unmount(kFilesDirectory);
        fs.mount(fs.filesystems.MEMFS, {}, kFilesDirectory);
        status.textContent = "This browser keeps no files for this page: " +
                             "saved programs last only until the page is closed.";
      }
      fs.chdir(kFilesDirectory);
      refreshStored();
      Module.removeRunDependency("veldan-files");
    });
  }

  // ---- The end --------------------------------------------------------------------------

  const kEnds = [
    "The help text. Start the simulator:",
    "The program has ended.",
    "The program stopped on an error.",
    "The program was stopped by Break.",
  ];

  function ended(how) {
    terminal = 0;
    wakeUp = null;
    breakButton.disabled = true;
    screen.classList.add("ended");
    endedText.textContent = kEnds[how] || kEnds[1];
    restartButton.textContent = helpMode ? "Start" : "Start again";
    endedPanel.hidden = false;
    openStore.disabled = true;
    screen.dataset.state = "ended";
    restartButton.focus();
  }

  restartButton.addEventListener("click", () => {
    location.href = location.pathname;
  });

  // ---- The simulator ----------------------------------------------------------------------

  window.Module = {
    arguments: helpMode ? ["?"] : [],
    preRun: [mountFiles],
    page: {
      attach(pointer) {
        terminal = pointer;
        screen.dataset.state = "running";
        screen.focus();
      },
      drawRow(row, text, reverse) {
        rowText[row - 1] = text;
        rowReverse[row - 1] = reverse;
        renderRow(row);
      },
      moveCursor(row, column) {
        const old = cursor.row;
        cursor = { row, column };
        if (old !== row) renderRow(old);
        renderRow(row);
      },
      bell,
      waitForEvent(resume) {
        wakeUp = resume;
        screen.dataset.state = "waiting";
        refreshStored();
      },
      giveTurn(resume) {
        screen.dataset.turns = String(Number(screen.dataset.turns) + 1);
        turnDone = resume;
        turns.port2.postMessage(null);
      },
      stored: storeDone,
      ended,
    },
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
  };
  screen.dataset.state = "loading";
  screen.addEventListener("mousedown", () => screen.focus());
})();
