// The studio's worker: everything that can take longer than a frame (assembling, the
// listing, grading, share links) runs here, off the page's thread, so that the page
// answers at once whatever it does. It loads the studio's module (veldan-studio.js and
// .wasm, the C++ of veldan-asm and veldan-run's grading) on its first request.
//
// A request is { id, op, args }; the answer { id, result } or { id, error: { message,
// ...details } }, and a grading sends { id, progress: { done, total } } on the way, at
// most every kProgressMs. tools.js is the page's side; Cancel ends the worker.

import { kLargestFile } from "../host/protocol.js";
import { LinkError, packProgram, unpackProgram } from "./links.js";

const kProgressMs = 50;

class Studio {
  constructor(module) {
    this.m = module;
  }

  // Calls `use` with a copy of `bytes` (a Uint8Array) in the module's memory.
  withBytes(bytes, use) {
    const pointer = this.m._malloc(Math.max(bytes.length, 1));
    if (pointer === 0) throw new Error("no memory for the studio");
    try {
      this.m.HEAPU8.set(bytes, pointer);
      return use(pointer, bytes.length);
    } finally {
      this.m._free(pointer);
    }
  }

  withText(text, use) {
    return this.withBytes(new TextEncoder().encode(text + "\0"), (pointer) => use(pointer));
  }

  withWords(words, use) {
    const pointer = this.m._malloc(2 * words.length);
    if (pointer === 0) throw new Error("no memory for the studio");
    try {
      this.m.HEAP16.set(words, pointer >> 1);
      return use(pointer);
    } finally {
      this.m._free(pointer);
    }
  }

  // The text the module made at `pointer`, which is then freed.
  taken(pointer) {
    if (pointer === 0) throw new Error("no memory for the studio");
    try {
      return this.m.UTF8ToString(pointer);
    } finally {
      this.m._free(pointer);
    }
  }

  // { filled, words, errors: 0, messages: [] } or { errors, messages: [{ line, column, text }] }.
  assemble(source) {
    const bytes = new TextEncoder().encode(source);
    return JSON.parse(this.taken(this.withBytes(bytes, (pointer, size) =>
        this.m._studio_assemble(pointer, size))));
  }

  // { listing, messages: [] } or { messages: [{ text }] }.
  listing(words) {
    return JSON.parse(this.taken(this.withWords(words, (pointer) =>
        this.m._studio_listing(pointer))));
  }

  // The program file of `words`, as Save writes it.
  programText(words) {
    return this.taken(this.withWords(words, (pointer) => this.m._studio_program_text(pointer)));
  }

  // The machine's instructions: [{ code, mnemonic, operand, does, example }].
  instructions() {
    return JSON.parse(this.taken(this.m._studio_instructions()));
  }

  // What the case file `text`, named `name`, says as an exercise: { faults: "", title,
  // text, source, cases, hidden } or { faults } (veldan-run's lines).
  exercise(name, text) {
    const bytes = new TextEncoder().encode(text);
    return JSON.parse(this.withText(name, (namePointer) => this.taken(this.withBytes(bytes,
        (pointer, size) => this.m._studio_exercise(namePointer, pointer, size)))));
  }

  // Grades as veldan-run --check does: `cases` is { name, file } (a File or Blob) or
  // { name, text }; the submissions are `files`, each { name, file }, graded as a source
  // or a program file by its name as veldan-run grades them; or `source`, { name, text }
  // (a name ending in .vas); or `words`, the 100 boxes graded under `wordsName`. With
  // `visibleOnly`, the hidden cases are left out (`hiddenLeftOut` tells how many).
  // `progress(done, total)` is told as cases are done. Resolves to { faults } for a
  // case file with faults, else { report, csv, messages, summary, hiddenLeftOut }.
  async grade({ cases, files = [], source = null, words = null, wordsName = "boxes",
                visibleOnly = false }, progress) {
    const m = this.m;
    const largest = kLargestFile;
    const encoder = new TextEncoder();
    // Never more than the reader takes, and one byte over to tell a file too large.
    const read = async (blob) => {
      try {
        return new Uint8Array(await blob.slice(0, largest + 1).arrayBuffer());
      } catch (error) {
        return null;  // a file the browser cannot read any more: as no program
      }
    };
    const submissions = source ?
        [{ name: source.name, bytes: encoder.encode(source.text) }] :
        files.map(({ name, file }) => ({ name, file }));
    const handle = m._studio_grading_new();
    try {
      const caseBytes = cases.file ? (await read(cases.file)) || new Uint8Array(0) :
                                     encoder.encode(cases.text);
      const caseSize = cases.file ? cases.file.size : caseBytes.length;
      const faults = this.withText(cases.name, (name) => this.taken(this.withBytes(caseBytes,
          (pointer, length) => m._studio_grading_cases(handle, name, pointer, length,
                                                       caseSize))));
      if (faults) return { faults };
      const hiddenLeftOut = visibleOnly ? m._studio_grading_leave_out_hidden(handle) : 0;
      const total = m._studio_grading_case_count(handle) * (words ? 1 : submissions.length);
      let done = 0;
      let toldAt = 0;
      m.caseDone = () => {
        ++done;
        const now = performance.now();
        if (now - toldAt >= kProgressMs) {
          toldAt = now;
          progress(done, total);
        }
      };
      progress(0, total);
      if (words) {
        this.withText(wordsName, (name) => this.withWords(words, (pointer) =>
            m._studio_grading_words(handle, name, pointer)));
      } else {
        for (const submission of submissions) {
          const bytes = submission.bytes || (await read(submission.file)) || new Uint8Array(0);
          const size = submission.bytes ? bytes.length : submission.file.size;
          this.withText(submission.name, (namePointer) => this.withBytes(bytes,
              (pointer, length) => m._studio_grading_file(handle, namePointer, pointer, length,
                                                          size)));
        }
      }
      progress(done, total);
      return {
        report: this.withText("text", (format) =>
          this.taken(m._studio_grading_report(handle, format))),
        csv: this.withText("csv", (format) => this.taken(m._studio_grading_report(handle, format))),
        messages: this.taken(m._studio_grading_messages(handle)),
        summary: this.taken(m._studio_grading_summary(handle)),
        hiddenLeftOut,
      };
    } finally {
      m.caseDone = null;
      m._studio_grading_delete(handle);
    }
  }
}

// The studio's module, loaded on the first request that needs it (and again after a
// load that failed).
class Loader {
  constructor() {
    this.loading = null;
  }

  get studio() {
    if (!this.loading) {
      this.loading = import("../veldan-studio.js").then(({ default: create }) => create())
          .then((module) => new Studio(module));
      this.loading.catch(() => { this.loading = null; });
    }
    return this.loading;
  }
}

const loader = new Loader();
const studio = () => loader.studio;

const operations = {
  assemble: async ({ source }) => (await studio()).assemble(source),
  listing: async ({ words }) => (await studio()).listing(words),
  programText: async ({ words }) => (await studio()).programText(words),
  grade: async (args, progress) => (await studio()).grade(args, progress),
  instructions: async () => (await studio()).instructions(),
  exercise: async ({ name, text }) => (await studio()).exercise(name, text),
  pack: async ({ kind, text, base }) => packProgram(kind, text, base),
  // A fragment with the program file of the 100 words.
  packWords: async ({ words, base }) =>
    packProgram("w", (await studio()).programText(words), base),
  unpack: async ({ fragment }) => unpackProgram(fragment),
};

self.onmessage = async ({ data: { id, op, args } }) => {
  const progress = (done, total) => self.postMessage({ id, progress: { done, total } });
  try {
    const result = await operations[op](args, progress);
    self.postMessage({ id, result });
  } catch (error) {
    const details = error instanceof LinkError ? { ...error } : {};
    self.postMessage({ id, error: { ...details, message: error.message } });
  }
};
