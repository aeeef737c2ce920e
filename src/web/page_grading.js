// The grade panel: a case file and program files (or the boxes as they are now) graded by
// veldan-run's own grading library, with the very report that veldan-run --check prints
// for them, and its CSV to download. The grading runs in a worker of its own (a Tools of
// page_tools.js), case by case with its progress shown (`#grade-progress`), so that the
// page answers at once meanwhile; Cancel (`#grade-cancel`) ends it at once, however long
// a case runs. The files are graded in name order, as a folder is.

import { Cancelled, Tools } from "./page_tools.js";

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

export class GradePanel {
  // `page`: { state (PageState), boxes(), tell(text) } (page.js).
  constructor(page) {
    this.page = page;
    this.tools = new Tools();
    this.cases = document.getElementById("grade-cases");
    this.programs = document.getElementById("grade-programs");
    this.fromFiles = document.getElementById("grade-from-files");
    this.fromBoxes = document.getElementById("grade-from-boxes");
    this.button = document.getElementById("grade");
    this.cancelButton = document.getElementById("grade-cancel");
    this.csvButton = document.getElementById("grade-csv");
    this.progress = document.getElementById("grade-progress");
    this.count = document.getElementById("grade-count");
    this.report = document.getElementById("grade-report");
    this.notes = document.getElementById("grade-messages");
    this.csv = null;  // { name, text } of the last grading
    this.running = false;
    this.programs.addEventListener("change", () => { this.fromFiles.checked = true; });
    this.button.addEventListener("click", () => this.grade());
    this.cancelButton.addEventListener("click", () => this.cancel());
    this.csvButton.addEventListener("click", () => this.download());
  }

  showProgress(done, total) {
    this.progress.max = Math.max(total, 1);
    this.progress.value = done;
    this.progress.textContent = `${done} of ${total} cases`;
    this.count.textContent = total > 0 ? `${done} of ${total} cases` : "";
    this.progress.setAttribute("aria-valuetext", `${done} of ${total} cases graded`);
    this.page.state.dispatch({ type: "work-progress", done, total });
  }

  async grade() {
    if (this.running) return;
    const caseFile = this.cases.files[0];
    if (!caseFile) {
      this.page.tell("Grade: choose a case file first.");
      this.cases.focus();
      return;
    }
    const files = Array.from(this.programs.files).sort((a, b) => byBytes(a.name, b.name));
    const boxes = this.fromBoxes.checked ? this.page.boxes() : null;
    if (this.fromBoxes.checked && !boxes) {
      this.page.tell("Grade: the simulator has not started yet.");
      return;
    }
    if (!this.fromBoxes.checked && files.length === 0) {
      this.page.tell("Grade: choose one or more program files, or grade the boxes as they " +
                     "are now.");
      this.programs.focus();
      return;
    }
    this.running = true;
    this.button.disabled = true;
    this.cancelButton.hidden = false;
    this.progress.hidden = false;
    this.count.hidden = false;
    this.showProgress(0, 0);
    this.page.state.dispatch({ type: "work-started", kind: "Grade" });
    this.report.textContent = "Grading...";
    this.notes.textContent = "";
    this.csv = null;
    this.csvButton.disabled = true;
    this.page.tell(`Grading against ${caseFile.name}: Cancel ends it.`);
    const job = { cases: { name: caseFile.name, file: caseFile } };
    if (boxes) {
      job.words = boxes;
      job.wordsName = kBoxesName;
    } else {
      job.files = files.map((file) => ({ name: file.name, file }));
    }
    try {
      const graded = await this.tools.grade(job, (done, total) => this.showProgress(done, total));
      if (graded.faults) {
        this.report.textContent = graded.faults;
        this.page.tell(`Not graded: the case file ${caseFile.name} has faults, listed in the ` +
                       "report.");
        return;
      }
      this.report.textContent = graded.report;
      this.notes.textContent = graded.messages;
      const stem = caseFile.name.replace(/\.[^.]*$/, "") || "grades";
      this.csv = { name: `${stem}-grades.csv`, text: graded.csv };
      this.csvButton.disabled = false;
      this.page.tell(`Graded against ${caseFile.name}: ${graded.summary}.`);
    } catch (error) {
      if (error instanceof Cancelled) {
        this.report.textContent = "Grading cancelled.";
        this.page.tell("Grading cancelled: nothing was graded.");
      } else {
        this.report.textContent = "";
        this.page.tell(`Grade: the studio could not grade (${error.message}).`);
      }
    } finally {
      this.running = false;
      this.button.disabled = false;
      this.cancelButton.hidden = true;
      this.progress.hidden = true;
      this.count.hidden = true;
      this.page.state.dispatch({ type: "work-ended" });
    }
  }

  cancel() {
    if (!this.running) return;
    this.tools.cancel();
    this.button.focus();
  }

  download() {
    if (!this.csv) return;
    const link = document.createElement("a");
    link.href = URL.createObjectURL(new Blob([this.csv.text], { type: "text/csv" }));
    link.download = this.csv.name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  }
}
