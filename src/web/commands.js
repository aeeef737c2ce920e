// The page's commands, one entry each: what it does (`act(page)`, with the page's parts:
// page.js's `commandPage`), the key it is on the simulator's screen (`key`), its shortcut
// (`shortcut`: the letter's place on the keyboard and what the Keys table says), its
// button (`button`: id, label and title, in the slot `<button data-command="ID">` of
// index.html), its key on the keypad (`keypad`: the label, and what a screen reader says)
// and when its button can be pressed (`enabled(state)`; a shortcut or a keypad key acts
// whenever it is pressed, and the simulator takes it or not). From this one table the
// page makes its buttons, its shortcuts, the keypad's command keys and the Keys table's
// list of shortcuts (makeCommands).
//
// The shortcuts are Alt+Shift and a letter, Option+Shift and the letter on a Mac, the
// same wherever the focus is (the screen, the editor, any control). They are chosen among
// the keys that browsers and screen readers leave to the page on Linux, Windows and
// macOS: Chrome and Firefox take F1, F3, F5, F6, F7, F10, F11 and F12 (and Firefox F9 on
// Windows), Shift+F10 opens the context menu, and the browsers' Ctrl and Cmd keys are
// theirs; with Alt+Shift, Chrome takes A (inactive dialogs, which screen reader users
// need), B, I and T, and ChromeOS adds L, M, N, P, S and V. NVDA and JAWS act on their own
// modifier (Insert, Caps Lock), VoiceOver on Control+Option, so none of them takes
// Alt+Shift and a letter. Ctrl+Alt is left alone: it is AltGr on many keyboards. A letter
// is matched by its place on the keyboard (KeyboardEvent.code), so that Option+Shift,
// which types a symbol on a Mac, and other keyboard layouts work too. Each letter does
// nothing harmful when typed on the screen without Alt+Shift: R, O and C do there what
// they do here, X and U and the rest are no command.

const live = (state) => state.simulator.phase === "running" || state.simulator.phase === "waiting";

// A command that is a key typed on the simulator's screen.
const typed = (key) => ({ key, act: (page) => page.simulator.key(key) });

export const kCommands = Object.freeze([
  { id: "run", ...typed("r"),
    shortcut: { code: "KeyR", what: "Run" },
    button: { id: "run", label: "Run", title: "Run from box 00 (R; Alt+Shift+R)" },
    keypad: { label: "R", spoken: "Run" }, enabled: live },
  { id: "step", ...typed("o"),
    shortcut: { code: "KeyO", what: "One step", repeats: true },
    button: { id: "step", label: "One step",
              title: "Execute the instruction at PC (O; Alt+Shift+O)" },
    keypad: { label: "O", spoken: "One step" }, enabled: live },
  { id: "continue", ...typed("c"),
    shortcut: { code: "KeyC", what: "Continue" },
    button: { id: "continue", label: "Continue", title: "Run on from PC (C; Alt+Shift+C)" },
    keypad: { label: "C", spoken: "Continue" }, enabled: live },
  { id: "stop", act: (page) => page.simulator.stop(),
    shortcut: { code: "KeyX", what: "Stop a run (the program stays, as after any key)" },
    button: { id: "stop", label: "Stop", title: "Stop the run; the program stays (Alt+Shift+X)" },
    enabled: (state) => state.simulator.phase === "running" },
  { id: "step-back", act: (page) => page.simulator.stepBack(),
    shortcut: { code: "KeyU", what: "Step back", repeats: true },
    button: { id: "step-back", label: "Step back", title: "Take back the last step (Alt+Shift+U)" },
    enabled: live },
  { id: "breakpoint", act: (page) => page.debugger.toggleAtMarker(),
    shortcut: { code: "KeyK",
                what: "A breakpoint at the box under the marker, or none there" } },
  { id: "instructions",
    act: (page) => (page.instructions.focused ? page.instructions.goBack() :
                                                page.instructions.show()),
    shortcut: { code: "KeyH", what: "The instructions" },
    button: { id: "instructions-open", label: "Instructions" } },
  { id: "switch-focus",
    act: (page) => (document.activeElement === page.screenElement ? page.editor().focus() :
                                                                    page.screenElement.focus()),
    shortcut: { code: "KeyF", what: "The focus from the screen to the editor, and back" } },
  // Break ends the program while it runs or waits for INP; not while it waits for a
  // command.
  { id: "break",
    act: (page) => {
      page.simulator.break();
      page.screenElement.focus();
    },
    button: { id: "break", label: "Break", title: "Stop the program (Ctrl+C)" },
    enabled: ({ simulator: { phase, awaited } }) =>
      phase === "running" || (phase === "waiting" && awaited === "input") },
  { id: "zap", ...typed("z"), keypad: { label: "Z", spoken: "Zap" } },
  { id: "load", ...typed("l"), keypad: { label: "L", spoken: "Load" } },
  { id: "save", ...typed("s"), keypad: { label: "S", spoken: "Save" } },
  { id: "exit", ...typed("e"), keypad: { label: "E", spoken: "Exit" } },
]);

export const commandOf = (id) => kCommands.find((command) => command.id === id);

// Whether the page runs on a Mac, where Alt is called Option.
export function onMac() {
  const platform = navigator.userAgentData?.platform || navigator.platform || "";
  return /mac/i.test(platform);
}

// "Alt+Shift+R", or "Option+Shift+R" on a Mac.
export const shortcutLabel = ({ shortcut }, mac = onMac()) =>
  `${mac ? "Option" : "Alt"}+Shift+${shortcut.code.slice(3)}`;

// The command whose shortcut `event` (a keydown) is, or null.
export function shortcutOf(event) {
  if (!event.altKey || !event.shiftKey || event.ctrlKey || event.metaKey) return null;
  if (event.isComposing || event.getModifierState?.("AltGraph")) return null;
  return kCommands.find((command) => command.shortcut?.code === event.code) || null;
}

// Makes the commands of the page: `page` the parts they act on ({ state, simulator,
// debugger, instructions, editor(), screenElement }). Fills each button's slot, keeps each
// button's enabled state as the state changes, listens for the shortcuts before any part
// of the page sees the key (the editor included), and fills the Keys table's list of
// shortcuts (#shortcuts-table).
export function makeCommands(page) {
  for (const command of kCommands) {
    if (!command.button) continue;
    const button = document.querySelector(`button[data-command="${command.id}"]`);
    button.id = command.button.id;
    button.textContent = command.button.label;
    if (command.button.title) button.title = command.button.title;
    button.addEventListener("click", () => command.act(page));
    if (command.enabled) {
      const update = (state) => {
        const disabled = !command.enabled(state);
        if (button.disabled !== disabled) button.disabled = disabled;
      };
      update(page.state.state);
      page.state.listen((now, previous) => {
        if (now.simulator !== previous.simulator) update(now);
      });
    }
  }
  document.addEventListener("keydown", (event) => {
    const command = shortcutOf(event);
    if (!command) return;
    event.preventDefault();
    event.stopPropagation();
    if (event.repeat && !command.shortcut.repeats) return;
    command.act(page);
  }, true);
  const body = document.querySelector("#shortcuts-table tbody");
  for (const command of kCommands) {
    if (!command.shortcut) continue;
    const row = body.insertRow();
    const keys = document.createElement("kbd");
    keys.textContent = shortcutLabel(command);
    row.insertCell().appendChild(keys);
    row.insertCell().textContent = command.shortcut.what;
  }
}
