// The on-screen keypad, for devices without a physical keyboard (a coarse pointer: a
// phone, a tablet): the digits, minus, Backspace, Enter, the arrows and the command
// letters, each sent to the simulator as its key.

// [label, key value as a keyboard would report it, what a screen reader says]
const kKeys = [
  ["7", "7"], ["8", "8"], ["9", "9"], ["R", "r", "Run"], ["C", "c", "Continue"],
  ["4", "4"], ["5", "5"], ["6", "6"], ["O", "o", "One step"], ["Z", "z", "Zap"],
  ["1", "1"], ["2", "2"], ["3", "3"], ["L", "l", "Load"], ["S", "s", "Save"],
  ["\u2212", "-", "minus"], ["0", "0"], ["\u232b", "Backspace", "Backspace"],
  ["\u2191", "ArrowUp", "Up"], ["E", "e", "Exit"],
  ["Enter", "Enter", "Enter"], ["\u2190", "ArrowLeft", "Left"],
  ["\u2193", "ArrowDown", "Down"], ["\u2192", "ArrowRight", "Right"],
];

// Fills `element` with the keypad; `send(key)` takes each key pressed. Shown on devices
// whose main pointer is coarse.
export function createKeypad(element, send) {
  for (const [label, key, spoken] of kKeys) {
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.dataset.key = key;
    if (spoken) button.setAttribute("aria-label", spoken);
    if (key === "Enter") button.classList.add("wide");
    button.addEventListener("click", () => send(key));
    element.appendChild(button);
  }
  const coarse = matchMedia("(pointer: coarse)");
  const show = () => { element.hidden = !coarse.matches; };
  coarse.addEventListener("change", show);
  show();
}
