#include "app/driver.h"

#include "core/dos_error.h"
#include "editor/command_loop.h"
#include "editor/editor_screen.h"
#include "bitmap/bitmap_loop.h"
#include "editor/message_box.h"
#include "editor/status.h"
#include "files/directory.h"
#include "files/drawing_files.h"
#include "files/exit_sequence.h"
#include "files/pcx_export.h"
#include "glyphedit/edit_loop.h"
#include "platform/host.h"
#include "print/print_drawing.h"
#include "startup/startup.h"
#include "ui/help.h"

namespace korvidex {

namespace {

// A failure with no handler in force has no designed handling: it is reported like any
// other, and editing goes on at the top of the command loop.
Resume ReportUnhandledFailure(Editor& editor, int code) {
  FrameMessageBox(editor);
  ShowErrorMessage(editor, code);
  return Resume::LoopTop;
}

Resume HandleDosError(Editor& editor, int code) {
  const ErrorHandlerFn handler = editor.error_handler.handler;
  return handler != nullptr ? handler(editor, code) : ReportUnhandledFailure(editor, code);
}

// The mode the status line names while a step runs. Start-up has none; every command that
// F-keys and Alt-F9 start belongs to the character mode it returns to.
StatusMode ModeOfStep(Resume where, StatusMode current) {
  switch (where) {
    case Resume::Startup:
    case Resume::StartupQuestions:
      return StatusMode::None;
    case Resume::BitmapTop: return StatusMode::Bitmap;
    case Resume::EditEntry: return StatusMode::Edit;
    case Resume::Quit: return current;
    default: return StatusMode::Character;
  }
}

// Publishes the status line whenever the program waits, for as long as it runs.
class StatusWatcher final : public IdleWatcher {
 public:
  explicit StatusWatcher(Editor& editor) : editor_(editor) { editor_.machine.SetIdleWatcher(this); }
  ~StatusWatcher() override { editor_.machine.SetIdleWatcher(nullptr); }
  StatusWatcher(const StatusWatcher&) = delete;
  StatusWatcher& operator=(const StatusWatcher&) = delete;
  void BeforeIdle() override { PublishStatus(editor_); }

 private:
  Editor& editor_;
};

}  // namespace

Resume RunStep(Editor& editor, Resume where) {
  switch (where) {
    case Resume::Startup:
      return RunStartup(editor);
    case Resume::StartupQuestions:
      return StartupQuestions(editor);
    case Resume::Redraw:
      return RedrawEditorScreen(editor);
    case Resume::LoopTop:
      return CommandLoop(editor);
    case Resume::BitmapTop:
      return BitmapLoop(editor);
    case Resume::EditEntry:
      return EditLoop(editor);
    case Resume::CharacterHelp:
      return ShowCharacterModeHelp(editor);
    case Resume::Directory:
      return ShowDirectory(editor);
    case Resume::LoadDrawing:
      return LoadDrawing(editor);
    case Resume::PrintDrawing:
      return PrintDrawing(editor);
    case Resume::SaveDrawing:
      return SaveDrawing(editor);
    case Resume::ExitSequence:
      return ExitSequence(editor);
    case Resume::PcxExport:
      return ExportScreenPcx(editor);
    case Resume::Quit:
      return Resume::Quit;
  }
  return Resume::Quit;
}

void RunProgram(Editor& editor) {
  const StatusWatcher status_watcher(editor);
  Resume where = Resume::Startup;
  try {
    while (where != Resume::Quit) {
      editor.status.mode = ModeOfStep(where, editor.status.mode);
      try {
        where = RunStep(editor, where);
      } catch (const DosError& failure) {
        where = HandleDosError(editor, failure.code);
      }
    }
  } catch (const RunEnded&) {
    // The host ended the run (end of a key script, window closed for good).
  }
}

}  // namespace korvidex
