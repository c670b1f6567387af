#pragma once

#include "editor/editor.h"

namespace korvidex {

// The start-up sequence from its first step: title screen, memory report, questions,
// settings, both glyph sets. Returns Resume::Redraw when the editor may start.
Resume RunStartup(Editor& editor);
// The questions again from the drive question, over the screen as it stands (where the
// start-up error handlers resume).
Resume StartupQuestions(Editor& editor);

}  // namespace korvidex
