#include "editor/step_loop.h"

#include "core/dos_error.h"
#include "editor/editor.h"
#include "editor/message_box.h"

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

}  // namespace

Resume RunSteps(Editor& editor, Resume start, const StepLoop& loop) {
  Resume where = start;
  while (where != Resume::Quit) {
    Resume next;
    try {
      next = loop.step(editor, where);
    } catch (const DosError& failure) {
      if (loop.on_failure) loop.on_failure(failure.code);
      next = HandleDosError(editor, failure.code);
    }
    where = next;
    if (loop.go_on && !loop.go_on(where)) break;
  }
  return where;
}

}  // namespace korvidex
