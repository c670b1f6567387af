#pragma once

#include "editor/resume.h"

namespace korvidex {

struct Editor;

// Empties every table the editor works on and gives the state its start-up values: blank
// glyph sets and drawings, every drawing named "hlp", the cursor in the middle of the
// window, the view at the drawing's corner, no handler in force.
void SetInitialState(Editor& editor);

}  // namespace korvidex
