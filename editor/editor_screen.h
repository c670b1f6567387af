#pragma once

#include "editor/editor.h"

namespace korvidex {

// Builds the whole editor screen from the model, removes the error handler and enters the
// CommandLoop with the cursor at SavedCursorCell: returns Resume::LoopTop.
Resume RedrawEditorScreen(Editor& editor);

// One poll of the writing cursor's blink.
void BlinkStep(Editor& editor, Cell cursor, GlyphCode cursor_code, GlyphCode selected_code);

// The writing cursor shows for this first part of each blink cycle.
inline constexpr float kCursorShownSeconds = 0.25F;

// Seconds a waiting loop may sleep before its blink must be drawn again.
inline constexpr double kBlinkIdleSeconds = 0.05;

// How long a waiting loop may sleep after a blink poll: until just past the next moment its
// picture changes (the end of the first `shown_s` of the cycle, or the half second after
// which a poll starts the next cycle), and one poll period when the next poll starts it.
// A page or a window then wakes three times a cycle instead of at every poll period.
double BlinkIdleSeconds(const BlinkState& blink, float shown_s);

}  // namespace korvidex
