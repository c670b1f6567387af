#include "editor/saved_work.h"

#include "editor/editor.h"

namespace korvidex {

void MarkDrawingSaved(Editor& editor, int drawing) {
  CopyCells(editor.saved_work.drawings[drawing], editor.drawing_store.drawings[drawing]);
  editor.saved_work.names[drawing] = editor.drawing_names[drawing];
}

void MarkUserSetSaved(Editor& editor) {
  editor.saved_work.user_glyph_set = editor.glyphs.UserSet();
  editor.saved_work.highest_installed_code = editor.highest_installed_code;
}

void MarkAllSaved(Editor& editor) {
  for (int drawing = 0; drawing < kDrawingCount; ++drawing) MarkDrawingSaved(editor, drawing);
  MarkUserSetSaved(editor);
}

bool DrawingChanged(const Editor& editor, int drawing) {
  return editor.saved_work.names[drawing] != editor.drawing_names[drawing] ||
         editor.saved_work.drawings[drawing].cells != editor.drawing_store.drawings[drawing].cells;
}

bool UserSetChanged(const Editor& editor) {
  return editor.saved_work.highest_installed_code != editor.highest_installed_code ||
         editor.saved_work.user_glyph_set != editor.glyphs.UserSet();
}

}  // namespace korvidex
