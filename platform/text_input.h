#pragma once

#include <string>
#include <string_view>

#include "platform/machine.h"

namespace korvidex {

// Writes the prompt at the text position and reads keys with echo until Enter; Backspace
// removes the last character. Returns what was typed; the text position moves to the next row.
std::string InputLine(Machine& machine, std::string_view prompt);
// Like InputLine, but trims blanks at both ends and refuses an answer with a comma outside
// double quotes: "Redo from start" on a line of its own, then the prompt again.
std::string InputItem(Machine& machine, std::string_view prompt);

}  // namespace korvidex
