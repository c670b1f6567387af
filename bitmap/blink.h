#pragma once

#include "core/keyboard.h"
#include "editor/editor.h"

namespace korvidex {

// When a poll starts a new blink cycle: the draw loop's cross starts one as soon as half a
// second has passed, the one-pixel cursors of the submodes only once it is past.
enum class CycleReset : uint8_t { AtHalfSecond, PastHalfSecond };

// What a poll draws: the cursor, the picture under it, or nothing (after 0.6 s, until the
// next cycle starts).
enum class BlinkPhase : uint8_t { Shown, Hidden, Unchanged };

// One poll of the shared blink state: resets the cycle when due, measures Elapsed and says
// which picture this poll draws. The cursor shows for the first `shown_s` of each cycle.
BlinkPhase PollBlink(Editor& editor, float shown_s, CycleReset reset);

// A key starts a new cycle, so the cursor shows at once.
void RestartBlink(Editor& editor);

// Waits for a key while the HotSpot blinks between colour 15 and colour 0, as the line,
// circle and rectangle submodes show their cursor.
KeyText WaitKeyBlinkingHotSpot(Editor& editor, float shown_s);

}  // namespace korvidex
