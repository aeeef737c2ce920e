#include "web/host/page_messages.h"

#include <algorithm>

#include "assembler/disassembler.h"
#include "base/escaped_text.h"

namespace veldan {

namespace {

std::string NumberText(double number) {
  // Integers as integers ("7", not "7.000000"); the page's numbers are all whole.
  const auto whole = static_cast<long long>(number);
  return std::to_string(whole);
}

}  // namespace

void JsonObject::Key(std::string_view key) {
  if (json_.size() > 1) json_ += ", ";
  json_ += JsonString(key);
  json_ += ": ";
}

JsonObject& JsonObject::Text(std::string_view key, std::string_view text) {
  Key(key);
  json_ += JsonString(text);
  return *this;
}

JsonObject& JsonObject::Number(std::string_view key, double number) {
  Key(key);
  json_ += NumberText(number);
  return *this;
}

JsonObject& JsonObject::Flag(std::string_view key, bool flag) {
  Key(key);
  json_ += flag ? "true" : "false";
  return *this;
}

JsonObject& JsonObject::Json(std::string_view key, std::string_view json) {
  Key(key);
  json_ += json;
  return *this;
}

std::string_view AwaitedName(Awaited what) {
  switch (what) {
    case Awaited::kCommand:
      return "command";
    case Awaited::kBoxNumber:
      return "number";
    case Awaited::kInput:
      return "input";
    case Awaited::kFileNumber:
      return "file-number";
    case Awaited::kPause:
      return "pause";
  }
  return "command";
}

std::string_view StopName(Stop stop) {
  switch (stop) {
    case Stop::kGoOn:
      return "go-on";
    case Stop::kHalt:
      return "halt";
    case Stop::kIllegal:
      return "illegal";
    case Stop::kEmptyStack:
      return "empty-stack";
    case Stop::kBadReturn:
      return "bad-return";
    case Stop::kFullStack:
      return "full-stack";
    case Stop::kEndOfMemory:
      return "end-of-memory";
    case Stop::kNoInput:
      return "no-input";
    case Stop::kOverflow:
      return "overflow";
    case Stop::kLimit:
      return "limit";
  }
  return "go-on";
}

std::string_view EndingName(ProgramEnd::Reason reason) {
  switch (reason) {
    case ProgramEnd::Reason::kFatal:
      return "fatal";
    case ProgramEnd::Reason::kBreak:
      return "break";
    default:
      return "exit";
  }
}

std::string ReportPayload(const RunReport& report) {
  std::string boxes = "[";
  for (std::size_t n = 0; n < report.changed_boxes.size(); ++n) {
    if (!report.changed_boxes[n]) continue;
    if (boxes.size() > 1) boxes += ", ";
    boxes += std::to_string(n);
  }
  boxes += "]";
  std::string registers = "[";
  const std::pair<ChangedRegister, std::string_view> kRegisters[] = {
      {kChangedPC, "PC"}, {kChangedAC, "AC"}, {kChangedSP, "SP"}};
  for (const auto& [bit, name] : kRegisters) {
    if ((report.changed_registers & bit) == 0) continue;
    if (registers.size() > 1) registers += ", ";
    registers += JsonString(name);
  }
  registers += "]";
  return JsonObject()
      .Text("command", std::string(1, report.command))
      .Text("stop", StopName(report.stop))
      .Flag("byKey", report.by_key)
      .Flag("breakpoint", report.at_breakpoint)
      .Number("steps", static_cast<double>(report.steps))
      .Number("sinceRun", static_cast<double>(report.since_run))
      .Number("pc", report.pc)
      .Number("ac", report.ac)
      .Number("sp", report.sp)
      .Number("fromPc", report.from_pc)
      .Text("instruction", InstructionText(report.from_word, report.from_next))
      .Json("changedBoxes", boxes)
      .Json("changedRegisters", registers)
      .str();
}

std::string IoPayload(const IoLog& log, std::int64_t told) {
  const std::uint64_t first = log.first();
  const std::uint64_t from =
      told < 0 ? first : std::max(first, static_cast<std::uint64_t>(told));
  std::string entries = "[";
  for (std::uint64_t i = from; i < log.total(); ++i) {
    const IoLog::Entry& entry = log.at(i);
    if (entries.size() > 1) entries += ", ";
    entries += "{\"value\": " + std::to_string(entry.value) +
               ", \"output\": " + (entry.output ? "true" : "false") + "}";
  }
  entries += "]";
  return JsonObject()
      .Number("series", static_cast<double>(log.series()))
      .Number("first", static_cast<double>(first))
      .Number("total", static_cast<double>(log.total()))
      .Number("from", static_cast<double>(from))
      .Json("entries", entries)
      .str();
}

std::string DrawPayload(const std::vector<DrawnRow>& rows, int cursor_row, int cursor_column) {
  std::string list = "[";
  for (const DrawnRow& row : rows) {
    if (list.size() > 1) list += ", ";
    list += JsonObject()
                .Number("row", row.row)
                .Text("text", row.text)
                .Text("reverse", row.reverse)
                .str();
  }
  list += "]";
  return JsonObject()
      .Json("rows", list)
      .Json("cursor", JsonObject().Number("row", cursor_row).Number("column", cursor_column).str())
      .str();
}

}  // namespace veldan
