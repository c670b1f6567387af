#pragma once

#include "editor/editor.h"

namespace korvidex {

// The bitmap-mode cursor routines, shared by the draw loop, its submodes and the edit mode.
// They act on editor.bitmap (PixelCursor, HotSpot = PixelCursor + (4, 3), the saved blocks).
void SaveUnderCursor(Editor& editor);
void ShowCursorImage(Editor& editor);
void HideCursorImage(Editor& editor);
void ShowPositionTicks(Editor& editor);
void HidePositionTicks(Editor& editor);
// The ticks taken off `picture`, a copy of the screen, as HidePositionTicks takes them off
// the screen.
void TakeOffPositionTicks(const Editor& editor, Screen& picture);
void LightHotSpot(Editor& editor);
void DarkenHotSpot(Editor& editor);
void RestoreHotSpot(Editor& editor);
void SampleHotSpot(Editor& editor);
PixelPoint HotSpot(const Editor& editor);
// CursorCell from the pixel cursor, halves rounding up.
void CellFromPixelCursor(Editor& editor);
// Draws `label` ("btmp", "line", ...) in the mode-label cells 36..39 of row 24.
void ShowModeLabel(Editor& editor, const char* label);

}  // namespace korvidex
