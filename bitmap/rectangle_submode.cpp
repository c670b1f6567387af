#include "bitmap/cursor_routines.h"
#include "bitmap/marked_point.h"
#include "bitmap/submodes.h"

namespace korvidex {

namespace {

// The Right bound lets the cursor reach x 311; the jump after a mark goes no further, so the
// HotSpot (x + 4) and its tick stay on the screen and the cell handed back is column 39 at
// most.
constexpr MarkedPointMode kMode{"rect", 0.25F, PixelBounds{311, 184}, 311};
constexpr int kFrameColour = 7;

}  // namespace

void RectangleSubmode(Editor& editor) {
  EnterMarkedPointMode(editor, kMode);
  for (;;) {
    const MarkedPointKey next = NextMarkedPointKey(editor, kMode);
    if (next.left) return;
    if (next.key.Is(key::CtrlLetter('D'))) {
      const PixelPoint& mark = editor.bitmap.mark_point;
      const PixelPoint& cursor = editor.bitmap.pixel_cursor;
      editor.screen().DrawFrame(mark.x + 4, mark.y + 3, cursor.x + 4, cursor.y + 3, kFrameColour);
      HidePositionTicks(editor);
      CellFromPixelCursor(editor);
      return;
    }
  }
}

}  // namespace korvidex
