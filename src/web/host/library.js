// The page's side of the program (page_terminal.cc, main.cc; docs/page-protocol.md): one
// kind of message from the simulator, a kind and a payload object, handed to
// Module.page.receive (host/simulator.js), with the function that resumes the program
// when the message suspends it; and whether an event waits for the page.
mergeInto(LibraryManager.library, {
  veldan_page_tell: function (kind, payload) {
    Module.page.receive(UTF8ToString(kind), JSON.parse(UTF8ToString(payload)), null);
  },
  // The program sleeps until the page wakes it: no work at all while it waits.
  veldan_page_tell_and_wait: function (kind, payload) {
    var name = UTF8ToString(kind);
    var data = JSON.parse(UTF8ToString(payload));
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.receive(name, data, wakeUp);
    });
  },
  veldan_page_input_pending: function () {
    return Module.page.inputPending() ? 1 : 0;
  },
});
