/*
 * Plants the area's corner mark in the drawing itself and recognises it there again by its glyph.
 */
#include "editor/mark_corner.h"

namespace korvidex {

void MarkCorner(Editor& editor) {
  AreaMark& mark = editor.area_mark;
  mark.cell = editor.cursor_cell;
  mark.origin = editor.view_origin;
  GlyphCode& cell = editor.drawing_store.Cell(editor.active_drawing, mark.DrawingRow(), mark.DrawingColumn());
  // The reference is to the stored cell, so its code must be read before the mark glyph overwrites
  // it.
  mark.saved_glyph = cell;
  mark.drawing = static_cast<int16_t>(editor.active_drawing);
  cell = kMarkGlyph;
}

bool MarkIsSet(const Editor& editor) {
  const AreaMark& mark = editor.area_mark;
  return editor.drawing_store.Cell(editor.active_drawing, mark.DrawingRow(), mark.DrawingColumn()) == kMarkGlyph;
}

}  // namespace korvidex
