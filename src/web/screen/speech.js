// What a screen reader hears besides the screen's text: a polite live region (#speech)
// that tells, in words, the input prompt, each output, each stop of a run and each file
// message, and the status line under the screen (#status) for the page's messages. The
// last few messages stay in the region, each in an element of its own, so that messages
// in quick succession are all heard. A run's outputs are told at a readable pace, the
// newest always.
//
//   messages   the status line's text, and the newest messages said (`said`)

import { newEntries } from "../host/session.js";

const kKept = 10;
// Outputs of a run are told at most this often; the last one always.
const kOutputSpeechMs = 300;

export const messagesSlice = {
  name: "messages",
  initial: { status: "", said: [] },
  on: {
    "message-told": (messages, { text }) => ({ status: text,
                                               said: [...messages.said, text].slice(-kKept) }),
    "message-said": (messages, { text }) => ({ ...messages,
                                               said: [...messages.said, text].slice(-kKept) }),
  },
};

export class Speech {
  // `state` the page's state; `region` the live region (#speech), `status` the status
  // line (#status).
  constructor(state, region, status) {
    this.state = state;
    this.region = region;
    this.outputDue = null;  // an output not yet told
    this.outputTimer = 0;
    this.outputToldAt = -Infinity;
    state.register(messagesSlice);
    state.listen((now, previous, action) => {
      if (action.type !== "message-told" && action.type !== "message-said") return;
      if (action.type === "message-told") status.textContent = action.text;
      const line = document.createElement("p");
      line.textContent = action.text;
      region.appendChild(line);
      while (region.childElementCount > kKept) region.firstElementChild.remove();
    });
    // The newest output the program wrote since the page was last told.
    state.on("simulator-io", (action, now, previous) => {
      const output = newEntries(previous.io, action).findLast((entry) => entry.output);
      if (output) this.hearOutput(output.value);
    });
  }

  // A message on the status line, and for screen readers.
  tell(text) {
    this.flushOutput();
    this.state.dispatch({ type: "message-told", text });
  }

  // A message for screen readers only.
  say(text) {
    this.flushOutput();
    this.state.dispatch({ type: "message-said", text });
  }

  hearOutput(value) {
    this.outputDue = value;
    const wait = this.outputToldAt + kOutputSpeechMs - performance.now();
    if (wait <= 0) this.flushOutput();
    else if (!this.outputTimer) this.outputTimer = setTimeout(() => this.flushOutput(), wait);
  }

  flushOutput() {
    if (this.outputTimer) clearTimeout(this.outputTimer);
    this.outputTimer = 0;
    if (this.outputDue === null) return;
    const text = "output " + this.outputDue;
    this.outputDue = null;
    this.outputToldAt = performance.now();
    this.state.dispatch({ type: "message-said", text });
  }
}
