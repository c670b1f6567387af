#pragma once

#include "editor/editor.h"

namespace korvidex {

// Whether a code is one of the pad glyphs (380..383, 388..391, 460..463).
bool IsPadGlyph(GlyphCode code);

// Ctrl-X: asks for the target drawing (digits 1 to 6; Enter keeps the last choice, Esc
// abandons) and copies every pad of the active drawing's rows 1..80, columns 1..ColumnLimit
// into the same cells of the target, counting the rows in the code display. Cells that get
// no pad keep what they held. Returns Resume::LoopTop.
Resume TransferPads(Editor& editor);

}  // namespace korvidex
