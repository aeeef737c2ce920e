// The on-screen keypad, for devices without a physical keyboard (a coarse pointer: a
// phone, a tablet): the digits, minus, Backspace, Enter and the arrows, each sent to the
// simulator as its key, and the command letters, each the command of the page's table
// (commands.js).

import { commandOf } from "../commands.js";

// The keys in their places, five a row: a key [label, key value as a keyboard would
// report it, what a screen reader says], or the id of a command.
const kLayout = [
  ["7", "7"], ["8", "8"], ["9", "9"], "run", "continue",
  ["4", "4"], ["5", "5"], ["6", "6"], "step", "zap",
  ["1", "1"], ["2", "2"], ["3", "3"], "load", "save",
  ["\u2212", "-", "minus"], ["0", "0"], ["\u232b", "Backspace", "Backspace"],
  ["\u2191", "ArrowUp", "Up"], "exit",
  ["Enter", "Enter", "Enter"], ["\u2190", "ArrowLeft", "Left"],
  ["\u2193", "ArrowDown", "Down"], ["\u2192", "ArrowRight", "Right"],
];

// Fills `element` with the keypad; `page` is what the commands act on, whose simulator
// takes each other key pressed. Shown on devices whose main pointer is coarse.
export function createKeypad(element, page) {
  for (const place of kLayout) {
    const command = typeof place === "string" ? commandOf(place) : null;
    const [label, key, spoken] = command ?
        [command.keypad.label, command.key, command.keypad.spoken] : place;
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = label;
    button.dataset.key = key;
    if (spoken) button.setAttribute("aria-label", spoken);
    if (key === "Enter") button.classList.add("wide");
    button.addEventListener("click", () => (command ? command.act(page) :
                                                     page.simulator.key(key)));
    element.appendChild(button);
  }
  const coarse = matchMedia("(pointer: coarse)");
  const show = () => { element.hidden = !coarse.matches; };
  coarse.addEventListener("change", show);
  show();
}
