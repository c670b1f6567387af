#pragma once

namespace korvidex {

struct Editor;

// Esc presses that bring any mode back to the character mode's command loop: a drag in the
// edit mode, the edit mode, a bitmap submode, the bitmap mode.
inline constexpr int kKeysToLeaveAnyMode = 4;
// How long after a close its exit questions may take to appear: a second close in that time
// is taken as meant, even before the questions show.
inline constexpr double kCloseRepeatSeconds = 3.0;

// What a request to close the program (the window's close button) means, whichever host
// reported it. A close leaves whatever mode is running and raises the exit questions, by
// putting Esc as often as it takes and then F10 into the key buffer, so that work is saved
// or given up through the program's own questions. A second close quits at once (RunEnded)
// only while the questions that a close raised are on the screen, or within
// kCloseRepeatSeconds of that close while they are still on their way; any other close,
// such as one after "n" was answered, raises the questions again. A request that finds no
// room in the key buffer is dropped, so that no close ever skips the questions unseen.
void AnswerCloseRequest(Editor& editor);

// Marks the exit questions as on the screen for as long as it lives, and whether a close
// request raised them. ExitSequence keeps one while it asks.
class ExitQuestionsShown {
 public:
  explicit ExitQuestionsShown(Editor& editor);
  ~ExitQuestionsShown();
  ExitQuestionsShown(const ExitQuestionsShown&) = delete;
  ExitQuestionsShown& operator=(const ExitQuestionsShown&) = delete;

 private:
  Editor& editor_;
};

}  // namespace korvidex
