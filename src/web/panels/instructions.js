// The table of the machine's instructions (#instructions), at hand while a program is
// typed into the boxes or written in the editor: code, mnemonic, operand and what each
// does, from the very table that the assembler and the disassembler use (the studio's
// InstructionsJson), so that it cannot drift from them. The Instructions command (a
// shortcut, the Instructions button: commands.js) or the panel's own heading opens it;
// show() opens it and moves the focus to it, and Esc in it takes the focus back where it
// came from.

export class InstructionsPanel {
  // `page`: { tools (the studio's worker), tell(text) }.
  constructor(page) {
    this.page = page;
    this.panel = document.getElementById("instructions");
    this.body = document.getElementById("instructions-body");
    this.filled = null;  // resolves once the table is in the panel
    this.back = null;    // where the focus was before show()
    this.panel.addEventListener("toggle", () => {
      if (this.panel.open) this.fill();
    });
    this.body.addEventListener("keydown", (event) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      this.goBack();
    });
  }

  fill() {
    if (!this.filled) {
      this.filled = this.page.tools.instructions().then((rows) => this.build(rows), (error) => {
        this.filled = null;
        this.page.tell(`The instructions could not be shown (${error.message}).`);
      });
    }
    return this.filled;
  }

  build(rows) {
    const table = document.createElement("table");
    table.id = "instructions-table";
    const caption = table.createCaption();
    caption.textContent = "The 18 instructions";
    const head = table.createTHead().insertRow();
    for (const name of ["Code", "Mnemonic", "Operand", "What it does"]) {
      const cell = document.createElement("th");
      cell.scope = "col";
      cell.textContent = name;
      head.appendChild(cell);
    }
    const body = table.createTBody();
    for (const { code, mnemonic, operand, does } of rows) {
      const row = body.insertRow();
      row.dataset.code = code;
      const first = document.createElement("th");
      first.scope = "row";
      first.textContent = code;
      row.appendChild(first);
      for (const text of [mnemonic, operand || "none", does]) row.insertCell().textContent = text;
    }
    this.body.appendChild(table);
  }

  // Opens the panel, with the focus in it; `from` is where Esc takes the focus back.
  async show(from = document.activeElement) {
    this.back = from;
    this.panel.open = true;
    await this.fill();
    this.body.focus({ preventScroll: true });
    this.panel.scrollIntoView({ block: "nearest" });
  }

  // The focus back where it was before show(), or nowhere new.
  goBack() {
    const back = this.back;
    this.back = null;
    if (back && back.isConnected && back !== document.body) back.focus();
  }

  // Whether the focus is in the panel.
  get focused() {
    return this.panel.contains(document.activeElement);
  }
}
