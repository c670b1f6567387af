#pragma once

#include "editor/editor.h"

namespace korvidex {

// Builds the whole editor screen from the model, removes the error handler and enters the
// CommandLoop with the cursor at SavedCursorCell: returns Resume::LoopTop.
Resume RedrawEditorScreen(Editor& editor);

// One poll of the writing cursor's blink.
void BlinkStep(Editor& editor, Cell cursor, GlyphCode cursor_code, GlyphCode selected_code);

// Seconds a waiting loop may sleep before its blink must be drawn again.
inline constexpr double kBlinkIdleSeconds = 0.05;

}  // namespace korvidex
