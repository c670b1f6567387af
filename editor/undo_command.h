#pragma once

#include "editor/editor.h"

namespace korvidex {

// Ctrl-U (back) and Ctrl-Y (forward) in character mode: every cell, name and user glyph the
// step wrote as it was before (after) it, shown with the cursor on the step's first cell.
// With no step to take it beeps and changes nothing.
Resume StepDocumentHistory(Editor& editor, HistoryDirection direction);

}  // namespace korvidex
