#include "program/driver.h"

#include <functional>

#include "bitmap/bitmap_loop.h"
#include "editor/close_request.h"
#include "editor/command_loop.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"
#include "editor/status.h"
#include "editor/step_loop.h"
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

// The machine's close requests go to the program's close policy while the program runs.
class CloseHandlerInstalled {
 public:
  explicit CloseHandlerInstalled(Editor& editor) : machine_(editor.machine) {
    machine_.SetCloseHandler([&editor] { AnswerCloseRequest(editor); });
  }
  ~CloseHandlerInstalled() { machine_.SetCloseHandler({}); }
  CloseHandlerInstalled(const CloseHandlerInstalled&) = delete;
  CloseHandlerInstalled& operator=(const CloseHandlerInstalled&) = delete;

 private:
  Machine& machine_;
};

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

// Publishes the status line whenever the program waits, for as long as it runs, before the
// idle work already in place (the recovery copy's).
class StatusWatcher {
 public:
  explicit StatusWatcher(Editor& editor) : machine_(editor.machine), earlier_(machine_.idle_work) {
    machine_.idle_work = [&editor, earlier = earlier_] {
      PublishStatus(editor);
      if (earlier) earlier();
    };
  }
  ~StatusWatcher() { machine_.idle_work = earlier_; }
  StatusWatcher(const StatusWatcher&) = delete;
  StatusWatcher& operator=(const StatusWatcher&) = delete;

 private:
  Machine& machine_;
  std::function<void()> earlier_;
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
  const CloseHandlerInstalled close_handler(editor);
  const StatusWatcher status_watcher(editor);
  // Each step runs with the mode the status line names for it.
  const auto step = [](Editor& running, Resume where) {
    running.status.mode = ModeOfStep(where, running.status.mode);
    return RunStep(running, where);
  };
  try {
    RunSteps(editor, Resume::Startup, StepLoop{step, {}, {}});
  } catch (const RunEnded&) {
    // The host ended the run: end of a key script, a close answered by quitting, a lost display.
  }
}

}  // namespace korvidex
