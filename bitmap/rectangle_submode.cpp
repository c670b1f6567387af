#include "bitmap/blink.h"
#include "bitmap/cursor_routines.h"
#include "bitmap/pixel_moves.h"
#include "bitmap/submodes.h"

namespace korvidex {

namespace {

constexpr float kShownSeconds = 0.25F;
constexpr PixelBounds kBounds{311, 184};
// The Right bound lets the cursor reach x 311; the jump after a mark goes no further, so the
// HotSpot (x + 4) and its tick stay on the screen and the cell handed back is column 39 at
// most.
constexpr int kFurthestAfterMark = 311;
constexpr int kFrameColour = 7;

}  // namespace

void RectangleSubmode(Editor& editor) {
  BitmapState& bitmap = editor.bitmap;
  ShowModeLabel(editor, "rect");
  HideCursorImage(editor);
  HidePositionTicks(editor);
  ShowPositionTicks(editor);
  SampleHotSpot(editor);
  LightHotSpot(editor);
  for (;;) {
    const KeyText key = WaitKeyBlinkingHotSpot(editor, kShownSeconds);
    RestartBlink(editor);
    HidePositionTicks(editor);
    const uint8_t shift_state = editor.machine.ShiftState();
    if (IsCtrlM(key, shift_state)) {
      LightHotSpot(editor);  // the first corner stays lit
      bitmap.mark_point = bitmap.pixel_cursor;
      JumpRightOfMark(bitmap.pixel_cursor, kFurthestAfterMark);
      ShowPositionTicks(editor);
      SampleHotSpot(editor);
      RestoreHotSpot(editor);
      continue;
    }
    if (key.Is(key::kEsc)) {
      // The cursor pixel and the first corner are both left at colour 0.
      DarkenHotSpot(editor);
      bitmap.pixel_cursor = bitmap.mark_point;
      DarkenHotSpot(editor);
      CellFromPixelCursor(editor);
      return;
    }
    TakePixelColourKey(editor, key);
    RestoreHotSpot(editor);
    MoveOnePixel(bitmap.pixel_cursor, key, kBounds);
    ShowPositionTicks(editor);
    SampleHotSpot(editor);
    if (key.Is(key::CtrlLetter('D'))) {
      const PixelPoint& mark = bitmap.mark_point;
      const PixelPoint& cursor = bitmap.pixel_cursor;
      editor.screen().DrawFrame(mark.x + 4, mark.y + 3, cursor.x + 4, cursor.y + 3, kFrameColour);
      HidePositionTicks(editor);
      CellFromPixelCursor(editor);
      return;
    }
  }
}

}  // namespace korvidex
