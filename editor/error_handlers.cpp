#include "editor/error_handlers.h"

#include "editor/message_box.h"

namespace korvidex {

Resume DirectoryErrorHandler(Editor& editor, int code) {
  // Files are read and written whole by the drive services, so no file is left open to
  // close here; a print job belongs to the printing command, which closes its own.
  FrameMessageBox(editor);
  ShowErrorMessage(editor, code);
  Screen& screen = editor.screen();
  screen.SetScreenMode(ScreenMode::Graphics320);
  screen.ClearScreen();
  return Resume::Redraw;
}

void DesignateDirectoryHandler(Editor& editor) { DesignateHandler(editor, &DirectoryErrorHandler, "directory"); }

}  // namespace korvidex
