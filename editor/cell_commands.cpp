/*
 * Hands each cell command to the function that carries it out and passes that function's Resume
 * back unchanged, so the command itself decides between carrying on and a redraw.
 */
#include "editor/cell_commands.h"

#include "editor/area_commands.h"
#include "editor/glyph_erase.h"
#include "editor/pad_transfer.h"
#include "editor/preview.h"
#include "editor/undo_command.h"

namespace korvidex {

Resume RunCellCommand(Editor& editor, CellCommand command) {
  switch (command) {
    case CellCommand::CopyArea: return CopyArea(editor);
    case CellCommand::CutArea: return CutArea(editor);
    case CellCommand::PasteArea: return PasteArea(editor);
    case CellCommand::EraseArea: return EraseArea(editor);
    case CellCommand::TransferPads: return TransferPads(editor);
    case CellCommand::EraseGlyphDefinition: return EraseGlyphDefinition(editor);
    case CellCommand::TogglePreview: return DrawingPreview(editor);
    case CellCommand::UndoStep: return StepDocumentHistory(editor, HistoryDirection::Back);
    case CellCommand::RedoStep: return StepDocumentHistory(editor, HistoryDirection::Forward);
  }
  // Reached only by a value outside the enumeration. With no default case, a compiler can warn
  // when a new command lacks its case.
  return Resume::LoopTop;
}

}  // namespace korvidex
