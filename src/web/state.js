// The page's state: one object made of slices, changed in one place. Each part of the
// page registers its slice (register): its name, the state it starts with, and for each
// action type it answers, how the next state of the slice is made from the slice, the
// action and the whole state before it. Those functions are pure (no page, no storage, no
// clock). Every change is an action, a plain object { type, ... } given to dispatch(),
// which makes the next state and then tells each listener, which brings its part of the
// page up to date. So searching for an action's type finds every place that makes that
// change, and an action no slice answers is a fault (dispatch throws).
//
// The slices, by part (each module's opening comment says what its slice holds):
//   simulator, boxes, screen, io   the simulator's session (host/session.js)
//   debugger                       breakpoints, pace, the marks of the last report
//                                  (debugger/debugger.js)
//   source                         the source in the editor (panels/source.js)
//   files                          the program files and a Load on its way
//                                  (panels/files_panel.js)
//   recovery                       the copy of the boxes offered (storage/recovery.js)
//   jobs, grading                  gradings with Cancel (studio/grading_job.js) and the
//                                  grade panel's cases and CSV (panels/grading.js)
//   exercise                       the exercise beside the editor (panels/exercise.js)
//   messages                       the status line and what a screen reader was told
//                                  (screen/speech.js)
//   dialog                         the dialog open (common/dialogs.js)

export class PageState {
  constructor() {
    this.state = {};
    this.answers = new Map();  // action type -> [[slice name, make next]]
    this.listeners = [];
    this.queue = [];           // the action being told, and those dispatched meanwhile
  }

  // Registers a slice: { name, initial, on: { [action type]: (slice, action, state) =>
  // next slice } }.
  register({ name, initial, on }) {
    if (Object.hasOwn(this.state, name)) throw new Error(`the slice ${name} is there already`);
    this.state = { ...this.state, [name]: initial };
    for (const [type, next] of Object.entries(on)) {
      if (!this.answers.has(type)) this.answers.set(type, []);
      this.answers.get(type).push([name, next]);
    }
  }

  // The state after `action`, from `state`.
  reduce(state, action) {
    const answers = this.answers.get(action.type);
    if (!answers) throw new Error(`no such action: ${action.type}`);
    let next = state;
    for (const [name, make] of answers) {
      const slice = make(state[name], action, state);
      if (slice !== state[name]) next = { ...next, [name]: slice };
    }
    return next;
  }

  // Calls `listener(state, previous, action)` after every action.
  listen(listener) {
    this.listeners.push(listener);
  }

  // Calls `act(action, state, previous)` after each action of type `type`.
  on(type, act) {
    this.listen((now, previous, action) => {
      if (action.type === type) act(action, now, previous);
    });
  }

  // Makes the next state and tells the listeners. An action dispatched by a listener
  // waits until every listener has been told of the one before it, so that each listener
  // hears every action in order, with the state it made.
  dispatch(action) {
    this.queue.push(action);
    if (this.queue.length > 1) return;
    try {
      while (this.queue.length > 0) {
        const next = this.queue[0];
        const previous = this.state;
        this.state = this.reduce(previous, next);
        for (const listener of this.listeners) listener(this.state, previous, next);
        this.queue.shift();
      }
    } catch (error) {
      this.queue.length = 0;
      throw error;
    }
  }
}
