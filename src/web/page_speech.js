// What a screen reader hears besides the screen's text: a polite live region that tells,
// in words, the input prompt, each output, each stop of a run and each file message.
// The last few messages stay in it, each in an element of its own, so that messages in
// quick succession are all heard.

const kKept = 10;

export class Speech {
  constructor(element) {
    this.element = element;
  }

  say(text) {
    const line = document.createElement("p");
    line.textContent = text;
    this.element.appendChild(line);
    while (this.element.childElementCount > kKept) this.element.firstElementChild.remove();
  }

  // The messages still in the region, oldest first.
  get said() {
    return Array.from(this.element.children, (line) => line.textContent);
  }
}
