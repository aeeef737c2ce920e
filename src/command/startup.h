// Simulator start-up: the reset machine on its frame, and the menu bar of row 25.
#pragma once

#include <array>
#include <string_view>

#include "command/simulator.h"

namespace veldan {

// The row of the menu bar, the screen's last.
inline constexpr int kMenuRow = 25;

// The menu words; the first letter of each is its command key.
inline constexpr std::array<std::string_view, 7> MenuItems = {
    "Continue", "Exit", "Load", "One step", "Run", "Save", "Zap"};

// Row 25 from column 7: each word's key letter in a reverse-video cell of three,
// the rest of the word and three blanks. Leaves the cursor at row 25, column 76.
void DrawMenuBar(Console& console);

// Resets the machine (drawing the frame), draws the menu bar, empties PendingKey.
void StartSimulator(Simulator& sim);

}  // namespace veldan
