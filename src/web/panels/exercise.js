// An exercise beside the editor (#exercise): a case file with a title, a text and a
// starting source (docs/runner.md), opened from the site's own folder (the address
// ?exercise=NAME reads exercises/NAME.cases), from a link that carries it (#x=, made by
// the panel's Link), or from a file. The panel shows the title and the text, as text and
// never as markup; the student works in a source of the exercise's own, which starts as
// the starting source and stays theirs; Check (#check) grades that source (or the boxes,
// with the editor empty) against the cases that are not hidden, with veldan-run's report.
// The file is read, and checked, by the C++ of veldan-run in the studio's worker.
//
//   exercise   the exercise open, or null: its key (the site's name, or its title), file
//              name, title, text, the case file's text, and how many cases it has and
//              how many of them are hidden

import { readTextFile } from "../common/files.js";
import { kExercisePrefix } from "../studio/links.js";
import { fileNameFor } from "../storage/sources.js";
import { GradingJob } from "../studio/grading_job.js";
import { Cancelled } from "../studio/tools.js";

// The site's folder of exercises, beside the page.
export const kExerciseFolder = "exercises/";
// A name that ?exercise= takes: a plain name of the folder, never a path.
const kPlainName = /^[A-Za-z0-9][A-Za-z0-9_-]{0,63}$/;

export const isExerciseName = (name) => kPlainName.test(name);

// The address of exercise `name` of the site.
export const exerciseAddress = (name) => `${kExerciseFolder}${name}.cases`;

export const exerciseSlice = {
  name: "exercise",
  initial: null,
  on: {
    "exercise-opened": (exercise, action) => ({ ...action.exercise }),
    "exercise-closed": (exercise) => (exercise === null ? exercise : null),
  },
};

export class ExercisePanel {
  // `page`: { state, source (panels/source.js), tools (the studio's worker), simulator,
  // dialogs, address (common/address.js), boxes(), tell(text) }.
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.state.register(exerciseSlice);
    this.panel = document.getElementById("exercise");
    this.title = document.getElementById("exercise-title");
    this.text = document.getElementById("exercise-text");
    this.cases = document.getElementById("exercise-cases");
    this.report = document.getElementById("check-report");
    this.job = new GradingJob({
      state: this.state, name: "check", button: document.getElementById("check"),
      cancel: document.getElementById("check-cancel"), report: this.report, tell: page.tell,
      words: { running: "Checking...", cancelled: ["Check cancelled.", "Check cancelled."],
               failed: (message) => `Check: the studio could not check it (${message}).` },
    });
    this.siteName = null;  // the site's exercise opened last (?exercise=NAME)
    document.getElementById("check").addEventListener("click", () => this.check());
    document.getElementById("exercise-share").addEventListener("click", () => this.share());
    document.getElementById("exercise-close").addEventListener("click", () => this.close());
    document.getElementById("exercise-file").addEventListener("change", (event) => {
      const file = event.target.files[0];
      event.target.value = "";
      if (file) this.openFile(file);
    });
    this.state.listen((now, previous) => {
      if (now.exercise !== previous.exercise) this.show(now.exercise);
    });
  }

  // Opens the exercise the address names, if any: ?exercise=NAME, or a link #x=.
  async start() {
    const name = new URLSearchParams(location.search).get("exercise");
    if (name !== null) await this.openNamed(name);
    if (location.hash.startsWith(kExercisePrefix)) await this.openLink();
    this.page.address.follow(kExercisePrefix, () => this.openLink());
  }

  // ---- Opening --------------------------------------------------------------------------

  // The site's exercise `name`, from the network first and from what the browser kept
  // of it when there is none.
  async openNamed(name) {
    if (!isExerciseName(name)) {
      this.page.tell("The address names no exercise of this site: an exercise's name is " +
                     "letters, digits, - and _ (?exercise=NAME opens exercises/NAME.cases).");
      return;
    }
    this.siteName = name;
    let text;
    try {
      const response = await fetch(exerciseAddress(name));
      if (!response.ok) {
        this.page.tell(response.status === 404 ?
            `There is no exercise "${name}" on this site (exercises/${name}.cases).` :
            `The exercise "${name}" could not be fetched (${response.status}).`);
        return;
      }
      text = await response.text();
    } catch (error) {
      this.page.tell(`The exercise "${name}" could not be fetched: there is no network, and ` +
                     "this browser has not kept it from an earlier visit.");
      return;
    }
    await this.open(`${name}.cases`, text, { key: `site:${name}` });
  }

  // Fetches the site's exercise opened last once more, through the service worker that
  // has just taken charge of the page, which keeps it for use offline.
  keepForOffline() {
    if (this.siteName) fetch(exerciseAddress(this.siteName)).catch(() => {});
  }

  async openLink() {
    let link = null;
    try {
      link = await this.page.tools.unpack(location.hash);
    } catch (error) {
      if (error instanceof Cancelled) return;
      this.page.tell(error.reason === "too large" ?
          "The address holds an exercise larger than a link may carry: it is not opened." :
          "The address holds no exercise this page can read: it may have been cut short " +
          "when it was copied.");
      return;
    }
    await this.open("exercise.cases", link.text, { key: null });
  }

  async openFile(file) {
    const text = await readTextFile(file, (size) => this.page.simulator.sizeRefusal(size),
                                    this.page.tell);
    if (text === null) return;
    await this.open(file.name, text, { key: null });
  }

  // Opens the exercise whose case file `text` is named `name`; `key` names the site's
  // exercise it is (null for one from a link or a file, named by its title).
  async open(name, text, { key }) {
    let about;
    try {
      about = await this.page.tools.exercise(name, text);
    } catch (error) {
      if (!(error instanceof Cancelled)) {
        this.page.tell(`The exercise could not be read (${error.message}).`);
      }
      return;
    }
    if (about.faults) {
      this.state.dispatch({ type: "exercise-closed" });
      this.report.textContent = "";
      this.page.tell(`The exercise ${name} has faults, as veldan-run --check reports them: ` +
                     about.faults.trim().split("\n").join("; "));
      return;
    }
    const title = about.title || name.replace(/\.cases$/i, "");
    const exercise = { key: key || `title:${title}`, name, title, text: about.text,
                       cases: text, count: about.cases, hidden: about.hidden };
    this.state.dispatch({ type: "exercise-opened", exercise });
    const fresh = await this.page.source.openFor(`Exercise: ${exercise.key}`, about.source,
                                                 title);
    this.page.tell(`The exercise "${title}" is open beside the editor` +
                   (fresh ? (about.source ? ", with its starting source." : ".") :
                            ", with your source for it.") +
                   " Check runs your program against its cases.");
  }

  close() {
    this.state.dispatch({ type: "exercise-closed" });
    if (new URLSearchParams(location.search).has("exercise") ||
        location.hash.startsWith(kExercisePrefix)) {
      const params = new URLSearchParams(location.search);
      params.delete("exercise");
      const search = params.toString();
      this.page.address.replace(location.pathname + (search ? `?${search}` : ""));
    }
    this.page.tell("The exercise is closed; your source for it stays in Sources.");
    document.getElementById("source-new").focus();
  }

  show(exercise) {
    this.panel.hidden = exercise === null;
    this.report.textContent = "";
    if (!exercise) return;
    this.title.textContent = exercise.title;
    this.text.textContent = exercise.text;  // text, never markup
    const shown = exercise.count - exercise.hidden;
    this.cases.textContent = `${shown} ${shown === 1 ? "case" : "cases"}` +
        (exercise.hidden > 0 ? `, and ${exercise.hidden} hidden for your teacher's grading` : "");
  }

  // ---- Check ----------------------------------------------------------------------------

  async check() {
    const exercise = this.state.state.exercise;
    if (!exercise || this.job.running) return;
    const text = this.page.source.editor.text;
    const request = { cases: { name: exercise.name, text: exercise.cases }, visibleOnly: true };
    let what;
    if (text.trim() !== "") {
      await this.page.source.flush();
      request.source = { name: fileNameFor(this.state.state.source.name), text };
      what = "your source";
    } else {
      const boxes = this.page.boxes();
      if (!boxes) {
        this.page.tell("Check: the simulator has not started yet.");
        return;
      }
      request.words = boxes;
      what = "the boxes";
    }
    const graded = await this.job.run(request,
                                      `Checking ${what} against the exercise's cases: Cancel ` +
                                      "ends it.");
    if (!graded) return;
    if (graded.faults) {
      this.report.textContent = graded.faults;
      this.page.tell("The exercise's cases have faults: it cannot be checked.");
      return;
    }
    this.report.textContent = graded.report + graded.messages;
    this.page.tell(`Checked ${what}: ${graded.summary}.`);
  }

  // ---- Link -----------------------------------------------------------------------------

  // Puts the whole exercise, its hidden cases too, into the address as #x=.
  async share() {
    const exercise = this.state.state.exercise;
    if (!exercise) return;
    if (exercise.hidden > 0 && !await this.page.dialogs.ask(
        `A link carries the whole exercise, its ${exercise.hidden} hidden ` +
        `${exercise.hidden === 1 ? "case" : "cases"} too, where anyone who opens it can ` +
        "read them: such a link is for practice. Make the link?", "Make the link")) {
      return;
    }
    const base = location.href.slice(0, location.href.length - location.hash.length);
    let fragment;
    try {
      fragment = await this.page.tools.pack("x", exercise.cases, base);
    } catch (error) {
      this.page.tell(error.reason === "too large" || error.reason === "address too long" ?
          "Not linked: the exercise is too large for a link. Put it in the site's " +
          "exercises/ folder instead." :
          `Not linked: ${error.message}.`);
      return;
    }
    const copied = await this.page.address.share(fragment, "exercise");
    this.page.tell(`The exercise is in the address, ${copied ? "which is copied" :
                   "to copy from the field under the editor"} (${location.href.length} ` +
                   "characters).");
  }
}
