// The page's dialogs: a question with two answers, a question that asks for a line of
// text, and the table of keys. All are modal <dialog> elements: the keyboard stays in
// them, Esc closes them, and the focus goes back where it was.

const askDialog = document.getElementById("ask");
const askQuestion = document.getElementById("ask-text");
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
  askQuestion.textContent = question;
  askYes.textContent = yes;
  askDialog.returnValue = "";
  return new Promise((resolve) => {
    answer = resolve;
    askDialog.showModal();
    askNo.focus();
  });
}

const textDialog = document.getElementById("ask-text-dialog");
const textQuestion = document.getElementById("ask-text-question");
const textField = document.getElementById("ask-text-field");
const textYes = document.getElementById("ask-text-yes");
let textAnswer = null;

textDialog.addEventListener("close", () => {
  const resolve = textAnswer;
  textAnswer = null;
  if (resolve) resolve(textDialog.returnValue === "yes" ? textField.value : null);
});
document.getElementById("ask-text-form").addEventListener("submit", (event) => {
  event.preventDefault();
  textDialog.close("yes");
});
document.getElementById("ask-text-no").addEventListener("click", () => textDialog.close("no"));

// Asks `question` with `value` in a field; resolves to the field's text when the user
// answers `yes` (or Enter), null for Cancel or Esc.
export function askText(question, value, yes) {
  if (textAnswer) textDialog.close("no");
  textQuestion.textContent = question;
  textField.value = value;
  textYes.textContent = yes;
  textDialog.returnValue = "";
  return new Promise((resolve) => {
    textAnswer = resolve;
    textDialog.showModal();
    textField.select();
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
