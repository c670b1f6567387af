#pragma once

#include "editor/resume.h"

namespace korvidex {

struct Editor;

// The start-up sequence from its first step: title screen, memory report, questions,
// settings, both glyph sets. Returns Resume::Redraw when the editor may start.
Resume RunStartup(Editor& editor);
// The questions again from the drive question, over the screen as it stands (where the
// start-up error handlers resume).
Resume StartupQuestions(Editor& editor);

// The start-up error handlers. H1 guards writing the settings file, H2 reading it and
// loading the main glyph set: both show the failure in the message box and ask the
// questions again. H3 guards loading the user glyph set: silent, the editor starts.
Resume H1(Editor& editor, int code);
Resume H2(Editor& editor, int code);
Resume H3(Editor& editor, int code);

}  // namespace korvidex
