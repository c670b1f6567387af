#pragma once

#include <cstdint>

#include "editor/editor.h"

namespace korvidex {

// The cell-level commands that the CommandLoop starts by key. The loop has already made the
// tests that decide whether a command starts at all (the area mark for copy, cut and erase).
enum class CellCommand : uint8_t {
  CopyArea,              // Ctrl-C
  CutArea,               // Ctrl-S
  PasteArea,             // Ctrl-P
  EraseArea,             // Del
  TransferPads,          // Ctrl-X
  EraseGlyphDefinition,  // Ctrl-E
  TogglePreview,         // Ctrl-Z
  UndoStep,              // Ctrl-U
  RedoStep,              // Ctrl-Y
};

// Runs one cell command and returns where the CommandLoop goes next: Resume::LoopTop to
// carry on with the next key, or Resume::Redraw after commands that rebuild the screen.
Resume RunCellCommand(Editor& editor, CellCommand command);

}  // namespace korvidex
