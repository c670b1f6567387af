#pragma once

#include <string>

#include "editor/editor.h"

namespace korvidex {

// F10: confirms the exit, offers to save the user glyph set when glyphs were installed, and
// asks whether to save the drawing. Returns Resume::Quit only when that last answer is no;
// yes hands over to the drawing save, after which the editor goes on.
Resume ExitSequence(Editor& editor);

// DriveLetter + ":KRV-CHRU.DA" + UserSetLetter.
std::string UserCharacterFileName(const Editor& editor);

}  // namespace korvidex
