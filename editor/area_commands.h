#pragma once

#include "editor/editor.h"

namespace korvidex {

// The area commands over the rectangle from the marked corner (AreaMark) to the cursor's
// drawing cell. Copy, cut and erase are started only while the mark is set; they go back to
// the view and cell of the mark and return Resume::Redraw, or Resume::LoopTop when they
// refuse an area that lies above or left of the mark.

// Ctrl-C: the area into the AreaBuffer; the mark cell gets its saved glyph back.
Resume CopyArea(Editor& editor);
// Ctrl-S: as CopyArea, then the area is cleared in the drawing.
Resume CutArea(Editor& editor);
// Del: the area is cleared in the drawing, the mark cell with it; the buffer is untouched.
Resume EraseArea(Editor& editor);
// Ctrl-P: the AreaBuffer into the drawing with its first cell at the cursor, when the whole
// area fits in the drawing; the window part of the rectangle is repainted either way.
// Returns Resume::LoopTop.
Resume PasteArea(Editor& editor);

}  // namespace korvidex
