// Share links beside the screen: Share puts the program (the source, or the 100 boxes
// when the editor is empty) into the page's address and copies it; an address that holds
// one, at the start of the page or followed later, opens it: a source into a source of its
// own, assembled into the boxes, or the boxes as they are. The packing is the studio
// worker's (studio/links.js); nothing is sent anywhere.

import { whyNotNow } from "../host/session.js";
import { kLinkPrefix } from "../studio/links.js";
import { Cancelled } from "../studio/tools.js";

export class Links {
  // `page`: { state, simulator, tools, source (panels/source.js), assembly
  // (panels/assembly.js), address (common/address.js), tell(text) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    document.getElementById("share").addEventListener("click", () => this.share());
  }

  // Opens the program the address holds, unless the page was reloaded or came back (the
  // student has it already); then every link followed within the page.
  async start() {
    const navigation = performance.getEntriesByType?.("navigation")[0]?.type;
    if (navigation !== "reload" && navigation !== "back_forward") await this.openLink();
    this.page.address.follow(kLinkPrefix, () => this.openLink());
  }

  // Puts the program into the page's address, and copies the address.
  async share() {
    const source = this.page.source.editor.text;
    const base = location.href.slice(0, location.href.length - location.hash.length);
    let fragment;
    const what = source.trim() !== "" ? "source" : "boxes";
    const boxes = this.page.simulator.boxes();
    if (what === "boxes" && !boxes) {
      this.page.tell("Share: the simulator has not started yet.");
      return;
    }
    await this.page.assembly.withTools("Share", async (tools) => {
      try {
        fragment = what === "source" ? await tools.pack("s", source, base) :
                                       await tools.packWords(boxes, base);
      } catch (error) {
        fragment = null;
        if (error.reason === "too large") {
          this.page.tell(`Not shared: a link holds a source of at most ` +
                         `${Math.floor(error.details.largest / 1024)} KB, and this one has ` +
                         `${Math.ceil(error.details.bytes / 1024)} KB.`);
        } else if (error.reason === "address too long") {
          this.page.tell(`Not shared: its address would be ` +
                         `${(error.details.length / 1048576).toFixed(1)} MB long, and ` +
                         "browsers open addresses of at most 2 MB: a source like this one " +
                         `may have about ${Math.floor(error.details.fits / 1024)} KB.`);
        } else {
          throw error;
        }
      }
    });
    if (!fragment) return;
    const copied = await this.page.address.share(fragment);
    const address = location.href;
    this.page.tell(`${what === "source" ? "The source is" : "The 100 boxes are"} ` +
                   `${copied ? "in the address, which is copied" :
                      "in the address: copy it from the field under the editor"} ` +
                   `(${address.length} characters). Opening it fills the editor and the boxes.`);
  }

  // Opens a shared program in the address: a source into a source of its own (the one
  // that already holds the same text, if any), assembled into the boxes; or the 100
  // words into the boxes. Asks before it replaces boxes that no Save, Load or Assemble
  // has kept.
  async openLink() {
    const fragment = location.hash;
    if (!fragment.startsWith(kLinkPrefix)) return;
    let program = null;
    await this.page.assembly.withTools("The link", async (tools) => {
      try {
        program = await tools.unpack(fragment);
      } catch (error) {
        if (error instanceof Cancelled) throw error;
        this.page.tell(error.reason === "too large" ?
            "The address holds a program larger than a link may carry: it is not opened." :
            "The address holds no program this page can read: it may have been cut short " +
            "when it was copied.");
      }
    });
    if (!program) return;
    if (program.kind === "w") {
      await this.page.simulator.started;  // the simulator's reader of program files
      const read = this.page.simulator.check(new TextEncoder().encode(program.text));
      if (read.message) {
        this.page.tell(`The program in the address could not be read: ${read.message}.`);
        return;
      }
      if (!await this.page.assembly.mayReplaceBoxes(read.words,
                                      "Replace them with the 100 boxes of the address?")) {
        this.page.tell("The boxes of the address are not loaded, as you chose.");
        return;
      }
      const refusal = whyNotNow(this.state.state);
      if (refusal) {
        this.page.tell(`The boxes of the address are not loaded: ${refusal}`);
        return;
      }
      this.page.simulator.loadBoxes(read.words, { kept: true });
      this.page.tell("The 100 boxes of the address are in the simulator.");
      return;
    }
    await this.page.assembly.openAndAssemble(program.text, "Shared program");
  }
}
