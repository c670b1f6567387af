/*
 * Asks for a target drawing in the message box, then scans the active drawing and writes its pads
 * into the target at the same row and column. No cell is written until Enter ends the key loop.
 */
#include "editor/pad_transfer.h"

#include "editor/cells.h"
#include "editor/code_display.h"
#include "editor/message_box.h"

namespace korvidex {

namespace {

constexpr int kPromptRow = 22;
constexpr int kPromptColumn = 10;
constexpr int kTargetEchoColumn = 26;  // over the prompt's "-"

void CopyPads(Editor& editor) {
  const CellGrid& source = editor.document.Drawing(editor.active_drawing);
  for (int row = 1; row <= kLastRow; ++row) {
    for (int column = 1; column <= editor.column_limit; ++column) {
      const GlyphCode code = source.At(row, column);
      // With the active drawing as target, each pad is written back over itself.
      if (IsPadGlyph(code)) editor.document.SetCell(editor.pad_target, row, column, code);
    }
    ShowCodeDisplay(editor, row);
  }
}

}  // namespace

bool IsPadGlyph(GlyphCode code) {
  return (code >= 380 && code <= 383) || (code >= 388 && code <= 391) || (code >= 460 && code <= 463);
}

Resume TransferPads(Editor& editor) {
  // Saved before anything is drawn, because RestoreUnderMessageBox puts the cursor back from here.
  editor.saved_cursor_cell = editor.cursor_cell;
  FrameMessageBox(editor);
  DrawGlyphText(editor, "xfer pds to dwg#- ", kPromptColumn, kPromptRow);
  for (;;) {
    const KeyText key = editor.machine.WaitKey();
    if (key.Is(key::kEsc)) {
      RestoreUnderMessageBox(editor);
      return Resume::LoopTop;
    }
    if (key.Is(key::kEnter)) break;
    if (key.IsCharacter() && key.Char() >= '1' && key.Char() <= '6') {
      // Digits 1 to 6 become indices 0 to 5; the choice is kept at once, even if Esc follows.
      editor.pad_target = static_cast<int16_t>(key.Char() - '1');
      DrawCell(editor, key.Char(), kTargetEchoColumn, kPromptRow);
    }
  }
  editor.cursor_cell = editor.saved_cursor_cell;
  CopyPads(editor);
  editor.cursor_cell = editor.saved_cursor_cell;
  RestoreUnderMessageBox(editor);
  return Resume::LoopTop;
}

}  // namespace korvidex
