#pragma once

#include "core/glyph_sets.h"
#include "editor/editor.h"

namespace korvidex {

enum class Ruler : uint8_t { Top, Left };

// The ruler glyph that marks drawing column n (top ruler) or drawing row n (left ruler) in
// the style of the main set in use. The end-of-drawing mark (glyph 1) is laid over it by the
// callers.
GlyphCode RulerGlyph(const Editor& editor, Ruler ruler, int n);

// The top ruler for the current column origin, with the end-of-drawing mark where it belongs.
void DrawTopRuler(Editor& editor);
// The left ruler cell of window row r (1..23).
void DrawLeftRulerCell(Editor& editor, int row);
// The window cells of one window row from the active drawing.
void DrawWindowRow(Editor& editor, int row);

// View steps: each moves the origin one page if there is a page in that direction and then
// repaints what changed; otherwise nothing happens. The cursor keeps its screen cell.
void ShiftDrawingLeft(Editor& editor);   // column origin + 31 (F4)
void ShiftDrawingRight(Editor& editor);  // column origin - 31 (F7)
void ShiftDrawingUp(Editor& editor);     // row origin + 19 (F6)
void ShiftDrawingDown(Editor& editor);   // row origin - 19 (F5)
// Makes drawing 0..7 the active one in the same view; the cursor goes to SavedCursorCell.
void ShowDrawing(Editor& editor, int drawing);

// Partial repaints: the top ruler, the window and the name after a column step; the left
// ruler, the window and the name after a row step.
void RepaintAfterColumnShift(Editor& editor);
void RepaintAfterRowShift(Editor& editor);

// Whether a further page exists in each direction.
bool CanShiftLeft(const Editor& editor);
bool CanShiftRight(const Editor& editor);
bool CanShiftUp(const Editor& editor);
bool CanShiftDown(const Editor& editor);

inline constexpr int kColumnStep = 31;
inline constexpr int kRowStep = 19;

}  // namespace korvidex
