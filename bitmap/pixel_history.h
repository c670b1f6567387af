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
// Ctrl-U or Ctrl-Y in the draw loop, with the cross hidden: the picture before or after the
// step, with the ticks taken off for the loop's top to draw again. Returns false, having
// beeped and changed nothing, when there is no step to take.
bool StepDrawLoopPicture(Editor& editor, HistoryDirection direction);

}  // namespace korvidex
