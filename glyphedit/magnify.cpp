#include "bitmap/cursor_routines.h"
#include "editor/editor_screen.h"
#include "glyphedit/object_geometry.h"
#include "glyphedit/object_operations.h"
#include "glyphedit/select_box.h"

namespace korvidex {

namespace {

constexpr int kDotsLeft = 16;
constexpr int kDotsTop = 72;
constexpr int kDotsRightLimit = 299;   // dots stand left of this column
constexpr int kDotsBottomLimit = 192;  // and above this row

struct Dot {
  int x, y;
  bool shown;
};

Dot DotOf(int u, int v) {
  const int x = kDotsLeft + 2 * u;
  const int y = kDotsTop + 2 * v;
  return Dot{x, y, x < kDotsRightLimit && y < kDotsBottomLimit};
}

// One poll of the hot spot's blink: lit for the first quarter second of each half second.
void BlinkHotSpot(Editor& editor) {
  BlinkState& blink = editor.blink;
  const float now = editor.machine.SecondsSinceMidnight();
  if (blink.elapsed > 0.5F) blink.blink_start = now;
  blink.elapsed = now - blink.blink_start;
  if (blink.elapsed > 0.25F && blink.elapsed <= 0.6F) {
    DarkenHotSpot(editor);
  } else if (blink.elapsed <= 0.25F) {
    LightHotSpot(editor);
  }
}

// Moves the hot spot two pixels per arrow key over the dots, Enter setting and Space
// clearing the dot under it, until Ctrl-X or Esc.
void EditDots(Editor& editor) {
  Machine& machine = editor.machine;
  PixelPoint& cursor = editor.bitmap.pixel_cursor;
  for (;;) {
    BlinkHotSpot(editor);
    const KeyText key = machine.ReadKey();
    if (key.Empty()) {
      machine.Idle(SecondsToBlinkChange(editor.blink, kCursorShownSeconds));
      continue;
    }
    editor.blink.blink_start = machine.SecondsSinceMidnight();
    if (key.Is(key::kEnter)) editor.bitmap.saved_pixel_colour = 15;
    if (key.Is(key::kSpace)) editor.bitmap.saved_pixel_colour = 0;
    HidePositionTicks(editor);
    RestoreHotSpot(editor);
    if (key.IsScan(key::kRight) && cursor.x < 298) cursor.x = static_cast<int16_t>(cursor.x + 2);
    if (key.IsScan(key::kLeft) && cursor.x > 12) cursor.x = static_cast<int16_t>(cursor.x - 2);
    if (key.IsScan(key::kDown) && cursor.y < 187) cursor.y = static_cast<int16_t>(cursor.y + 2);
    if (key.IsScan(key::kUp) && cursor.y > 70) cursor.y = static_cast<int16_t>(cursor.y - 2);
    ShowPositionTicks(editor);
    SampleHotSpot(editor);
    if (key.Is(key::CtrlLetter('X')) || key.Is(key::kEsc)) return;
  }
}

}  // namespace

void MagnifyObject(Editor& editor) {
  Screen& screen = editor.screen();
  const ObjectEdges object = CurrentObject(editor);
  HidePositionTicks(editor);
  BlankSelectFrame(editor);
  // The dots stand on even coordinates; the pixels between them keep what was there.
  for (int v = 0; v < object.Height(); ++v) {
    for (int u = 0; u < object.Width(); ++u) {
      const Dot dot = DotOf(u, v);
      if (dot.shown) screen.PlotPixel(dot.x, dot.y, screen.ReadPixel(object.left + u, object.top + v));
    }
  }
  const PixelPoint box_corner = editor.bitmap.pixel_cursor;
  // The hot spot starts two rows above the first dot row.
  editor.bitmap.pixel_cursor = PixelPoint{12, 67};
  SampleHotSpot(editor);
  ShowPositionTicks(editor);
  EditDots(editor);

  HidePositionTicks(editor);
  RestoreHotSpot(editor);
  editor.bitmap.pixel_cursor = box_corner;
  BlankSelectFrame(editor);
  DarkenHotSpot(editor);  // an object pixel, written again by the fold-back
  for (int v = 0; v < object.Height(); ++v) {
    for (int u = 0; u < object.Width(); ++u) {
      const Dot dot = DotOf(u, v);
      if (!dot.shown) continue;
      const int colour = screen.ReadPixel(dot.x, dot.y);
      screen.PlotPixel(dot.x, dot.y, 0);
      screen.PlotPixel(object.left + u, object.top + v, colour);
    }
  }
  ShowPositionTicks(editor);
  SaveUnderSelectBox(editor);
  DrawSelectFrame(editor);
}

}  // namespace korvidex
