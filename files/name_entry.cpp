/*
 * Runs two small text prompts in the message box on row 22. Each takes the cursor off screen,
 * frames the box, draws question marks where the name goes, then reads keys until Enter or Esc.
 * Neither removes the box on the way out, so the caller restores the screen and the cursor from
 * saved_cursor_cell. The drawing name lives in the document and changes with each key, so Esc does
 * not undo it; the PCX name is a local string that Esc drops.
 */
#include "files/name_entry.h"

#include <algorithm>

#include "core/ascii.h"
#include "editor/cells.h"
#include "editor/message_box.h"

namespace korvidex {

namespace {

constexpr int kBoxTextRow = 22;
constexpr int kPromptColumn = 9;
constexpr int kDrawingNameColumn = 27;
constexpr size_t kDrawingNameLength = 3;
constexpr int kPcxNameColumn = 19;
constexpr size_t kPcxNameLength = 7;

std::string Lowered(std::string_view text) {
  std::string lowered(text);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(), AsciiLower);
  return lowered;
}

// A name read from the set file may be longer than its three cells; the rest would run over
// the frame, which the box's restore does not redraw, so it is not shown.
void ShowDrawingName(Editor& editor, const std::string& name) {
  DrawGlyphText(editor, std::string_view(name).substr(0, kDrawingNameLength), kDrawingNameColumn, kBoxTextRow);
}

}  // namespace

bool IsNameKey(KeyText key) { return key.IsCharacter() && key.Char() >= key::kSpace; }

void TakeCursorOffScreen(Editor& editor) {
  // cursor_cell counts from the corner of the view, so view_origin is added to find the drawing
  // cell, while the screen position is used as it stands.
  editor.saved_cursor_cell = editor.cursor_cell;
  const Cell cursor = editor.cursor_cell;
  DrawCell(editor,
           editor.document.Cell(editor.active_drawing, editor.view_origin.row + cursor.row,
                                editor.view_origin.column + cursor.column),
           cursor.column, cursor.row);
}

NameEntryEnd EnterDrawingName(Editor& editor, std::string_view prompt) {
  TakeCursorOffScreen(editor);
  FrameMessageBox(editor);
  DrawGlyphText(editor, "???", kDrawingNameColumn, kBoxTextRow);
  // The name is edited in place: each key's change is in the drawing at once.
  Document& document = editor.document;
  const int drawing = editor.active_drawing;
  if (document.Name(drawing) == "hlp") document.SetName(drawing, "");
  DrawGlyphText(editor, prompt, kPromptColumn, kBoxTextRow);
  ShowDrawingName(editor, document.Name(drawing));

  for (;;) {
    const KeyText key = editor.machine.WaitKey();
    editor.last_key = key;
    if (key.Is(key::kEsc)) return NameEntryEnd::Abandoned;
    if (key.Is(key::kEnter)) return NameEntryEnd::Entered;
    if (key.Is(key::kBackspace)) {
      document.SetName(drawing, "");
      DrawGlyphText(editor, "???", kDrawingNameColumn, kBoxTextRow);
      continue;
    }
    // A full name ignores further letters; only Backspace makes room again.
    if (document.Name(drawing).size() < kDrawingNameLength && IsNameKey(key)) {
      document.SetName(drawing, Lowered(document.Name(drawing) + static_cast<char>(key.Char())));
    }
    ShowDrawingName(editor, document.Name(drawing));
  }
}

// Enter before any letter gives an empty string, which is distinct from the empty optional of Esc.
std::optional<std::string> EnterPcxName(Editor& editor) {
  TakeCursorOffScreen(editor);
  FrameMessageBox(editor);
  // "save scrn " is ten characters from column 9, so the seven marks begin at column 19,
  // kPcxNameColumn.
  DrawGlyphText(editor, "save scrn ???????.pcx", kPromptColumn, kBoxTextRow);

  std::string name;
  for (;;) {
    const KeyText key = editor.machine.WaitKey();
    editor.last_key = key;
    if (key.Is(key::kEsc)) return std::nullopt;
    if (key.Is(key::kEnter)) return name;
    if (key.Is(key::kBackspace)) {
      name.clear();
      DrawGlyphText(editor, "???????", kPcxNameColumn, kBoxTextRow);
      continue;
    }
    if (name.size() < kPcxNameLength && IsNameKey(key)) name.push_back(static_cast<char>(key.Char()));
    DrawGlyphText(editor, Lowered(name), kPcxNameColumn, kBoxTextRow);
  }
}

}  // namespace korvidex
