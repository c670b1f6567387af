/*
 * Runs the key handling that the circle and rectangle submodes share. Entering swaps the cross for
 * a lit pixel; after that, each call deals with marking internally and returns on Esc or after one
 * other key, leaving the ticks shown and the colour under the cursor sampled.
 */
#include "bitmap/marked_point.h"

#include "bitmap/blink.h"
#include "bitmap/cursor_routines.h"

namespace korvidex {

void EnterMarkedPointMode(Editor& editor, const MarkedPointMode& mode) {
  ShowModeLabel(editor, mode.label);
  // The cross has to go before the sample below, or its pixel would be taken for the picture's.
  HideCursorImage(editor);
  HidePositionTicks(editor);
  ShowPositionTicks(editor);
  SampleHotSpot(editor);
  LightHotSpot(editor);
}

MarkedPointKey NextMarkedPointKey(Editor& editor, const MarkedPointMode& mode) {
  BitmapState& bitmap = editor.bitmap;
  for (;;) {
    const KeyText key = WaitKeyBlinkingHotSpot(editor, mode.shown_seconds);
    RestartBlink(editor);
    HidePositionTicks(editor);
    const uint8_t shift_state = editor.machine.ShiftState();
    // Tested before the colour keys because Ctrl-M carries the same character as Enter.
    if (IsCtrlM(key, shift_state)) {
      LightHotSpot(editor);  // the marked pixel stays lit
      bitmap.mark_point = bitmap.pixel_cursor;
      // With a limit of 311, a mark at x 100 puts the cursor at 108, and one at 306 puts it at
      // 311.
      JumpRightOfMark(bitmap.pixel_cursor, mode.furthest_after_mark);
      ShowPositionTicks(editor);
      SampleHotSpot(editor);
      RestoreHotSpot(editor);
      continue;
    }
    if (key.Is(key::kEsc)) {
      DarkenHotSpot(editor);
      bitmap.pixel_cursor = bitmap.mark_point;
      DarkenHotSpot(editor);
      CellFromPixelCursor(editor);
      return MarkedPointKey{key, shift_state, true};
    }
    // The colour has to change before the restore, which paints it on the pixel being left.
    TakePixelColourKey(editor, key);
    RestoreHotSpot(editor);
    MoveOnePixel(bitmap.pixel_cursor, key, mode.bounds);
    ShowPositionTicks(editor);
    SampleHotSpot(editor);
    return MarkedPointKey{key, shift_state, false};
  }
}

}  // namespace korvidex
