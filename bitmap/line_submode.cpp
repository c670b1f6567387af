#include "bitmap/blink.h"
#include "bitmap/cursor_routines.h"
#include "bitmap/pixel_history.h"
#include "bitmap/pixel_moves.h"
#include "bitmap/submodes.h"

namespace korvidex {

namespace {

constexpr float kMarkingShownSeconds = 0.3F;
constexpr float kLineShownSeconds = 0.25F;
constexpr PixelBounds kMarkingBounds{300, 188};
constexpr PixelBounds kLineBounds{300, 184};
// The line stage starts eight pixels right of the mark: at most 308 from the marking bound.
constexpr int kFurthestLineStart = 308;

enum class Next : uint8_t { LineStage, StartOver, Done };

// A right-Shift keypad digit steps the cursor one pixel in its direction, each direction
// only within the marking bounds.
void FreehandStep(PixelPoint& cursor, KeyText key) {
  const bool up = cursor.y > 8;
  const bool down = cursor.y < kMarkingBounds.down_below;
  const bool left = cursor.x > 8;
  const bool right = cursor.x < kMarkingBounds.right_below;
  int dx = 0;
  int dy = 0;
  switch (key.Char()) {
    case '2': if (down) dy = 1; break;
    case '8': if (up) dy = -1; break;
    case '6': if (right) dx = 1; break;
    case '4': if (left) dx = -1; break;
    case '3': if (down && right) { dx = 1; dy = 1; } break;
    case '9': if (up && right) { dx = 1; dy = -1; } break;
    case '7': if (up && left) { dx = -1; dy = -1; } break;
    case '1': if (down && left) { dx = -1; dy = 1; } break;
    default: break;
  }
  cursor.x = static_cast<int16_t>(cursor.x + dx);
  cursor.y = static_cast<int16_t>(cursor.y + dy);
}

// Each line and each freehand stroke (right-Shift keys one after the other) is a step of the
// screen history: the picture is recorded when the marking stage starts again after a line,
// and at every key that is no freehand key, while the ticks are off the screen and the cursor
// pixel shows its own colour.
Next MarkingStage(Editor& editor) {
  BitmapState& bitmap = editor.bitmap;
  HidePositionTicks(editor);
  RecordPlainPicture(editor);
  ShowPositionTicks(editor);
  SampleHotSpot(editor);
  LightHotSpot(editor);
  ShowModeLabel(editor, "line");
  for (;;) {
    const KeyText key = WaitKeyBlinkingHotSpot(editor, kMarkingShownSeconds);
    RestartBlink(editor);
    const int16_t colour_before_key = bitmap.saved_pixel_colour;
    TakePixelColourKey(editor, key);
    HidePositionTicks(editor);
    RestoreHotSpot(editor);
    const uint8_t shift_state = editor.machine.ShiftState();
    if ((shift_state & shift::kRightShift) != 0) {
      // Every key with right Shift leaves the pixel it stood on lit; the digits also move.
      bitmap.saved_pixel_colour = 15;
      FreehandStep(bitmap.pixel_cursor, key);
      ShowPositionTicks(editor);
      LightHotSpot(editor);
      continue;
    }
    RecordPictureUnderHotSpot(editor, colour_before_key);
    if (IsCtrlM(key, shift_state)) return Next::LineStage;
    if (key.Is(key::kEsc)) {
      CellFromPixelCursor(editor);
      return Next::Done;
    }
    MoveOnePixel(bitmap.pixel_cursor, key, kMarkingBounds);
    ShowPositionTicks(editor);
    SampleHotSpot(editor);
  }
}

Next LineStage(Editor& editor) {
  BitmapState& bitmap = editor.bitmap;
  // The marked pixel was lit when the marking stage put its saved colour 15 back.
  bitmap.mark_point = bitmap.pixel_cursor;
  JumpRightOfMark(bitmap.pixel_cursor, kFurthestLineStart);
  // The ticks are already off: hiding them again at the new column would copy the pixels
  // saved at the mark's column there.
  ShowPositionTicks(editor);
  SampleHotSpot(editor);
  LightHotSpot(editor);
  for (;;) {
    const KeyText key = WaitKeyBlinkingHotSpot(editor, kLineShownSeconds);
    RestartBlink(editor);
    TakePixelColourKey(editor, key);
    HidePositionTicks(editor);
    RestoreHotSpot(editor);
    const PixelPoint& cursor = bitmap.pixel_cursor;
    if (key.Is(key::CtrlLetter('D'))) {
      const PixelPoint& mark = bitmap.mark_point;
      editor.screen().DrawLine(mark.x + 4, mark.y + 3, cursor.x + 4, cursor.y + 3);
      return Next::StartOver;
    }
    if (key.Is(key::kEsc)) {
      CellFromPixelCursor(editor);
      return Next::Done;
    }
    MoveOnePixel(bitmap.pixel_cursor, key, kLineBounds);
    ShowPositionTicks(editor);
    SampleHotSpot(editor);
  }
}

}  // namespace

void LineSubmode(Editor& editor) {
  // Each line drawn starts the marking stage over at its end point.
  for (;;) {
    if (MarkingStage(editor) == Next::Done) return;
    if (LineStage(editor) == Next::Done) return;
  }
}

}  // namespace korvidex
