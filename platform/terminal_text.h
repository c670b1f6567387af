#pragma once

#include <string>
#include <string_view>

namespace korvidex {

// Text from outside the program (a file name found in a folder, a line another program
// wrote) made safe to show on a terminal or in a title: control characters, DEL, the C1
// controls and bytes that are not UTF-8 become "\xNN", and a backslash becomes "\\", so
// that nothing in it can move the cursor, retitle a terminal or pass for something else.
// Printable UTF-8 stays as it is.
std::string TerminalText(std::string_view text);

}  // namespace korvidex
