#include "editor/undo_command.h"

#include <algorithm>

#include "editor/paging.h"

namespace korvidex {

namespace {

// The page origin, on the grid that the page keys move on, whose window holds drawing
// position `position`; the window shows positions origin + 1 to origin + `window_cells`.
int PageOrigin(int position, int current, int window_cells, int step, int last_origin) {
  if (position > current && position <= current + window_cells) return current;
  return std::clamp((std::max(position, 1) - 1) / step * step, 0, last_origin);
}

// Makes the drawing of the changed cell the active one, pages it into the window and puts
// the cursor on it.
void ShowCell(Editor& editor, const HistoryMove& move) {
  editor.active_drawing = move.drawing;
  ViewOrigin& origin = editor.view_origin;
  origin.row = static_cast<int16_t>(
      PageOrigin(move.row, origin.row, kWindowLastRow, kRowStep, kLastRowOrigin));
  origin.column = static_cast<int16_t>(PageOrigin(move.column, origin.column, kWindowLastColumn, kColumnStep,
                                                  LastColumnOrigin(editor.column_limit)));
  const Cell cursor{
      static_cast<int16_t>(std::clamp(move.column - origin.column, kWindowFirstColumn, kWindowLastColumn)),
      static_cast<int16_t>(std::clamp(move.row - origin.row, kWindowFirstRow, kWindowLastRow))};
  editor.cursor_cell = cursor;
  editor.saved_cursor_cell = cursor;
}

}  // namespace

Resume StepDocumentHistory(Editor& editor, HistoryDirection direction) {
  const HistoryMove move = editor.document_history.Move(editor.document, direction);
  if (!move.moved) {
    editor.machine.Beep();
    return Resume::LoopTop;
  }
  if (move.drawing >= 0) {
    ShowCell(editor, move);
  } else {
    editor.saved_cursor_cell = editor.cursor_cell;
  }
  // A changed name is shown with the key labels behind it, as after a load.
  if (move.names_changed) return Resume::Redraw;
  DrawTopRuler(editor);
  ShowDrawing(editor, editor.active_drawing);
  return Resume::LoopTop;
}

}  // namespace korvidex
