// The page's side of the program (page_terminal.cc, main.cc; docs/page-protocol.md): the functions the program
// calls to draw, ring the bell, wait for the page's events, give the browser a turn and
// tell what happened. Each one hands over to Module.page, which page.js sets up.
mergeInto(LibraryManager.library, {
  veldan_page_attach: function (terminal) {
    Module.page.attach(terminal);
  },
  veldan_page_boxes: function (memory) {
    Module.page.boxesAt(memory);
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
  veldan_page_stopped: function (command, stop, byKey, steps, pc, ac) {
    Module.page.stopped({ command: String.fromCharCode(command), stop, byKey: byKey !== 0,
                          steps, pc, ac });
  },
  // The program sleeps with its last screen until the page starts it again.
  veldan_page_ended: function (how, message) {
    var text = UTF8ToString(message);
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.ended(how, text, wakeUp);
    });
  },
});
