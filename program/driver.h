#pragma once

#include "editor/resume.h"

namespace korvidex {

struct Editor;

// Runs the program on an editor from start-up to its end: moves between the loops and the
// commands by their Resume values through the one step loop, which turns every DosError into
// the handler in force, and answers the host's close requests through AnswerCloseRequest.
// Returns normally when the program quits or the host ends the run (the end of a key
// script, a close answered by quitting, a lost display).
void RunProgram(Editor& editor);

// One step: carries out `where` and returns where control goes next.
Resume RunStep(Editor& editor, Resume where);

}  // namespace korvidex
