// What the terminal sends, as wgetch() hands it over, decoded into keys: above all, when
// an ESC is the Esc key and when it begins some other key.
#include <gtest/gtest.h>

#include <vector>

#include "terminal/key_decoder.h"
#include "terminal/terminal_map.h"  // last: it brings in <curses.h>

namespace veldan {
namespace {

// In a list of codes: nothing more came within the escape delay.
constexpr int Q = -2;

const Key kEsc = CharKey(kEscCode);
const Key kEnter = CharKey(kEnterCode);
const Key kAlt = ExtendedKey(kAltScan);
const Key kSequence = ExtendedKey(kOtherScan);

std::vector<Key> Decode(KeyDecoder& decoder, const std::vector<int>& codes) {
  std::vector<Key> keys;
  for (int code : codes) {
    Key key = code == Q ? decoder.Quiet() : decoder.Feed(code);
    if (!key.empty()) keys.push_back(key);
  }
  return keys;
}

TEST(KeyDecoder, DecodesWhatFollowsAnEsc) {
  struct Case {
    const char* name;
    std::vector<int> codes;
    std::vector<Key> keys;
  };
  const Case cases[] = {
      {"plain bytes", {'x', '\r', '\n', 127, 8}, {"x", kEnter, kEnter, "\b", "\b"}},
      {"a key ncurses decoded", {KEY_UP, KEY_HOME}, {ExtendedKey(kScanUp), ExtendedKey(kScanHome)}},
      {"a lone ESC is Esc", {27, Q}, {kEsc}},
      {"Esc twice", {27, Q, 27, Q}, {kEsc, kEsc}},
      {"nothing begun", {Q, 'e'}, {"e"}},
      {"Alt+X", {27, 'x'}, {kAlt}},
      {"Alt+R", {27, 'R'}, {kAlt}},
      {"Alt+5", {27, '5'}, {kAlt}},
      {"Alt+Enter", {27, '\r'}, {kAlt}},
      {"Alt+X, then X", {27, 'x', 'x'}, {kAlt, "x"}},
      {"Alt+Up, as ncurses decodes ESC ESC [ A", {27, KEY_UP}, {kAlt}},
      {"Alt+Esc", {27, 27, Q}, {kAlt}},
      {"ESC ESC x", {27, 27, 'x', 'R'}, {kAlt, "R"}},
      {"Alt+[", {27, '[', Q}, {kAlt}},
      {"Alt+O", {27, 'O', Q}, {kAlt}},
      {"unknown CSI sequence", {27, '[', '9', '9', '~', 'R'}, {kSequence, "R"}},
      {"CSI with modifiers (Alt+Up)", {27, '[', '1', ';', '3', 'A'}, {kSequence}},
      {"CSI with a private parameter", {27, '[', '?', '2', '5', 'h'}, {kSequence}},
      {"CSI with an intermediate byte (a cursor shape)", {27, '[', '1', ' ', 'q', 'R'},
       {kSequence, "R"}},
      {"unknown SS3 sequence (vt100's F5)", {27, 'O', 't', 'e'}, {kSequence, "e"}},
      {"the Linux console's F5", {27, '[', '[', 'E', 'q'}, {kSequence, "q"}},
      {"a sequence cut short", {27, '[', '1', '5', Q, 'E'}, {kSequence, "E"}},
      {"ESC within a sequence begins the next key", {27, '[', '1', 27, Q}, {kSequence, kEsc}},
      {"ESC ending SS3 begins the next key", {27, 'O', 27, 'x'}, {kSequence, kAlt}},
      {"a control byte ends a sequence with it", {27, '[', '2', '\r', 'q'}, {kSequence, "q"}},
      {"a decoded key ends a sequence with it", {27, '[', '2', KEY_LEFT}, {kSequence}},
      {"no key, passed over", {KEY_RESIZE, 27, KEY_RESIZE, 'x', KEY_RESIZE}, {kAlt}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    EXPECT_EQ(Decode(decoder, c.codes), c.keys) << c.name;
    EXPECT_FALSE(decoder.Pending()) << c.name;
  }
}

TEST(KeyDecoder, PendingFromAnEscUntilItsKeyIsComplete) {
  KeyDecoder decoder;
  EXPECT_FALSE(decoder.Pending());
  for (int code : {27, 27, int{'['}, int{'1'}, int{';'}}) {
    EXPECT_EQ(decoder.Feed(code), "");
    EXPECT_TRUE(decoder.Pending());
  }
  EXPECT_EQ(decoder.Feed('~'), kSequence);
  EXPECT_FALSE(decoder.Pending());

  // Dropping the keys typed ahead forgets an ESC begun: what comes next is a key of its own.
  EXPECT_EQ(decoder.Feed(27), "");
  decoder.Reset();
  EXPECT_FALSE(decoder.Pending());
  EXPECT_EQ(decoder.Feed('e'), "e");
  EXPECT_EQ(decoder.Quiet(), "");
}

}  // namespace
}  // namespace veldan
