// Grading with progress and Cancel, for the grade panel and an exercise's Check: a
// grading in a worker of its own (a Tools, studio/tools.js), which Cancel ends at once
// however long a case runs; its button is disabled and its Cancel shown while it runs,
// and its report tells how it ended.
//
//   jobs   the gradings on their way, by name ("grade", "check"): { done, total } cases

import { Cancelled, Tools } from "./tools.js";

export const jobsSlice = {
  name: "jobs",
  initial: {},
  on: {
    "job-started": (jobs, { job }) => ({ ...jobs, [job]: { done: 0, total: 0 } }),
    "job-progress": (jobs, { job, done, total }) => ({ ...jobs, [job]: { done, total } }),
    "job-ended": (jobs, { job }) => {
      const { [job]: ended, ...others } = jobs;
      return others;
    },
  },
};

export class GradingJob {
  // `name` names the job in the jobs slice; `button` starts it, `cancel` ends it, `report`
  // (a <pre>) tells how it went; `words`: what the report and `tell(text)` say as it
  // starts ({ running }), when it is cancelled ({ cancelled: [report, told] }) and when the
  // studio fails ({ failed(message) }).
  constructor({ state, name, button, cancel, report, tell, words }) {
    this.state = state;
    this.name = name;
    this.button = button;
    this.report = report;
    this.tell = tell;
    this.words = words;
    this.tools = new Tools();
    cancel.addEventListener("click", () => this.cancel());
    state.listen((now, previous) => {
      if (now.jobs[name] === previous.jobs[name]) return;
      button.disabled = Boolean(now.jobs[name]);
      cancel.hidden = !now.jobs[name];
    });
  }

  get running() {
    return Boolean(this.state.state.jobs[this.name]);
  }

  // Grades `request` (studio/worker.js's grade), telling `told` as it starts; resolves to
  // what it graded, or to null when it was cancelled or failed, which the report and the
  // status line then say.
  async run(request, told) {
    const job = this.name;
    this.state.dispatch({ type: "job-started", job });
    this.report.textContent = this.words.running;
    this.tell(told);
    try {
      return await this.tools.grade(request, (done, total) =>
        this.state.dispatch({ type: "job-progress", job, done, total }));
    } catch (error) {
      if (error instanceof Cancelled) {
        const [report, cancelled] = this.words.cancelled;
        this.report.textContent = report;
        this.tell(cancelled);
      } else {
        this.report.textContent = "";
        this.tell(this.words.failed(error.message));
      }
      return null;
    } finally {
      this.state.dispatch({ type: "job-ended", job });
    }
  }

  cancel() {
    if (!this.running) return;
    this.tools.cancel();
    this.button.focus();
  }
}
