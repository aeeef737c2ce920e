// The page's own keyboard shortcuts, the same wherever the focus is (the screen, the
// editor, any control): Alt+Shift and a letter, Option+Shift and the letter on a Mac.
//
// Chosen among the keys that browsers and screen readers leave to the page on Linux,
// Windows and macOS: Chrome and Firefox take F1, F3, F5, F6, F7, F10, F11 and F12 (and
// Firefox F9 on Windows), Shift+F10 opens the context menu, and the browsers' Ctrl and
// Cmd keys are theirs; with Alt+Shift, Chrome takes A (inactive dialogs, which screen
// reader users need), B, I and T, and ChromeOS adds L, M, N, P, S and V. NVDA and JAWS
// act on their own modifier (Insert, Caps Lock), VoiceOver on Control+Option, so none of
// them takes Alt+Shift and a letter. Ctrl+Alt is left alone: it is AltGr on many
// keyboards. A letter is matched by its place on the keyboard (KeyboardEvent.code), so
// that Option+Shift, which types a symbol on a Mac, and other keyboard layouts work too.
// Each letter does nothing harmful when typed on the screen without Alt+Shift: R, O
// and C do there what they do here, X and U and the rest are no command.

export const kShortcuts = Object.freeze([
  { action: "run", code: "KeyR", what: "Run" },
  { action: "step", code: "KeyO", what: "One step", repeats: true },
  { action: "continue", code: "KeyC", what: "Continue" },
  { action: "stop", code: "KeyX", what: "Stop a run (the program stays, as after any key)" },
  { action: "step-back", code: "KeyU", what: "Step back", repeats: true },
  { action: "breakpoint", code: "KeyK", what: "A breakpoint at the box under the marker, " +
                                              "or none there" },
  { action: "instructions", code: "KeyH", what: "The instructions" },
  { action: "switch-focus", code: "KeyF", what: "The focus from the screen to the editor, " +
                                                "and back" },
]);

// Whether the page runs on a Mac, where Alt is called Option.
export function onMac() {
  const platform = navigator.userAgentData?.platform || navigator.platform || "";
  return /mac/i.test(platform);
}

// "Alt+Shift+R", or "Option+Shift+R" on a Mac.
export function shortcutLabel(action, mac = onMac()) {
  const shortcut = kShortcuts.find((entry) => entry.action === action);
  if (!shortcut) return "";
  return `${mac ? "Option" : "Alt"}+Shift+${shortcut.code.slice(3)}`;
}

// Fills `body` (a <tbody>) with a row for each shortcut: its keys and what they do.
export function listShortcuts(body, mac = onMac()) {
  for (const { action, what } of kShortcuts) {
    const row = body.insertRow();
    const keys = document.createElement("kbd");
    keys.textContent = shortcutLabel(action, mac);
    row.insertCell().appendChild(keys);
    row.insertCell().textContent = what;
  }
}

// The shortcut that `event` (a keydown) is, or null.
export function shortcutOf(event) {
  if (!event.altKey || !event.shiftKey || event.ctrlKey || event.metaKey) return null;
  if (event.isComposing || event.getModifierState?.("AltGraph")) return null;
  return kShortcuts.find((entry) => entry.code === event.code) || null;
}

// Listens for the shortcuts before any part of the page sees the key (the editor
// included), and acts on those that have an action: on(action, act) gives one.
export class Shortcuts {
  constructor(target = document) {
    this.actions = new Map();
    target.addEventListener("keydown", (event) => {
      const shortcut = shortcutOf(event);
      if (!shortcut) return;
      const act = this.actions.get(shortcut.action);
      if (!act) return;
      event.preventDefault();
      event.stopPropagation();
      if (event.repeat && !shortcut.repeats) return;
      act(event);
    }, true);
  }

  on(action, act) {
    this.actions.set(action, act);
  }
}
