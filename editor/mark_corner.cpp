/*
 * Setting a mark overwrites the drawing's own cell, so the mark's state lives in the document:
 * MarkIsSet reads that cell back.
 */
#include "editor/mark_corner.h"

namespace korvidex {

void MarkCorner(Editor& editor) {
  AreaMark& mark = editor.area_mark;
  mark.cell = editor.cursor_cell;
  mark.origin = editor.view_origin;
  // Read before SetCell replaces the cell, or the old code is lost.
  mark.saved_glyph = editor.document.Cell(editor.active_drawing, mark.DrawingRow(), mark.DrawingColumn());
  editor.document.SetCell(editor.active_drawing, mark.DrawingRow(), mark.DrawingColumn(), kMarkGlyph);
  // The mark glyph alone is no step to undo.
  editor.running_command = CommandKind::Mark;
}

bool MarkIsSet(const Editor& editor) {
  const AreaMark& mark = editor.area_mark;
  return editor.document.Cell(editor.active_drawing, mark.DrawingRow(), mark.DrawingColumn()) == kMarkGlyph;
}

}  // namespace korvidex
