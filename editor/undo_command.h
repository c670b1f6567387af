#pragma once

#include "editor/editor.h"

namespace korvidex {

// Ctrl-U (back) and Ctrl-Y (forward) in character mode: the drawings, names and user glyphs
// as they were before (after) the step, shown with the cursor on the step's first cell.
// With no step to take it beeps and changes nothing.
Resume StepDrawingHistory(Editor& editor, HistoryDirection direction);

}  // namespace korvidex
