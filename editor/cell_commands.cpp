#include "editor/cell_commands.h"

namespace korvidex {

Resume RunCellCommand(Editor& /*editor*/, CellCommand command) {
  switch (command) {
    // FIXME: the area, pad, glyph-erase and preview commands are being built; until they
    // land their keys leave the drawing and the screen as they were.
    case CellCommand::CopyArea:
    case CellCommand::CutArea:
    case CellCommand::PasteArea:
    case CellCommand::EraseArea:
    case CellCommand::TransferPads:
    case CellCommand::EraseGlyphDefinition:
    case CellCommand::TogglePreview:
      return Resume::LoopTop;
  }
  return Resume::LoopTop;
}

}  // namespace korvidex
