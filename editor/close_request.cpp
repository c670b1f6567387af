/*
 * Turns a close request into key presses, or ends the run by throwing RunEnded when a second close
 * counts as confirmation. AnswerCloseRequest leaves questions_pending and the time behind, and
 * ExitQuestionsShown turns the flag into questions_from_close once the questions appear.
 */
#include "editor/close_request.h"

#include "core/keyboard.h"
#include "editor/editor.h"
#include "platform/host.h"

namespace korvidex {

namespace {

constexpr double kSecondsPerDay = 24 * 3600.0;

// Seconds from `earlier` to `later` on a clock that restarts at midnight.
double SecondsSince(double earlier, double later) {
  // A close at 86399 s and another at 1 s give -86398, which becomes 2 s.
  const double seconds = later - earlier;
  return seconds < 0.0 ? seconds + kSecondsPerDay : seconds;
}

}  // namespace

void AnswerCloseRequest(Editor& editor) {
  CloseRequestState& close = editor.close_request;
  const double now_s = editor.machine.host().SecondsSinceMidnight();
  if (close.exit_questions_up && close.questions_from_close) throw RunEnded{};
  if (close.questions_pending && SecondsSince(close.requested_s, now_s) < kCloseRepeatSeconds) throw RunEnded{};

  Keyboard& keyboard = editor.machine.keyboard;
  // Room for all five keys is checked first, so that Esc presses are not queued without their F10.
  if (keyboard.FreeSlots() < kKeysToLeaveAnyMode + 1) return;
  for (int i = 0; i < kKeysToLeaveAnyMode; ++i) keyboard.Push(KeyText::Character(key::kEsc), keyboard.LockState());
  keyboard.Push(KeyText::Extended(key::kF10), keyboard.LockState());
  close.questions_pending = true;
  close.requested_s = now_s;
}

ExitQuestionsShown::ExitQuestionsShown(Editor& editor) : editor_(editor) {
  CloseRequestState& close = editor_.close_request;
  close.exit_questions_up = true;
  close.questions_from_close = close.questions_pending;
  close.questions_pending = false;
}

ExitQuestionsShown::~ExitQuestionsShown() {
  CloseRequestState& close = editor_.close_request;
  close.exit_questions_up = false;
  close.questions_from_close = false;
}

}  // namespace korvidex
