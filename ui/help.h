#pragma once

#include "editor/editor.h"

namespace korvidex {

// F1 in character mode: the key summary; returns Resume::Redraw.
Resume ShowCharacterModeHelp(Editor& editor);
// F1 in the bitmap draw mode and the bitmap edit mode: save the screen in the ScreenSnapshot,
// show the summary, wait for a key and put the screen back. The caller first takes its own
// marks off the picture (the draw mode its position ticks and cursor, the edit mode its
// select frame) and afterwards resumes at its loop top or entry.
void ShowBitmapDrawHelp(Editor& editor);
void ShowBitmapEditHelp(Editor& editor);

}  // namespace korvidex
