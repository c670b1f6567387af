#pragma once

#include <optional>

#include "core/keyboard.h"
#include "editor/editor.h"

namespace korvidex {

// Ctrl-U and Ctrl-Y, the keys that step through the histories, and the way each goes.
std::optional<HistoryDirection> HistoryKey(KeyText key);

// Ends a step of the screen history with the draw loop's picture: expects the cross hidden
// and the ticks shown, and records the picture without them.
void RecordDrawLoopPicture(Editor& editor);
// Inside the line submode, which draws several lines and strokes in one go: ends a step
// with the screen as it is, at a moment when no mark lies on it; or with the pixel under the
// HotSpot in `colour`, what it was before the key that is being handled set or cleared it
// (the pixel a Ctrl-M marks is lit for the line, but belongs to no picture before it).
void RecordPlainPicture(Editor& editor);
void RecordPictureUnderHotSpot(Editor& editor, int colour);
// Ctrl-U or Ctrl-Y in the draw loop, with the cross hidden: the picture before or after the
// step, with the ticks taken off for the loop's top to draw again. Returns false, having
// beeped and changed nothing, when there is no step to take.
bool StepDrawLoopPicture(Editor& editor, HistoryDirection direction);

}  // namespace korvidex
