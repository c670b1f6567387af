#pragma once

#include "editor/editor.h"

namespace korvidex {

// Runs the program on an editor from start-up to its end: moves between the loops and the
// commands by their Resume values, and turns every DosError into the handler in force.
// Returns normally when the program quits or the host ends the run.
void RunProgram(Editor& editor);

// One step: carries out `where` and returns where control goes next.
Resume RunStep(Editor& editor, Resume where);

}  // namespace korvidex
