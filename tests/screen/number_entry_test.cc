// Typing a number into a box or field, driven by scripted keys.
#include <gtest/gtest.h>

#include <vector>

#include "command/machine_view.h"
#include "screen/layout.h"
#include "screen/number_entry.h"
#include "support/headless.h"

namespace veldan::testing {
namespace {

const Key kEnter = CharKey(kEnterCode);
const Key kBackspace = CharKey(kBackspaceCode);
const Key kEsc = CharKey(kEscCode);

struct EntryCase {
  const char* name;
  Key pending;            // the key the entry starts with ("" waits for one)
  std::vector<Key> keys;  // then typed
  int value;
  Key ending;         // left in PendingKey
  const char* shown;  // the four positions afterwards
  int beeps;
};

TEST(ReadNumber, TakesKeysUntilOneItDoesNotHandle) {
  const EntryCase cases[] = {
      {"digit then Enter", "7", {kEnter}, 7, kEnter, "   7", 0},
      {"waits when nothing pending", "", {"4", "2", kEnter}, 42, kEnter, "  42", 0},
      {"ending key already pending", kEnter, {}, 0, kEnter, "   0", 0},
      {"fifth digit beeps", "1", {"2", "3", "4", "5", kEnter}, 1234, kEnter, "1234", 1},
      {"minus and three digits", "-", {"1", "2", "3", "4", kEnter}, -123, kEnter, "-123", 1},
      {"minus restarts", "4", {"2", "-", "5", kEnter}, -5, kEnter, "  -5", 0},
      {"minus twice", "-", {"-", "-", "7", kEnter}, -7, kEnter, "  -7", 0},
      {"minus alone", "-", {kEnter}, 0, kEnter, "   0", 0},
      {"leading zeros", "0", {"0", "1", "2", kEnter}, 12, kEnter, "  12", 0},
      {"backspace with nothing", kBackspace, {kBackspace, "9", kEnter}, 9, kEnter, "   9", 0},
      {"backspace one digit", "1", {"2", kBackspace, "3", kEnter}, 13, kEnter, "  13", 0},
      {"backspace the minus", "-", {kBackspace, "5", kEnter}, 5, kEnter, "   5", 0},
      {"largest", "9", {"9", "9", "9", kEnter}, 9999, kEnter, "9999", 0},
      {"smallest", "-", {"9", "9", "9", kEnter}, -999, kEnter, "-999", 0},
      {"ended by a letter", "3", {"r"}, 3, "r", "   3", 0},
      {"ended by Esc", "3", {kEsc}, 3, kEsc, "   3", 0},
      {"ended by an arrow", "3", {ExtendedKey(kScanUp)}, 3, ExtendedKey(kScanUp), "   3", 0},
      {"ended by a blank", "3", {" "}, 3, " ", "   3", 0},
      {"extended key is no digit", "5", {Key{'\0', '5'}}, 5, Key{'\0', '5'}, "   5", 0},
  };
  for (const EntryCase& c : cases) {
    Headless h;
    ResetMachine(h.sim);
    StoreBox(h.sim, 33, 8888);
    for (const Key& key : c.keys) h.keys.Add(key);
    h.sim.PendingKey = c.pending;
    Word value = ReadNumber(h.sim.console, h.sim.PendingKey, 33);
    EXPECT_EQ(value, c.value) << c.name;
    EXPECT_EQ(h.sim.PendingKey, c.ending) << c.name;
    EXPECT_EQ(h.Number(33), c.shown) << c.name;
    EXPECT_EQ(h.screen().beeps(), c.beeps) << c.name;
    EXPECT_TRUE(h.keys.empty()) << c.name;
    EXPECT_EQ(h.sim.machine.Memory[33], 8888) << c.name << ": the entry stores nothing";
  }
}

TEST(ReadNumber, TypedCharactersStandLeftAlignedWhereTheCursorIs) {
  Headless h;
  ResetMachine(h.sim);
  std::vector<std::string> seen;
  h.keys.on_wait = [&] {
    seen.push_back(h.Number(InputField) + "|" + std::to_string(h.screen().cursor_column()));
  };
  h.keys.Type("12");
  h.keys.Add(kBackspace);
  h.keys.Type("-7\r");
  h.sim.PendingKey = "";
  EXPECT_EQ(ReadNumber(h.sim.console, h.sim.PendingKey, InputField), -7);
  // Each entry: the four positions and the cursor column when a key is awaited.
  EXPECT_EQ(seen, (std::vector<std::string>{"    |14", "1   |15", "12  |16", "1   |15", "-   |15",
                                            "-7  |16"}));
  EXPECT_EQ(h.Number(InputField), "  -7");
  EXPECT_EQ(h.screen().Text(23, 8, 13), "input>");
}

TEST(ReadNumber, LeavesTheMarkerColumnAlone) {
  Headless h;
  ResetMachine(h.sim);
  h.keys.Type("5\r");
  h.sim.PendingKey = "";
  ReadNumber(h.sim.console, h.sim.PendingKey, 0);
  EXPECT_EQ(h.Marker(0), ">");
  EXPECT_EQ(h.Number(0), "   5");
}

}  // namespace
}  // namespace veldan::testing
