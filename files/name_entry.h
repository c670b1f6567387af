#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "editor/editor.h"

namespace korvidex {

enum class NameEntryEnd : uint8_t { Entered, Abandoned };

// Asks for the active drawing's name in the message box: stores the cursor, frames the box
// and shows `prompt` with the name in cells 27..29 of row 22 ("?" where it has no
// character). The name is edited in place in DrawingNames, lower case, three characters at
// most; "hlp" counts as no name yet. Backspace clears the whole name. Ends with Enter
// (whatever the length) or Esc.
NameEntryEnd EnterDrawingName(Editor& editor, std::string_view prompt);

// Asks for the name of a PCX file in the message box: up to seven characters, kept as
// typed and shown in lower case. Nothing for Esc.
std::optional<std::string> EnterPcxName(Editor& editor);

// Whether a key may become part of a name: a printable character. Extended keys (two
// characters) and control characters could never form a file name.
bool IsNameKey(KeyText key);

// Stores the cursor and redraws the drawing cell under it, so that no cursor image is left
// on screen while a command uses the message box.
void TakeCursorOffScreen(Editor& editor);

}  // namespace korvidex
