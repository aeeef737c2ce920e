// The grade panel: a case file and program files (or the boxes as they are now) graded by
// veldan-run's own grading library in the studio's module, with the very report that
// veldan-run --check prints for them, and its CSV to download. The files are graded in
// name order, as a folder is, one at a time so that the page stays responsive.

import { studio } from "./page_studio.js";

const kTextReport = 0;
const kCsvReport = 2;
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

const nextTask = () => new Promise((resolve) => setTimeout(resolve, 0));

export class GradePanel {
  // `page`: { boxes(), tell(text) } (page.js).
  constructor(page) {
    this.page = page;
    this.cases = document.getElementById("grade-cases");
    this.programs = document.getElementById("grade-programs");
    this.fromFiles = document.getElementById("grade-from-files");
    this.fromBoxes = document.getElementById("grade-from-boxes");
    this.button = document.getElementById("grade");
    this.csvButton = document.getElementById("grade-csv");
    this.report = document.getElementById("grade-report");
    this.notes = document.getElementById("grade-messages");
    this.csv = null;  // { name, text } of the last grading
    this.programs.addEventListener("change", () => { this.fromFiles.checked = true; });
    this.button.addEventListener("click", () => this.grade());
    this.csvButton.addEventListener("click", () => this.download());
  }

  async grade() {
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
    this.button.disabled = true;
    let grading = null;
    try {
      const tools = await studio();
      const largest = tools.largestFile;
      const read = async (file) =>
        new Uint8Array(await file.slice(0, largest + 1).arrayBuffer());
      grading = tools.grading();
      const faults = grading.cases(caseFile.name, await read(caseFile));
      this.csv = null;
      this.csvButton.disabled = true;
      if (faults) {
        this.report.textContent = faults;
        this.notes.textContent = "";
        this.page.tell(`Not graded: the case file ${caseFile.name} has faults, listed in the ` +
                       "report.");
        return;
      }
      if (boxes) {
        grading.words(kBoxesName, boxes);
      } else {
        for (const [i, file] of files.entries()) {
          this.report.textContent = `Grading ${file.name} (${i + 1} of ${files.length})...`;
          await nextTask();
          let bytes;
          try {
            bytes = await read(file);
          } catch (error) {
            bytes = null;
          }
          // A file the browser cannot read any more (deleted, say) reads as none, which
          // the library reports as it reports any file that is no program.
          grading.file(file.name, bytes || new Uint8Array(0));
        }
      }
      const report = grading.report(kTextReport);
      this.report.textContent = report;
      this.notes.textContent = grading.messages();
      const stem = caseFile.name.replace(/\.[^.]*$/, "") || "grades";
      this.csv = { name: `${stem}-grades.csv`, text: grading.report(kCsvReport) };
      this.csvButton.disabled = false;
      const lines = report.trimEnd().split("\n");
      this.page.tell(`Graded against ${caseFile.name}: ${lines[lines.length - 1]}.`);
    } catch (error) {
      this.page.tell(`Grade: the studio could not be loaded (${error.message}).`);
    } finally {
      if (grading) grading.delete();
      this.button.disabled = false;
    }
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
