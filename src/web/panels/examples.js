// The Examples menu (#examples): the project's examples, made into examples/ beside the
// page when it is built (the sources, their cases and examples/index.json, in the order a
// course takes them), and the site's exercises, listed by the teacher's
// exercises/index.txt. Choosing an example opens its source (as the source that already
// holds the same text, or one of its own), assembles it into the boxes, and puts its
// cases into the Grade panel as text, ready to grade the source; choosing an exercise
// opens it beside the editor (panels/exercise.js).

import { exerciseAddress, isExerciseName, kExerciseFolder } from "./exercise.js";

const kExamples = "examples/";

// The names of the exercises index.txt lists: one a line, "#" starting a comment.
export function exerciseNames(index) {
  const names = [];
  for (const line of index.split("\n")) {
    const name = line.replace(/#.*/, "").trim();
    if (name !== "" && !names.includes(name)) names.push(name);
  }
  return names;
}

async function fetchText(address) {
  const response = await fetch(address);
  if (!response.ok) throw new Error(`${address}: ${response.status}`);
  return response.text();
}

export class ExamplesMenu {
  // `page`: { assembly (panels/assembly.js), grading (GradePanel), exercises
  // (ExercisePanel), tools, tell(text) }.
  constructor(page) {
    this.page = page;
    this.menu = document.getElementById("examples");
    this.examples = document.getElementById("examples-list");
    this.exercises = document.getElementById("exercises-list");
    this.index = null;  // examples/index.json, once read
    this.menu.addEventListener("toggle", () => {
      if (this.menu.open) this.fill();
    });
    this.menu.addEventListener("keydown", (event) => {
      if (event.key !== "Escape" || !this.menu.open) return;
      event.preventDefault();
      this.menu.open = false;
      this.menu.querySelector("summary").focus();
    });
    this.examples.addEventListener("click", (event) => {
      const button = event.target.closest("button[data-example]");
      if (button) this.openExample(button.dataset.example);
    });
    this.exercises.addEventListener("click", (event) => {
      const button = event.target.closest("button[data-exercise]");
      if (button) this.openExercise(button.dataset.exercise);
    });
  }

  static item(list, data, value, title, about) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.dataset[data] = value;
    const name = document.createElement("span");
    name.className = "title";
    name.textContent = title;
    button.appendChild(name);
    if (about) {
      const rest = document.createElement("span");
      rest.className = "about";
      rest.textContent = about;
      button.appendChild(rest);
    }
    item.appendChild(button);
    list.appendChild(item);
  }

  static note(list, text) {
    const item = document.createElement("li");
    item.className = "hint";
    item.textContent = text;
    list.replaceChildren(item);
  }

  async fill() {
    if (!this.index) {
      try {
        this.index = JSON.parse(await fetchText(kExamples + "index.json"));
        this.examples.replaceChildren();
        for (const { name, title, about } of this.index) {
          ExamplesMenu.item(this.examples, "example", name, title, about);
        }
      } catch (error) {
        ExamplesMenu.note(this.examples, "The examples could not be read: there is no " +
                          "network, and this browser has not kept them.");
      }
    }
    await this.fillExercises();
  }

  // The site's exercises, read afresh each time the menu opens: the teacher adds them.
  async fillExercises() {
    let names;
    try {
      names = exerciseNames(await fetchText(`${kExerciseFolder}index.txt`))
          .filter(isExerciseName);
    } catch (error) {
      ExamplesMenu.note(this.exercises, "This site lists no exercises (exercises/index.txt).");
      return;
    }
    if (names.length === 0) {
      ExamplesMenu.note(this.exercises, "This site lists no exercises yet.");
      return;
    }
    const titles = await Promise.all(names.map(async (name) => {
      try {
        const about = await this.page.tools.exercise(`${name}.cases`,
                                                     await fetchText(exerciseAddress(name)));
        return about.faults ? `${name} (has faults)` : about.title || name;
      } catch (error) {
        return `${name} (not found)`;
      }
    }));
    this.exercises.replaceChildren();
    names.forEach((name, i) => ExamplesMenu.item(this.exercises, "exercise", name, titles[i], ""));
  }

  async openExample(name) {
    const entry = (this.index || []).find((example) => example.name === name);
    if (!entry) return;
    this.menu.open = false;
    let source;
    let cases;
    try {
      [source, cases] = await Promise.all([fetchText(`${kExamples}${name}.vas`),
                                           fetchText(`${kExamples}${name}.cases`)]);
    } catch (error) {
      this.page.tell(`The example "${entry.title}" could not be read: there is no network, ` +
                     "and this browser has not kept it.");
      return;
    }
    this.page.grading.useCases(`${name}.cases`, cases);
    this.page.grading.gradeSource();
    await this.page.assembly.openAndAssemble(source, `Example: ${entry.title}`, name);
    this.page.tell(`The example "${entry.title}" is in the editor and the boxes; its cases ` +
                   `(${name}.cases) are ready in the Grade panel.`);
  }

  async openExercise(name) {
    this.menu.open = false;
    const params = new URLSearchParams(location.search);
    params.set("exercise", name);
    history.replaceState(null, "", `${location.pathname}?${params}`);
    await this.page.exercises.openNamed(name);
  }
}
