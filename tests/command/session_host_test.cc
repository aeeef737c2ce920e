// The session as a host hears it: what each wait for a key is for, how each run, step
// and continue stopped, and the host's own requests carried out between two commands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/program_end.h"
#include "command/command_loop.h"
#include "command/machine_view.h"
#include "command/startup.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

// Notes what it is told, and hands the loop `boxes` once when asked.
class RecordingHost final : public SessionHost {
 public:
  void Awaiting(Awaited what) override { awaited.push_back(what); }
  void Stopped(const RunReport& report) override { stops.push_back(report); }
  std::optional<HostRequest> TakeRequest() override {
    std::optional<HostRequest> request = boxes;
    boxes.reset();
    return request;
  }

  std::vector<Awaited> awaited;
  std::vector<RunReport> stops;
  std::optional<HostRequest> boxes;
};

class SessionHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    h.sim.Host = &host;
    h.sim.Io = &io;
    StartSimulator(h.sim);
  }

  // Dispatches the scripted keys until they run out; the end of the program if it ended.
  std::optional<ProgramEnd::Reason> Drive() { return h.DriveCommandLoop(); }

  Headless h;
  RecordingHost host;
  IoLog io;
};

TEST_F(SessionHostTest, EachWaitIsToldWhatItIsFor) {
  // 00: INP 05, 01: HLT; then R, 7 Enter, and once the run has stopped L with a file
  // number cancelled by x.
  h.keys.Type("105\rR7\r");
  h.keys.Add("L", 5);
  h.keys.Type("12x");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(host.awaited, (std::vector<Awaited>{
                              Awaited::kCommand,     // 1
                              Awaited::kBoxNumber,   // 0 5 Enter
                              Awaited::kCommand,     // Enter, as a command, was pending
                              Awaited::kInput,       // R: INP 05 waits for 7 Enter
                              Awaited::kCommand,     // L
                              Awaited::kFileNumber,  // 1 2 x
                              Awaited::kCommand}));  // the script has run out
}

TEST_F(SessionHostTest, EveryRunStepAndContinueReportsItsStop) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> program;
    std::string keys;
    char command;
    Stop stop;
    std::uint64_t steps;
    int pc;
  };
  const Case cases[] = {
      {"a halt after an input", {{0, 105}}, "R7\r", 'R', Stop::kHalt, 1, 1},
      {"a word that is no instruction", {{0, 305}, {1, 1400}}, "R", 'R', Stop::kIllegal, 1, 1},
      {"RTS with an empty stack", {{0, 2}}, "R", 'R', Stop::kEmptyStack, 0, 0},
      {"an INP ended by another key", {{0, 105}}, "R\x1b", 'R', Stop::kNoInput, 0, 0},
      {"one step that goes on", {{0, 305}}, "O", 'O', Stop::kGoOn, 1, 1},
      {"one step onto a halt", {}, "O", 'O', Stop::kHalt, 0, 0},
      {"continue to past box 99", {{0, 799}, {99, 305}}, "C", 'C', Stop::kEndOfMemory, 1, 99},
  };
  for (const Case& c : cases) {
    StartSimulator(h.sim);
    for (auto [box, word] : c.program) StoreBox(h.sim, box, static_cast<Word>(word));
    host.stops.clear();
    h.keys.Type(c.keys);
    Drive();
    ASSERT_EQ(host.stops.size(), 1u) << c.name;
    const RunReport& report = host.stops[0];
    EXPECT_EQ(report.command, c.command) << c.name;
    EXPECT_EQ(report.stop, c.stop) << c.name;
    EXPECT_FALSE(report.by_key) << c.name;
    EXPECT_EQ(report.steps, c.steps) << c.name;
    EXPECT_EQ(report.pc, c.pc) << c.name;
  }
}

TEST_F(SessionHostTest, AKeyThatStopsARunIsReportedWithTheStepsTaken) {
  // 00: INC 50, 01: JMP 00; x typed during the tenth step.
  StoreBox(h.sim, 0, 1250);
  StoreBox(h.sim, 1, 700);
  h.keys.Type("R");
  h.keys.Add("x", 9);
  EXPECT_EQ(Drive(), std::nullopt);
  ASSERT_EQ(host.stops.size(), 1u);
  EXPECT_TRUE(host.stops[0].by_key);
  EXPECT_EQ(host.stops[0].stop, Stop::kGoOn);
  EXPECT_EQ(host.stops[0].steps, 10u);
  EXPECT_EQ(host.stops[0].ac, 0);
}

TEST_F(SessionHostTest, ARunStartsTheLogOfInputsAndOutputsAfresh) {
  // 00: INP 05, 01: OUT 05.
  StoreBox(h.sim, 0, 105);
  StoreBox(h.sim, 1, 205);
  h.keys.Type("R4\rR6\r");
  EXPECT_EQ(Drive(), std::nullopt);
  ASSERT_EQ(io.total(), 2u);
  EXPECT_EQ(io.series(), 2u);
  EXPECT_EQ(io.at(0).value, 6);
  EXPECT_TRUE(io.at(1).output);
}

TEST_F(SessionHostTest, AHostRequestLoadsTheBoxesAsACommandAndKeepsTheRegisters) {
  h.keys.Type("\r\r");  // PC 2
  HostRequest request;
  request.boxes[0] = 305;
  request.boxes[99] = 12000;  // as a program file may hold it
  host.boxes = request;
  h.keys.Add(Key(kHostRequestKey));
  h.keys.Add(Key(kHostRequestKey));  // withdrawn meanwhile: nothing
  h.keys.Type("5\r");
  EXPECT_EQ(Drive(), std::nullopt);
  EXPECT_EQ(h.sim.machine.Memory[0], 305);
  EXPECT_EQ(h.sim.machine.Memory[99], 12000);
  EXPECT_EQ(h.Number(0), " 305");
  // PC stayed at box 02, and the next key was a key again: 5 went into box 02.
  EXPECT_EQ(h.sim.machine.Memory[2], 5);
  EXPECT_EQ(h.sim.machine.PC, 3);
}

}  // namespace
}  // namespace veldan::testing
