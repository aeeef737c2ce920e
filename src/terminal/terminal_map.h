// Every platform detail of the real terminal, mapped in one place: the ncurses keys
// and escape sequences behind each key text, the break key, the line-drawing symbols
// behind the code page 437 box characters, and the two colour pairs.
//
// This header pulls in <curses.h>, whose TRUE and FALSE macros clash with VELDAN's
// own: include it after every other project header, and only in terminal code.
#pragma once

#include "base/keys.h"
#include "screen/screen.h"

#include <curses.h>

namespace veldan {

// Ctrl+C stands for the break key: it never reaches the program as a key.
inline constexpr int kBreakCode = 3;
// Ctrl+Z suspends the program, as it would in a shell.
inline constexpr int kSuspendCode = 26;

// Teaches ncurses the Home, End and arrow sequences that terminals send in place of
// what their terminfo entry says.
void RegisterKeySequences();

// The key text for a wgetch() result, or "" for results that are no key
// (KEY_RESIZE, mouse events, ERR). Not for kBreakCode.
Key KeyFromCurses(int code);

// Sets up the colour pairs; call once after the terminal is initialised.
void SetUpColours();

// The character and attributes that show `cell` on the terminal.
chtype CursesGlyph(const Cell& cell);

}  // namespace veldan
