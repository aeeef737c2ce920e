// The grade panel: a case file (or the cases of an example, as text) and program files and
// sources (or the source in the editor, or the boxes as they are now) graded by
// veldan-run's own grading library, with the very report that veldan-run --check prints
// for them, hidden cases shown as that report shows them to a teacher, and its CSV to
// download. The grading runs in a worker of its own (studio/grading_job.js), case by case
// with its progress shown (`#grade-progress`), so that the page answers at once
// meanwhile; Cancel (`#grade-cancel`) ends it at once, however long a case runs. The
// files are graded in name order, as a folder is.
//
//   grading   the cases given as text, an example's ({ name, text }, or null), and the
//             CSV of the last grading ({ name, text }, or null)

import { download } from "../common/files.js";
import { GradingJob } from "../studio/grading_job.js";

// The name the boxes are graded under.
const kBoxesName = "boxes";

// Orders names as veldan-run orders a folder's files: by their bytes.
function byBytes(a, b) {
  const encoder = new TextEncoder();
  const x = encoder.encode(a);
  const y = encoder.encode(b);
  for (let i = 0; i < Math.min(x.length, y.length); ++i) if (x[i] !== y[i]) return x[i] - y[i];
  return x.length - y.length;
}

export const gradingSlice = {
  name: "grading",
  initial: { cases: null, csv: null },
  on: {
    "grading-cases-given": (grading, { cases }) => ({ ...grading, cases }),
    "grading-done": (grading, { csv }) => ({ ...grading, csv }),
  },
};

const $ = (id) => document.getElementById(id);

export class GradePanel {
  // `page`: { state (PageState), boxes(), source() ({ name, text } of the editor),
  // tell(text) } (page.js).
  constructor(page) {
    this.page = page;
    this.state = page.state;
    this.state.register(gradingSlice);
    this.cases = $("grade-cases");
    this.casesFromFile = $("grade-cases-from-file");
    this.casesFromText = $("grade-cases-from-text");
    this.programs = $("grade-programs");
    this.fromFiles = $("grade-from-files");
    this.fromSource = $("grade-from-source");
    this.fromBoxes = $("grade-from-boxes");
    this.report = $("grade-report");
    this.notes = $("grade-messages");
    this.job = new GradingJob({
      state: this.state, name: "grade", button: $("grade"), cancel: $("grade-cancel"),
      report: this.report, tell: page.tell,
      words: { running: "Grading...",
               cancelled: ["Grading cancelled.", "Grading cancelled: nothing was graded."],
               failed: (message) => `Grade: the studio could not grade (${message}).` },
    });
    this.programs.addEventListener("change", () => { this.fromFiles.checked = true; });
    this.cases.addEventListener("change", () => { this.casesFromFile.checked = true; });
    $("grade").addEventListener("click", () => this.grade());
    $("grade-csv").addEventListener("click", () => {
      const { csv } = this.state.state.grading;
      if (csv) download(csv.name, csv.text, "text/csv");
    });
    this.state.listen((now, previous) => this.follow(now, previous));
  }

  follow(now, previous) {
    if (now.grading === previous.grading && now.jobs === previous.jobs) return;
    const { cases, csv } = now.grading;
    if (cases !== previous.grading.cases) {
      $("grade-cases-name").textContent = `the cases of ${cases.name}`;
      $("grade-cases-text").textContent = cases.text;
      $("grade-cases-given").hidden = false;
      this.casesFromText.checked = true;
    }
    $("grade-csv").disabled = csv === null;
    const job = now.jobs.grade;
    if (job === previous.jobs.grade) return;
    for (const id of ["grade-progress", "grade-count"]) $(id).hidden = !job;
    if (!job) return;
    const { done, total } = job;
    const progress = $("grade-progress");
    progress.max = Math.max(total, 1);
    progress.value = done;
    progress.textContent = `${done} of ${total} cases`;
    progress.setAttribute("aria-valuetext", `${done} of ${total} cases graded`);
    $("grade-count").textContent = total > 0 ? `${done} of ${total} cases` : "";
  }

  // Offers the cases `text` (named `name`, an example's) to grade against, chosen.
  useCases(name, text) {
    this.state.dispatch({ type: "grading-cases-given", cases: { name, text } });
  }

  // Chooses the source in the editor as what is graded.
  gradeSource() {
    this.fromSource.checked = true;
  }

  async grade() {
    if (this.job.running) return;
    const given = this.state.state.grading.cases;
    const caseFile = this.casesFromText.checked && given ? null : this.cases.files[0];
    if (!caseFile && !(this.casesFromText.checked && given)) {
      this.page.tell("Grade: choose a case file first.");
      this.cases.focus();
      return;
    }
    const cases = caseFile ? { name: caseFile.name, file: caseFile } : given;
    const files = Array.from(this.programs.files).sort((a, b) => byBytes(a.name, b.name));
    const boxes = this.fromBoxes.checked ? this.page.boxes() : null;
    const source = this.fromSource.checked ? this.page.source() : null;
    if (this.fromBoxes.checked && !boxes) {
      this.page.tell("Grade: the simulator has not started yet.");
      return;
    }
    if (this.fromFiles.checked && files.length === 0) {
      this.page.tell("Grade: choose one or more program files or sources, or grade the " +
                     "source in the editor or the boxes as they are now.");
      this.programs.focus();
      return;
    }
    const request = { cases };
    if (boxes) {
      request.words = boxes;
      request.wordsName = kBoxesName;
    } else if (source) {
      request.source = source;
    } else {
      request.files = files.map((file) => ({ name: file.name, file }));
    }
    this.notes.textContent = "";
    this.state.dispatch({ type: "grading-done", csv: null });
    const graded = await this.job.run(request, `Grading against ${cases.name}: Cancel ends it.`);
    if (!graded) return;
    if (graded.faults) {
      this.report.textContent = graded.faults;
      this.page.tell(`Not graded: the case file ${cases.name} has faults, listed in the report.`);
      return;
    }
    this.report.textContent = graded.report;
    this.notes.textContent = graded.messages;
    const stem = cases.name.replace(/\.[^.]*$/, "") || "grades";
    this.state.dispatch({ type: "grading-done", csv: { name: `${stem}-grades.csv`, text: graded.csv } });
    this.page.tell(`Graded against ${cases.name}: ${graded.summary}.`);
  }
}
