// What the simulator's session tells the page: one kind of message for every event, a
// kind ("wait", "stopped", "draw", ...) and a payload, a JSON object, which the page reads
// in one place (host/simulator.js) into one action of its state. The session's enums
// travel as names ("input", "halt"), so that the page holds none of the C++'s numbers;
// docs/page-protocol.md lists every message. Plain C++, built natively for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_end.h"
#include "command/io_log.h"
#include "command/session_host.h"
#include "machine/step.h"

namespace veldan {

// A JSON object, written member by member.
class JsonObject {
 public:
  JsonObject& Text(std::string_view key, std::string_view text);
  // Numbers up to 2^53 are exact in the page's doubles.
  JsonObject& Number(std::string_view key, double number);
  JsonObject& Flag(std::string_view key, bool flag);
  // A member whose value is JSON already.
  JsonObject& Json(std::string_view key, std::string_view json);
  std::string str() const { return json_ + "}"; }

 private:
  void Key(std::string_view key);
  std::string json_ = "{";
};

// The names of the session's enums on the page.
std::string_view AwaitedName(Awaited what);  // "command", "number", "input", "file-number",
                                             // "pause"
std::string_view StopName(Stop stop);        // "go-on", "halt", "illegal", ...
// How the program ended: "help" (the help text was shown), "exit", "fatal", "break".
std::string_view EndingName(ProgramEnd::Reason reason);

// The payload of "stopped" and "stepped": the RunReport with the command as its letter, the
// Stop as its name, the instruction at `from_pc` as a listing writes it ("ADD 22"), and
// the boxes and registers that changed as lists ([7, 20], ["PC", "AC"]).
std::string ReportPayload(const RunReport& report);

// The payload of "io": what a transcript shows of the numbers the program read and wrote
// since the last Run (`log`): the series, the first number the log still holds and how
// many there are (`total`), and the numbers from `from` on, [{"value": 5, "output":
// false}, ...]. `told` is how many numbers of this series the page has been told, when
// none has been taken back since: then `from` is `told` (or `first`, when the log no
// longer holds them all); -1 tells them all again from `first`.
std::string IoPayload(const IoLog& log, std::int64_t told);

// One row of the screen as the page draws it: its number, its 80 characters and which of
// them are in reverse video ('#').
struct DrawnRow {
  int row;
  std::string text;
  std::string reverse;
};

// The payload of "draw": the rows that changed and where the cursor stands.
std::string DrawPayload(const std::vector<DrawnRow>& rows, int cursor_row, int cursor_column);

}  // namespace veldan
