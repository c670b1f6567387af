#pragma once

#include "editor/editor.h"

namespace korvidex {

// The submodes of the draw loop. Each runs until it is done and leaves CursorCell where the
// draw loop's top is to place the cross; the caller then resumes at that top.

// Ctrl-L: single pixels, freehand strokes and straight lines. Entered with the cross hidden.
void LineSubmode(Editor& editor);
// Ctrl-C: circles round a marked centre, and arcs when a key stops the drawing.
void CircleSubmode(Editor& editor);
// Ctrl-R: rectangle outlines between a marked corner and the cursor.
void RectangleSubmode(Editor& editor);

}  // namespace korvidex
