#pragma once

#include "editor/editor.h"

namespace korvidex {

// Ctrl-M: records the cursor and the view as the area's corner and stores the mark glyph
// in the cell, keeping the code it replaced. Draws nothing; the blink shows the mark.
void MarkCorner(Editor& editor);

// The mark counts as set while the active drawing's cell at the mark holds the mark glyph.
bool MarkIsSet(const Editor& editor);

}  // namespace korvidex
