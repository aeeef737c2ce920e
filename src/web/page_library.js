// The page's side of the program (page_terminal.cc, main.cc; docs/page-protocol.md): the functions the program
// calls to draw, ring the bell, wait for the page's events, give the browser a turn and
// tell what happened. Each one hands over to Module.page, which page.js sets up.
mergeInto(LibraryManager.library, {
  veldan_page_attach: function (terminal) {
    Module.page.attach(terminal);
  },
  veldan_page_boxes: function (memory, registers) {
    Module.page.boxesAt(memory, registers);
  },
  veldan_page_typed: function (awaited, text) {
    Module.page.typed(awaited, UTF8ToString(text));
  },
  veldan_page_zapped: function () {
    Module.page.zapped();
  },
  veldan_page_draw_row: function (row, text, reverse) {
    Module.page.drawRow(row, UTF8ToString(text), UTF8ToString(reverse));
  },
  veldan_page_cursor: function (row, column) {
    Module.page.moveCursor(row, column);
  },
  veldan_page_bell: function () {
    Module.page.bell();
  },
  // The program sleeps until the page wakes it: no work at all while it waits.
  veldan_page_wait: function (awaited, prompt) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.waitForEvent(wakeUp, awaited, prompt);
    });
  },
  veldan_page_yield: function () {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.giveTurn(wakeUp);
    });
  },
  veldan_page_input_pending: function () {
    return Module.page.inputPending() ? 1 : 0;
  },
  veldan_page_stopped: function (stopped, command, stop, byKey, breakpoint, steps, sinceRun,
                                 pc, ac, sp, fromPc, registers, boxes, instruction) {
    var changed = UTF8ToString(boxes);
    var report = {
      command: String.fromCharCode(command), stop: stop, byKey: byKey !== 0,
      breakpoint: breakpoint !== 0, steps: steps, sinceRun: sinceRun, pc: pc, ac: ac, sp: sp,
      fromPc: fromPc, instruction: UTF8ToString(instruction),
      changedBoxes: [], changedRegisters: [],
    };
    for (var n = 0; n < changed.length; ++n) if (changed[n] === "1") report.changedBoxes.push(n);
    ["PC", "AC", "SP"].forEach(function (name, i) {
      if (registers & (1 << i)) report.changedRegisters.push(name);
    });
    if (stopped) Module.page.stopped(report);
    else Module.page.stepped(report);
  },
  // A paced run's pause after a step: until the time is up or a key comes.
  veldan_page_pause: function (ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.pause(wakeUp, ms);
    });
  },
  // The program sleeps with its last screen until the page starts it again.
  veldan_page_ended: function (how, message) {
    var text = UTF8ToString(message);
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.ended(how, text, wakeUp);
    });
  },
});
