#pragma once

#include "editor/editor.h"

namespace korvidex {

// Builds the whole editor screen from the model, removes the error handler and enters the
// CommandLoop with the cursor at SavedCursorCell: returns Resume::LoopTop.
Resume RedrawEditorScreen(Editor& editor);

// One poll of the writing cursor's blink.
void BlinkStep(Editor& editor, Cell cursor, GlyphCode cursor_code, GlyphCode selected_code);

// Seconds a waiting loop may sleep before its blink must be drawn again, when the blink
// cannot say (its cycle stopped past midnight until the next key).
inline constexpr double kBlinkIdleSeconds = 0.05;
// The cursor writing glyph shows for the first quarter second of each half-second cycle.
inline constexpr float kCursorShownSeconds = 0.25F;

// Seconds a waiting loop may sleep after a blink poll before the blink next changes: when
// the phase shown for `shown_s` ends, or when the half-second cycle starts again. A little
// is added so that the poll after waking lies past the change on the clock's float steps.
// A waiting loop wakes for the blink 4 times a second instead of polling 20 times.
double SecondsToBlinkChange(const BlinkState& blink, float shown_s);

}  // namespace korvidex
