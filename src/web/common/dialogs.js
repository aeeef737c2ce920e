// The page's dialogs: a question with two answers (#ask), a question that asks for a line
// of text (#ask-text-dialog), and the table of keys (#keys-dialog). All are modal
// <dialog> elements: the keyboard stays in them, Esc closes them, and the focus goes back
// where it was.
//
//   dialog   the dialog open, or null: { kind: "ask" | "text" | "keys", question, yes
//            (the answer's button), value (the text field's, for "text") }

export const dialogSlice = {
  name: "dialog",
  initial: null,
  on: {
    "dialog-opened": (dialog, action) => action.dialog,
    "dialog-closed": () => null,
  },
};

const $ = (id) => document.getElementById(id);

export class Dialogs {
  constructor(state) {
    this.state = state;
    this.answer = null;  // resolves the open question with its answer
    state.register(dialogSlice);
    this.ask$ = { dialog: $("ask"), question: $("ask-text"), yes: $("ask-yes"), no: $("ask-no") };
    this.text$ = { dialog: $("ask-text-dialog"), question: $("ask-text-question"),
                   field: $("ask-text-field"), yes: $("ask-text-yes") };
    this.keys$ = { dialog: $("keys-dialog"), body: $("keys-dialog-body") };

    this.ask$.yes.addEventListener("click", () => this.ask$.dialog.close("yes"));
    this.ask$.no.addEventListener("click", () => this.ask$.dialog.close("no"));
    $("ask-text-form").addEventListener("submit", (event) => {
      event.preventDefault();
      this.text$.dialog.close("yes");
    });
    $("ask-text-no").addEventListener("click", () => this.text$.dialog.close("no"));
    // A dialog opened again before the close event of its last question came has no
    // answer to give: that question was answered (as Cancel) when it was asked again.
    const onClose = (element, answer) => element.addEventListener("close", () => {
      if (!element.open) this.closed(answer());
    });
    onClose(this.ask$.dialog, () => this.ask$.dialog.returnValue === "yes");
    onClose(this.text$.dialog, () =>
      (this.text$.dialog.returnValue === "yes" ? this.text$.field.value : null));
    onClose(this.keys$.dialog, () => null);
    state.on("dialog-opened", ({ dialog }) => this.show(dialog));
  }

  // Asks `question`; resolves to true when the user answers `yes` (the button's text),
  // false for Cancel or Esc. The focus starts on Cancel, the answer that changes nothing.
  ask(question, yes) {
    return this.open({ kind: "ask", question, yes });
  }

  // Asks `question` with `value` in a field; resolves to the field's text when the user
  // answers `yes` (or Enter), null for Cancel or Esc.
  askText(question, value, yes) {
    return this.open({ kind: "text", question, yes, value });
  }

  // Shows the tables of keys and shortcuts (those of the help page's reference).
  showKeys() {
    if (this.keys$.dialog.open) return;
    this.open({ kind: "keys" });
  }

  // ---- Inside ---------------------------------------------------------------------------

  // Opens `dialog`, closing (as Cancel) any open before it; resolves to its answer.
  open(dialog) {
    const open = this.state.state.dialog;
    if (open) {
      this.closed(open.kind === "ask" ? false : null);
      this.elementOf(open.kind).close("no");
    }
    return new Promise((resolve) => {
      this.answer = resolve;
      this.state.dispatch({ type: "dialog-opened", dialog });
    });
  }

  elementOf(kind) {
    return { ask: this.ask$, text: this.text$, keys: this.keys$ }[kind].dialog;
  }

  show({ kind, question, yes, value }) {
    if (kind === "ask") {
      this.ask$.question.textContent = question;
      this.ask$.yes.textContent = yes;
      this.ask$.dialog.returnValue = "";
      this.ask$.dialog.showModal();
      this.ask$.no.focus();
    } else if (kind === "text") {
      this.text$.question.textContent = question;
      this.text$.field.value = value;
      this.text$.yes.textContent = yes;
      this.text$.dialog.returnValue = "";
      this.text$.dialog.showModal();
      this.text$.field.select();
    } else {
      if (!this.keys$.body.firstChild) {
        for (const id of ["keys-table", "shortcuts-heading", "shortcuts-note",
                          "shortcuts-table"]) {
          this.keys$.body.appendChild($(id).cloneNode(true)).id = "";
        }
      }
      this.keys$.dialog.showModal();
    }
  }

  closed(answer) {
    const resolve = this.answer;
    this.answer = null;
    if (this.state.state.dialog) this.state.dispatch({ type: "dialog-closed" });
    if (resolve) resolve(answer);
  }
}
