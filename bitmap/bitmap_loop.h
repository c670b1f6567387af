#pragma once

#include "editor/editor.h"

namespace korvidex {

// The bitmap draw loop from its top (Ctrl-B, and after every submode, the edit mode and the
// help screen). Returns Resume::LoopTop on Esc, Resume::EditEntry for Ctrl-E.
Resume BitmapLoop(Editor& editor);

}  // namespace korvidex
