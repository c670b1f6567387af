#pragma once

#include <span>
#include <string_view>

namespace korvidex {

// One line of a help screen at its text cell (column 0..79, row 0..24). Character 24 is the
// up arrow after the keypad names, character 169 the corner sign of the Ctrl-M line.
struct HelpLine {
  int row;
  int column;
  std::string_view text;
};

// The lines of each help screen in the order they are written.
std::span<const HelpLine> CharacterModeHelpLines();
std::span<const HelpLine> BitmapDrawHelpLines();
std::span<const HelpLine> BitmapEditHelpLines();

}  // namespace korvidex
