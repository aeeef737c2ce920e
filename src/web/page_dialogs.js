// The page's dialogs: a question with two answers, and the table of keys. Both are modal
// <dialog> elements: the keyboard stays in them, Esc closes them, and the focus goes back
// where it was.

const askDialog = document.getElementById("ask");
const askText = document.getElementById("ask-text");
const askYes = document.getElementById("ask-yes");
const askNo = document.getElementById("ask-no");
const keysDialog = document.getElementById("keys-dialog");
const keysBody = document.getElementById("keys-dialog-body");

let answer = null;  // resolves the open question

askYes.addEventListener("click", () => askDialog.close("yes"));
askNo.addEventListener("click", () => askDialog.close("no"));
askDialog.addEventListener("close", () => {
  const resolve = answer;
  answer = null;
  if (resolve) resolve(askDialog.returnValue === "yes");
});

// Asks `question`; resolves to true when the user answers `yes` (the button's text),
// false for Cancel or Esc. The focus starts on Cancel, the answer that changes nothing.
export function ask(question, yes) {
  if (answer) askDialog.close("no");
  askText.textContent = question;
  askYes.textContent = yes;
  askDialog.returnValue = "";
  return new Promise((resolve) => {
    answer = resolve;
    askDialog.showModal();
    askNo.focus();
  });
}

// Shows the table of keys (the one of the help page's reference).
export function showKeys() {
  if (keysDialog.open) return;
  if (!keysBody.firstChild) {
    keysBody.appendChild(document.getElementById("keys-table").cloneNode(true)).id = "";
  }
  keysDialog.showModal();
}
