#include "editor/area_commands.h"

#include <algorithm>

#include "editor/cells.h"
#include "editor/paging.h"

namespace korvidex {

namespace {

struct DrawingCell {
  int row;
  int column;
};

DrawingCell CursorDrawingCell(const Editor& editor) {
  return {editor.view_origin.row + editor.cursor_cell.row, editor.view_origin.column + editor.cursor_cell.column};
}

DrawingCell MarkDrawingCell(const Editor& editor) {
  return {editor.area_mark.DrawingRow(), editor.area_mark.DrawingColumn()};
}

// Offsets of the cursor's drawing cell from the mark's; negative when the cursor lies above
// or left of the mark.
struct Extents {
  int rows;
  int columns;
  bool Valid() const { return rows >= 0 && columns >= 0; }
};

Extents SelectedExtents(const Editor& editor) {
  const DrawingCell cursor = CursorDrawingCell(editor);
  const DrawingCell mark = MarkDrawingCell(editor);
  return {cursor.row - mark.row, cursor.column - mark.column};
}

// Whether a rectangle from `first` with these extents lies wholly in the drawing's rows
// 0..80 and columns 0..ColumnLimit.
bool FitsInDrawing(const Editor& editor, DrawingCell first, Extents extents) {
  return first.row >= 0 && first.column >= 0 && first.row + extents.rows <= kLastRow &&
         first.column + extents.columns <= editor.column_limit;
}

void ClearAreaBuffer(Editor& editor) {
  for (int column = 0; column <= editor.column_limit; ++column) {
    for (int row = 0; row <= kLastRow; ++row) editor.area_buffer.At(row, column) = 0;
  }
}

// The mark cell gets back the code the mark glyph replaced; when the mark's view is on
// screen the cell is shown at once.
void RestoreMarkCell(Editor& editor) {
  const AreaMark& mark = editor.area_mark;
  const DrawingCell cell = MarkDrawingCell(editor);
  editor.document.SetCell(editor.active_drawing, cell.row, cell.column, mark.saved_glyph);
  if (editor.view_origin == mark.origin) DrawCell(editor, mark.saved_glyph, mark.cell.column, mark.cell.row);
}

enum class Clear : uint8_t { Keep, ClearDrawing };

// The area from the mark into the buffer (and out of the drawing when cutting), when it
// fits in the drawing; otherwise the buffer stays cleared.
void TakeArea(Editor& editor, Extents extents, Clear clear) {
  const DrawingCell mark = MarkDrawingCell(editor);
  if (!FitsInDrawing(editor, mark, extents)) return;
  Document& document = editor.document;
  for (int column = 0; column <= extents.columns; ++column) {
    for (int row = 0; row <= extents.rows; ++row) {
      editor.area_buffer.At(row, column) = document.Cell(editor.active_drawing, mark.row + row, mark.column + column);
      if (clear == Clear::ClearDrawing) document.SetCell(editor.active_drawing, mark.row + row, mark.column + column, 0);
    }
  }
}

void RepaintWindow(Editor& editor) {
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) DrawWindowRow(editor, row);
}

// Back to the view in which the mark was set, with the cursor on the marked cell; the full
// redraw that follows puts the cursor there.
Resume ReturnToMarkedView(Editor& editor) {
  const AreaMark& mark = editor.area_mark;
  editor.view_origin = mark.origin;
  editor.cursor_cell = mark.cell;
  editor.saved_cursor_cell = mark.cell;
  return Resume::Redraw;
}

void SetExtent(Editor& editor, Extents extents) {
  editor.area_extent = AreaExtent{static_cast<int16_t>(extents.rows), static_cast<int16_t>(extents.columns)};
}

}  // namespace

Resume CopyArea(Editor& editor) {
  const Extents extents = SelectedExtents(editor);
  if (!extents.Valid()) return Resume::LoopTop;
  ClearAreaBuffer(editor);
  RestoreMarkCell(editor);
  TakeArea(editor, extents, Clear::Keep);
  SetExtent(editor, extents);
  return ReturnToMarkedView(editor);
}

Resume CutArea(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  const Extents extents = SelectedExtents(editor);
  if (!extents.Valid()) return Resume::LoopTop;
  ClearAreaBuffer(editor);
  RestoreMarkCell(editor);
  TakeArea(editor, extents, Clear::ClearDrawing);
  editor.cursor_cell = editor.saved_cursor_cell;
  RepaintWindow(editor);
  SetExtent(editor, extents);
  return ReturnToMarkedView(editor);
}

Resume EraseArea(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  const DrawingCell mark = MarkDrawingCell(editor);
  const DrawingCell cursor = CursorDrawingCell(editor);
  if (cursor.row >= mark.row && cursor.column >= mark.column && mark.row >= 0 && mark.column >= 0) {
    // The cursor stands in the window, so its cell is in the grid; the bounds only guard a
    // cursor placed elsewhere.
    const int last_row = std::min(cursor.row, kLastRow);
    const int last_column = std::min(cursor.column, kDrawingColumns - 1);
    for (int column = mark.column; column <= last_column; ++column) {
      for (int row = mark.row; row <= last_row; ++row) editor.document.SetCell(editor.active_drawing, row, column, 0);
    }
    RepaintWindow(editor);
  }
  return ReturnToMarkedView(editor);
}

Resume PasteArea(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  const Extents extents{editor.area_extent.rows, editor.area_extent.columns};
  const DrawingCell first = CursorDrawingCell(editor);
  if (extents.Valid() && FitsInDrawing(editor, first, extents)) {
    for (int column = 0; column <= extents.columns; ++column) {
      for (int row = 0; row <= extents.rows; ++row) {
        editor.document.SetCell(editor.active_drawing, first.row + row, first.column + column,
                                editor.area_buffer.At(row, column));
      }
    }
  }
  const CellGrid& drawing = editor.document.Drawing(editor.active_drawing);
  // The part of the rectangle inside the window, repainted also when nothing was written.
  const Cell cursor = editor.cursor_cell;
  const int last_row = std::min<int>(cursor.row + std::max<int>(extents.rows, 0), kWindowLastRow);
  const int last_column = std::min<int>(cursor.column + std::max<int>(extents.columns, 0), kWindowLastColumn);
  for (int row = cursor.row; row <= last_row; ++row) {
    for (int column = cursor.column; column <= last_column; ++column) {
      DrawCell(editor, drawing.At(editor.view_origin.row + row, editor.view_origin.column + column), column, row);
    }
  }
  editor.cursor_cell = editor.saved_cursor_cell;
  return Resume::LoopTop;
}

}  // namespace korvidex
