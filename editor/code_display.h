#pragma once

#include <array>

#include "editor/editor.h"

namespace korvidex {

// The four characters of the code display: a number right-aligned in four places. A number
// that needs more than four places (only a damaged drawing holds such a code) shows as four
// stars, so that it never runs past the screen's last column.
std::array<char, 4> CodeDisplayText(int value);

// Writes the number in the screen font over the last four PromptLine cells (row 24,
// columns 36..39), where the key label "10ex" normally stands.
void ShowCodeDisplay(Editor& editor, int value);

}  // namespace korvidex
