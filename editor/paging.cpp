/*
 * Moves the view over the drawing in fixed steps and repaints what the move made stale. Each shift
 * tests its limit, changes view_origin, then repaints: a column shift redraws the top ruler, a row
 * shift the left one, and both redraw the window and the name. The painting code reads view_origin
 * and active_drawing from the editor, so these must be set before it runs.
 */
#include "editor/paging.h"

#include <array>

#include "editor/cells.h"

namespace korvidex {

namespace {

constexpr GlyphCode kEndOfDrawingMark = 1;
constexpr int kRulerLastColumn = 37;

bool Electronics(const Editor& editor) { return editor.main_set_letter == "E"; }

// Only the name is drawn; the key labels behind it stay as they are.
void DrawDrawingName(Editor& editor) {
  editor.prompt_line = editor.document.Name(editor.active_drawing);
  DrawPromptLine(editor);
}

// The top ruler is left alone, as neither a row shift nor a drawing switch changes the column
// origin.
void RepaintRowsFromLeftRuler(Editor& editor) {
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) {
    DrawLeftRulerCell(editor, row);
    DrawWindowRow(editor, row);
  }
  DrawDrawingName(editor);
}

}  // namespace

// A label stands every 10 cells for set E and every 20 otherwise, with a plain mark at the tens
// between. On the top ruler n = 20 gives 11 + 2 = 13 for set E and 11 + 1 = 12 for another set,
// where n = 30 gives 2.
GlyphCode RulerGlyph(const Editor& editor, Ruler ruler, int n) {
  const int tick = ruler == Ruler::Top ? 7 : 8;
  const int first_label = ruler == Ruler::Top ? 11 : 23;
  const int general_mark = ruler == Ruler::Top ? 2 : 4;
  int code = tick;
  if (Electronics(editor)) {
    if (n % 10 == 0) code = first_label + n / 10;
  } else if (n % 20 == 0) {
    code = first_label + n / 20;
  } else if (n % 10 == 0) {
    code = general_mark;
  }
  return static_cast<GlyphCode>(code);
}

void DrawTopRuler(Editor& editor) {
  const int origin = editor.view_origin.column;
  std::array<CellRows, kRulerLastColumn + 1> cells;  // every entry set below
  for (int column = 0; column <= kRulerLastColumn; ++column) {
    cells[column] = CellRowsFor(editor, RulerGlyph(editor, Ruler::Top, origin + column));
  }
  DrawCellRun(editor, cells, 0, 0);
  // Drawn after the run, which would otherwise paint over it.
  if (Electronics(editor) && origin == LastColumnOrigin(kLargeColumnLimit)) {
    DrawCell(editor, kEndOfDrawingMark, kRulerLastColumn, 0);
  }
}

void DrawLeftRulerCell(Editor& editor, int row) {
  DrawCell(editor, RulerGlyph(editor, Ruler::Left, editor.view_origin.row + row), 0, row);
}

void DrawWindowRow(Editor& editor, int row) {
  const CellGrid& drawing = editor.document.Drawing(editor.active_drawing);
  // Along a drawing row the cells lie kDrawingRows apart.
  const GlyphCode* codes =
      &drawing.cells[static_cast<size_t>(editor.view_origin.row + row + kDrawingRows * (editor.view_origin.column + kWindowFirstColumn))];
  std::array<CellRows, kWindowLastColumn - kWindowFirstColumn + 1> cells;  // every entry set below
  for (size_t index = 0; index < cells.size(); ++index) cells[index] = CellRowsFor(editor, codes[index * kDrawingRows]);
  DrawCellRun(editor, cells, kWindowFirstColumn, row);
}

void RepaintAfterColumnShift(Editor& editor) {
  // ShowDrawing also reads this cell, so a drawing switch right after a shift keeps the cursor in
  // place.
  editor.saved_cursor_cell = editor.cursor_cell;
  DrawTopRuler(editor);
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) DrawWindowRow(editor, row);
  DrawDrawingName(editor);
  editor.cursor_cell = editor.saved_cursor_cell;
}

void RepaintAfterRowShift(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  RepaintRowsFromLeftRuler(editor);
  editor.cursor_cell = editor.saved_cursor_cell;
}

bool CanShiftLeft(const Editor& editor) {
  // A step is taken whole or not at all: the new origin may not pass the last one the column limit
  // allows.
  return editor.view_origin.column + kColumnStep <= LastColumnOrigin(editor.column_limit);
}
bool CanShiftRight(const Editor& editor) { return editor.view_origin.column >= kColumnStep; }
bool CanShiftUp(const Editor& editor) { return editor.view_origin.row + kRowStep <= kLastRowOrigin; }
bool CanShiftDown(const Editor& editor) { return editor.view_origin.row >= kRowStep; }

void ShiftDrawingLeft(Editor& editor) {
  if (!CanShiftLeft(editor)) return;
  // The drawing moves left on screen because the view moves right, so the column origin grows.
  editor.view_origin.column = static_cast<int16_t>(editor.view_origin.column + kColumnStep);
  RepaintAfterColumnShift(editor);
}

void ShiftDrawingRight(Editor& editor) {
  if (!CanShiftRight(editor)) return;
  editor.view_origin.column = static_cast<int16_t>(editor.view_origin.column - kColumnStep);
  RepaintAfterColumnShift(editor);
}

void ShiftDrawingUp(Editor& editor) {
  if (!CanShiftUp(editor)) return;
  editor.view_origin.row = static_cast<int16_t>(editor.view_origin.row + kRowStep);
  RepaintAfterRowShift(editor);
}

void ShiftDrawingDown(Editor& editor) {
  if (!CanShiftDown(editor)) return;
  editor.view_origin.row = static_cast<int16_t>(editor.view_origin.row - kRowStep);
  RepaintAfterRowShift(editor);
}

void ShowDrawing(Editor& editor, int drawing) {
  // view_origin stays, so the new drawing opens at the same row and column as the old one.
  editor.active_drawing = drawing;
  // A drawing switch keeps no record of the cursor: it lands where the last command parked it.
  RepaintRowsFromLeftRuler(editor);
  editor.cursor_cell = editor.saved_cursor_cell;
}

}  // namespace korvidex
