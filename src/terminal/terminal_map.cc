#include "terminal/terminal_map.h"

#include "screen/charset.h"

namespace veldan {

namespace {

constexpr short kNormalPair = 1;
constexpr short kReversePair = 2;

struct KeySequence {
  const char* bytes;
  int code;
};

// Sequences that differ between terminals and their terminfo entries: inside tmux
// with TERM=xterm-256color, Home comes as ESC [ 1 ~, for one.
constexpr KeySequence kKeySequences[] = {
    {"\033[1~", KEY_HOME}, {"\033[7~", KEY_HOME}, {"\033[H", KEY_HOME}, {"\033OH", KEY_HOME},
    {"\033[4~", KEY_END},  {"\033[8~", KEY_END},  {"\033[F", KEY_END},  {"\033OF", KEY_END},
    {"\033[A", KEY_UP},    {"\033OA", KEY_UP},    {"\033[B", KEY_DOWN}, {"\033OB", KEY_DOWN},
    {"\033[C", KEY_RIGHT}, {"\033OC", KEY_RIGHT}, {"\033[D", KEY_LEFT}, {"\033OD", KEY_LEFT},
};

struct ScanCode {
  int curses;
  int scan;
};

// PC keyboard scan codes of the extended keys, including the keypad's own keys.
constexpr ScanCode kScanCodes[] = {
    {KEY_HOME, kScanHome},       {KEY_A1, kScanHome},        {KEY_UP, kScanUp},
    {KEY_PPAGE, kScanPageUp},    {KEY_A3, kScanPageUp},      {KEY_LEFT, kScanLeft},
    {KEY_B2, kScanKeypadCentre}, {KEY_RIGHT, kScanRight},    {KEY_END, kScanEnd},
    {KEY_C1, kScanEnd},          {KEY_DOWN, kScanDown},      {KEY_NPAGE, kScanPageDown},
    {KEY_C3, kScanPageDown},     {KEY_IC, kScanInsert},      {KEY_DC, kScanDelete},
    {KEY_BTAB, kScanShiftTab},   {KEY_F(11), kScanF11},      {KEY_F(12), kScanF12},
};

}  // namespace

void RegisterKeySequences() {
  for (const KeySequence& sequence : kKeySequences) define_key(sequence.bytes, sequence.code);
}

Key KeyFromCurses(int code) {
  if (code == '\r' || code == '\n' || code == KEY_ENTER) return CharKey(kEnterCode);
  if (code == 8 || code == 127 || code == KEY_BACKSPACE) return CharKey(kBackspaceCode);
  if (code >= 0 && code <= 255) return CharKey(static_cast<char>(code));
  if (code == ERR || code == KEY_RESIZE || code == KEY_MOUSE) return "";
  if (code >= KEY_F(1) && code <= KEY_F(10)) return ExtendedKey(kScanF1 + code - KEY_F(1));
  for (const ScanCode& entry : kScanCodes) {
    if (entry.curses == code) return ExtendedKey(entry.scan);
  }
  return ExtendedKey(kOtherScan);
}

void SetUpColours() {
  if (!has_colors()) return;
  start_color();
  init_pair(kNormalPair, COLOR_WHITE, COLOR_BLACK);
  init_pair(kReversePair, COLOR_BLACK, COLOR_WHITE);
}

chtype CursesGlyph(const Cell& cell) {
  chtype attributes;
  if (has_colors()) {
    attributes = COLOR_PAIR(cell.reverse ? kReversePair : kNormalPair);
  } else {
    attributes = cell.reverse ? A_REVERSE : A_NORMAL;
  }
  if (const BoxGlyph* glyph = FindBoxGlyph(cell.ch)) return NCURSES_ACS(glyph->acs) | attributes;
  chtype ch = (cell.ch >= 32 && cell.ch < 127) ? cell.ch : '?';
  return ch | attributes;
}

}  // namespace veldan
