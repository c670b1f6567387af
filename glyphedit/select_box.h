#pragma once

#include "editor/editor.h"

namespace korvidex {

// The select box of the edit mode: left and top are the PixelCursor, right and bottom are
// editor.select_box; all four edges inclusive. The frame is drawn one pixel outside it.

// The dotted frame: pattern 5555h in colour 15.
void DrawSelectFrame(Editor& editor);
// The frame line painted solid in colour 0; only RestoreUnderSelectBox brings back what
// was under it.
void BlankSelectFrame(Editor& editor);
// The box with its one-pixel margin into, and back from, the ScreenSnapshot block.
void SaveUnderSelectBox(Editor& editor);
void RestoreUnderSelectBox(Editor& editor);
// The frame taken off `picture`, a copy of the screen, as RestoreUnderSelectBox takes it off
// the screen.
void TakeOffSelectFrame(const Editor& editor, Screen& picture);
// The box's own pixels (the object) into the ScreenSnapshot block, and put back at the
// box by replacing or by exclusive or.
void GrabSelection(Editor& editor);
void PutSelection(Editor& editor);
void XorSelection(Editor& editor);

// The 8 x 8 box at the PixelCursor, first moved by a cell where its frame would leave the
// screen (a submode can leave the cursor in the outer cell columns or rows).
void ResetSelectBox(Editor& editor);

}  // namespace korvidex
