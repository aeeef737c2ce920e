// The page's one bridge to the studio's module, which runs in a worker (studio/worker.js):
// each call sends a request and resolves to its answer, so that nothing the studio does
// ever holds up the page. cancel() ends the worker at once, whatever it is doing (a plain
// static server sends no headers for shared memory, so there is no gentler way to stop a
// grading in the middle of a case), rejects every open request with Cancelled, and the
// next request starts a fresh worker.

// A request that cancel() ended.
export class Cancelled extends Error {
  constructor() {
    super("cancelled");
  }
}

// A request the worker answered with an error: `details` as the worker gave them (for a
// share link, links.js's LinkError: reason, sizes).
export class ToolError extends Error {
  constructor(error) {
    super(error.message);
    this.details = error;
    this.reason = error.reason;
  }
}

export class Tools {
  constructor(url = "studio/worker.js") {
    this.url = url;
    this.worker = null;
    this.next = 1;
    this.open = new Map();  // id -> { resolve, reject, progress }
  }

  call(op, args = {}, progress = null) {
    const worker = this.start();
    const id = this.next++;
    return new Promise((resolve, reject) => {
      this.open.set(id, { resolve, reject, progress });
      worker.postMessage({ id, op, args });
    });
  }

  start() {
    if (this.worker) return this.worker;
    const worker = new Worker(this.url, { type: "module" });
    worker.onmessage = ({ data }) => {
      const request = this.open.get(data.id);
      if (!request) return;
      if (data.progress) {
        if (request.progress) request.progress(data.progress.done, data.progress.total);
        return;
      }
      this.open.delete(data.id);
      if (data.error) request.reject(new ToolError(data.error));
      else request.resolve(data.result);
    };
    worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new ToolError({ message: event.message || "the studio could not be loaded" }));
    };
    this.worker = worker;
    return worker;
  }

  // Ends the worker, rejecting every open request with `error`.
  fail(error) {
    if (this.worker) this.worker.terminate();
    this.worker = null;
    const open = Array.from(this.open.values());
    this.open.clear();
    for (const request of open) request.reject(error);
  }

  cancel() {
    this.fail(new Cancelled());
  }

  // Whether a request is on its way.
  get busy() {
    return this.open.size > 0;
  }

  assemble(source) {
    return this.call("assemble", { source });
  }

  listing(words) {
    return this.call("listing", { words });
  }

  programText(words) {
    return this.call("programText", { words });
  }

  // `job`: { cases, files | source | words, visibleOnly } (worker.js's grade).
  grade(job, progress) {
    return this.call("grade", job, progress);
  }

  instructions() {
    return this.call("instructions");
  }

  exercise(name, text) {
    return this.call("exercise", { name, text });
  }

  pack(kind, text, base) {
    return this.call("pack", { kind, text, base });
  }

  packWords(words, base) {
    return this.call("packWords", { words, base });
  }

  unpack(fragment) {
    return this.call("unpack", { fragment });
  }
}
