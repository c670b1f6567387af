#include "program/driver.h"

#include "bitmap/bitmap_loop.h"
#include "editor/close_request.h"
#include "editor/command_loop.h"
#include "editor/editor.h"
#include "editor/editor_screen.h"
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
  try {
    RunSteps(editor, Resume::Startup, StepLoop{&RunStep, {}, {}});
  } catch (const RunEnded&) {
    // The host ended the run: end of a key script, a close answered by quitting, a lost display.
  }
}

}  // namespace korvidex
