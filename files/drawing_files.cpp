#include "files/drawing_files.h"

#include <cstdint>
#include <span>

#include "core/dos_error.h"
#include "editor/cells.h"
#include "editor/message_box.h"
#include "editor/saved_work.h"
#include "files/name_entry.h"
#include "platform/memory_image_file.h"

namespace korvidex {

namespace {

constexpr int kStampRow = 77;
constexpr int kStampLength = 3;
constexpr int kBoxTextRow = 22;
constexpr int kSavingColumn = 12;
// Where the stamp shows when the view is on the drawing's bottom-right corner.
constexpr int kStampScreenRow = 20;
constexpr int kStampScreenColumn = 34;

int FirstStampColumn(int column_limit) { return column_limit == kSmallColumnLimit ? 96 : 127; }

const std::string& ActiveName(const Editor& editor) { return editor.document.Name(editor.active_drawing); }

// The name goes into the drawing itself, on row 77. A name too short to fill the stamp stops
// it at the first missing character; what is stamped by then stays.
void StampName(Editor& editor) {
  const std::string& name = ActiveName(editor);
  const int first_column = FirstStampColumn(editor.column_limit);
  for (int i = 0; i < kStampLength; ++i) {
    if (static_cast<size_t>(i) >= name.size()) throw DosError{dos_code::kInvalidRequest};
    editor.document.SetCell(editor.active_drawing, kStampRow, first_column + i,
                            static_cast<GlyphCode>(static_cast<unsigned char>(name[static_cast<size_t>(i)])));
  }
}

bool ViewShowsBottomRightCorner(const Editor& editor) {
  return editor.view_origin.row == kLastRowOrigin && editor.view_origin.column == LastColumnOrigin(editor.column_limit);
}

Resume SaveCleanUp(Editor& editor) {
  editor.cursor_cell = editor.saved_cursor_cell;
  RestoreUnderMessageBox(editor);
  return Resume::LoopTop;
}

// The save's own box is on screen: report in it, then the clean-up.
Resume HandleSaveFailure(Editor& editor, int code) {
  ShowErrorMessage(editor, code);
  return SaveCleanUp(editor);
}

Resume LoadCleanUp(Editor& editor) {
  DrawGlyphText(editor, ActiveName(editor), 0, 24);
  editor.cursor_cell = editor.saved_cursor_cell;
  RestoreUnderMessageBox(editor);
  return Resume::LoopTop;
}

Resume HandleLoadFailure(Editor& editor, int code) {
  ShowErrorMessage(editor, code);
  return LoadCleanUp(editor);
}

void RedrawDrawingWindow(Editor& editor) {
  const ViewOrigin origin = editor.view_origin;
  for (int row = kWindowFirstRow; row <= kWindowLastRow; ++row) {
    for (int column = kWindowFirstColumn; column <= kWindowLastColumn; ++column) {
      DrawCell(editor, editor.document.Cell(editor.active_drawing, origin.row + row, origin.column + column), column,
               row);
    }
  }
}

}  // namespace

std::string DrawingFileName(const Editor& editor, std::string_view drawing_name) {
  return DataFileName(editor, "KRV-ART." + std::string(drawing_name));
}

size_t DrawingFileBytes(int column_limit) {
  const int columns = column_limit == kSmallColumnLimit ? kSmallColumnLimit + 1 : kLargeColumnLimit;
  return static_cast<size_t>(columns) * kDrawingRows * 2;
}

void LoadDrawingFile(Editor& editor, int drawing, const std::string& dos_name) {
  editor.document.LoadDrawing(drawing, [&](std::span<uint16_t> words, size_t& bytes) {
    LoadMemoryImage(editor.machine.drives, dos_name, words, &bytes);
  });
}

Resume SaveDrawing(Editor& editor) {
  // A save is no step to undo, though it may rename the drawing and stamps the name in it;
  // so also when it fails.
  editor.running_command = CommandKind::Save;
  if (EnterDrawingName(editor, "save dwg. krv-art.") == NameEntryEnd::Abandoned) return SaveCleanUp(editor);
  // A failing stamp is reported by the handler already in force.
  StampName(editor);
  const std::string name = ActiveName(editor);
  FrameMessageBox(editor);
  DrawGlyphText(editor, "saving dwg.-" + name.substr(0, kStampLength), kSavingColumn, kBoxTextRow);

  DesignateHandler(editor, &HandleSaveFailure, "save drawing");
  // The drive writes a temporary file and replaces the old one only when the new one is
  // complete, so a failed save never costs the earlier file of that name.
  SaveMemoryImage(editor.machine.drives, DrawingFileName(editor, name), editor.document.DrawingWords(editor.active_drawing),
                  DrawingFileBytes(editor.column_limit));
  MarkDrawingSaved(editor, editor.active_drawing);
  if (ViewShowsBottomRightCorner(editor)) {
    DrawGlyphText(editor, name.substr(0, kStampLength), kStampScreenColumn, kStampScreenRow);
  }
  return SaveCleanUp(editor);
}

Resume LoadDrawing(Editor& editor) {
  if (EnterDrawingName(editor, "load dwg. krv-art.") == NameEntryEnd::Abandoned) return LoadCleanUp(editor);
  DesignateHandler(editor, &HandleLoadFailure, "load drawing");
  LoadDrawingFile(editor, editor.active_drawing, DrawingFileName(editor, ActiveName(editor)));
  MarkDrawingSaved(editor, editor.active_drawing);
  RedrawDrawingWindow(editor);
  return LoadCleanUp(editor);
}

}  // namespace korvidex
