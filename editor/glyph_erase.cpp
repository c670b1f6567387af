#include "editor/glyph_erase.h"

#include "editor/cells.h"
#include "editor/code_display.h"
#include "editor/message_box.h"

namespace korvidex {

namespace {

constexpr int kPromptRow = 22;
constexpr int kPromptColumn = 9;
constexpr int kAnswerColumn = 29;

enum class Answer : uint8_t { Erase, Keep };

bool IsYes(uint8_t ch) { return ch == 'Y' || ch == 'y'; }
bool IsNo(uint8_t ch) { return ch == 'N' || ch == 'n'; }

// Reads keys until Enter confirms a typed answer or Esc abandons. Enter counts only after
// a Y or N has been typed; Backspace blanks the answer again.
Answer AskErase(Editor& editor) {
  uint8_t answer = 0;
  for (;;) {
    const KeyText key = editor.machine.WaitKey();
    if (key.Is(key::kBackspace)) {
      answer = ' ';
      DrawCell(editor, ' ', kAnswerColumn, kPromptRow);
    } else if (key.Is(key::kEnter)) {
      if (IsYes(answer)) return Answer::Erase;
      if (IsNo(answer)) return Answer::Keep;
    } else if (key.Is(key::kEsc)) {
      return Answer::Keep;
    } else if (key.IsCharacter() && (IsYes(key.Char()) || IsNo(key.Char()))) {
      answer = key.Char();
      DrawCell(editor, answer, kAnswerColumn, kPromptRow);
    }
  }
}

}  // namespace

Resume EraseGlyphDefinition(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  const Cell cursor = editor.cursor_cell;
  const int row = editor.view_origin.row + cursor.row;
  const int column = editor.view_origin.column + cursor.column;
  const GlyphCode code = editor.document.Cell(editor.active_drawing, row, column);
  ShowCodeDisplay(editor, code);
  FrameMessageBox(editor);
  DrawGlyphText(editor, "erase character(y/n) ", kPromptColumn, kPromptRow);

  // Only user-set codes have a definition that may be erased; a code beyond the user set
  // (from a damaged drawing file) has none, and is left alone like a main-set glyph.
  if (AskErase(editor) == Answer::Erase && code >= kFirstUserCode && code <= kLastUserCode) {
    editor.cursor_cell = editor.saved_cursor_cell;
    DrawCell(editor, 0, cursor.column, cursor.row);
    editor.document.SetCell(editor.active_drawing, row, column, 0);
    editor.document.SetUserGlyph(code, GlyphImage{});
  }
  DrawGlyphText(editor, "10ex", 36, 24);
  editor.cursor_cell = editor.saved_cursor_cell;
  RestoreUnderMessageBox(editor);
  return Resume::LoopTop;
}

}  // namespace korvidex
