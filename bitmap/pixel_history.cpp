/*
 * Hands the screen history pictures free of cursor marks and steps through them. Where marks are
 * still showing, they are removed from a scratch picture, so the visible screen keeps them.
 */
#include "bitmap/pixel_history.h"

#include "bitmap/cursor_routines.h"

namespace korvidex {

std::optional<HistoryDirection> HistoryKey(KeyText key) {
  if (key.Is(key::CtrlLetter('U'))) return HistoryDirection::Back;
  if (key.Is(key::CtrlLetter('Y'))) return HistoryDirection::Forward;
  return std::nullopt;
}

void RecordDrawLoopPicture(Editor& editor) {
  Screen& picture = editor.screen_history.Scratch(editor.screen());
  TakeOffPositionTicks(editor, picture);
  editor.screen_history.RecordStep(picture);
}

void RecordPlainPicture(Editor& editor) { editor.screen_history.RecordStep(editor.screen()); }

void RecordPictureUnderHotSpot(Editor& editor, int colour) {
  Screen& picture = editor.screen_history.Scratch(editor.screen());
  const PixelPoint spot = HotSpot(editor);
  // A Ctrl-M on a pixel that was 0 is thus recorded with 0, though the screen already shows it
  // lit.
  picture.PlotPixel(spot.x, spot.y, colour);
  editor.screen_history.RecordStep(picture);
}

bool StepDrawLoopPicture(Editor& editor, HistoryDirection direction) {
  // Checked before the ticks come off, because the draw loop keeps polling after a refusal and
  // would not redraw them.
  if (!editor.screen_history.CanMove(direction)) {
    editor.machine.Beep();
    return false;
  }
  HidePositionTicks(editor);
  (void)editor.screen_history.Move(editor.screen(), direction);
  return true;
}

}  // namespace korvidex
