// The machine's state operations: what they change, what they draw, what they refuse.
#include <gtest/gtest.h>

#include "command/machine_view.h"
#include "machine/machine.h"
#include "screen/layout.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

class StateOperationTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetMachine(h.sim); }
  MachineState& m() { return h.sim.machine; }
  Headless h;
};

TEST_F(StateOperationTest, ResetShowsAnEmptyMachine) {
  for (int n = 0; n < 100; ++n) {
    EXPECT_EQ(m().Memory[n], 0);
    EXPECT_EQ(h.Number(n), "   0");
    EXPECT_EQ(h.Marker(n), n == 0 ? ">" : " ") << n;
  }
  EXPECT_EQ(m().PC, 0);
  EXPECT_EQ(m().AC, 0);
  EXPECT_EQ(m().SP, 99);
  EXPECT_EQ(h.Number(PCField), "   0");
  EXPECT_EQ(h.Number(ACField), "   0");
  EXPECT_EQ(h.Number(SPField), "  99");
  EXPECT_EQ(h.Number(InputField), "    ");
  EXPECT_EQ(h.Number(OutputField), "    ");
  EXPECT_TRUE(h.screen().At(3, 6).reverse);
}

TEST_F(StateOperationTest, ResetClearsAnEarlierMachine) {
  StoreBox(h.sim, 12, 34);
  SetAC(h.sim, 5);
  SetPC(h.sim, 40);
  SetSP(h.sim, 10);
  ResetMachine(h.sim);
  EXPECT_EQ(m().Memory[12], 0);
  EXPECT_EQ(h.Number(12), "   0");
  EXPECT_EQ(h.Marker(40), " ");
  EXPECT_EQ(h.Marker(0), ">");
  EXPECT_EQ(m().AC, 0);
  EXPECT_EQ(m().SP, 99);
}

TEST_F(StateOperationTest, SetPCMovesTheMarkerOrRefusesOutsideTheBoxes) {
  EXPECT_EQ(SetPC(h.sim, 99), TRUE);
  EXPECT_EQ(h.Marker(0), " ");
  EXPECT_EQ(h.Marker(99), ">");
  EXPECT_EQ(h.Number(PCField), "  99");

  std::string before = h.Row(21) + h.Row(23);
  for (int n : {100, -1, 32767}) {
    EXPECT_EQ(SetPC(h.sim, n), FALSE);
    EXPECT_EQ(m().PC, 99);
    EXPECT_EQ(h.Row(21) + h.Row(23), before);
  }
  EXPECT_EQ(SetPC(h.sim, 99), TRUE);  // the same box: drawn again in place
  EXPECT_EQ(h.Marker(99), ">");
}

TEST_F(StateOperationTest, AdvancePCStopsAtTheLastBox) {
  SetPC(h.sim, 98);
  EXPECT_EQ(AdvancePC(h.sim), TRUE);
  EXPECT_EQ(m().PC, 99);
  EXPECT_EQ(h.Marker(98), " ");
  EXPECT_EQ(h.Marker(99), ">");
  EXPECT_EQ(AdvancePC(h.sim), FALSE);
  EXPECT_EQ(m().PC, 99);
  EXPECT_EQ(h.Marker(99), ">");
  EXPECT_EQ(h.Marker(0), " ");
}

TEST_F(StateOperationTest, RegistersAndBoxesShowWhatTheyAreGiven) {
  SetAC(h.sim, -999);
  SetSP(h.sim, 7);
  StoreBox(h.sim, 55, 1234);
  StoreBox(h.sim, 56, 20000);  // from a program file: stored unchanged
  EXPECT_EQ(h.Number(ACField), "-999");
  EXPECT_EQ(h.Number(SPField), "   7");
  EXPECT_EQ(h.Number(55), "1234");
  EXPECT_EQ(m().Memory[56], 20000);
  EXPECT_EQ(h.screen().Text(FieldRow(56), NumberColumn(56), NumberColumn(56) + 5), "%20000");
}

}  // namespace
}  // namespace veldan::testing
