#pragma once

#include "editor/editor.h"

namespace korvidex {

// Ctrl-E: shows the code under the cursor in the code display and asks "erase
// character(y/n) ". Yes on a user-set glyph clears its eight rows in the UserGlyphSet and
// empties the cell under the cursor; main-set glyphs (and codes without a glyph) are never
// erased. Puts the "10ex" label back and returns Resume::LoopTop.
Resume EraseGlyphDefinition(Editor& editor);

}  // namespace korvidex
