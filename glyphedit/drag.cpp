#include "bitmap/cursor_routines.h"
#include "glyphedit/object_operations.h"
#include "glyphedit/select_box.h"

namespace korvidex {

namespace {

// Moves the box and the PixelCursor together.
void MoveBox(Editor& editor, int dx, int dy) {
  PixelPoint& corner = editor.bitmap.pixel_cursor;
  corner.x = static_cast<int16_t>(corner.x + dx);
  corner.y = static_cast<int16_t>(corner.y + dy);
  editor.select_box.right = static_cast<int16_t>(editor.select_box.right + dx);
  editor.select_box.bottom = static_cast<int16_t>(editor.select_box.bottom + dy);
}

// The direction a key moves the dragged image in, within the drag's bounds: arrows by a
// cell, and with right Shift held the keypad digits by a pixel.
struct Step {
  int dx = 0, dy = 0;
};

Step DragStep(const Editor& editor, KeyText key, bool right_shift) {
  const int x = editor.bitmap.pixel_cursor.x, y = editor.bitmap.pixel_cursor.y;
  const int x2 = editor.select_box.right, y2 = editor.select_box.bottom;
  const int distance = right_shift ? 1 : 8;
  const bool down = right_shift ? key.Is('2') : key.IsScan(key::kDown);
  const bool up = right_shift ? key.Is('8') : key.IsScan(key::kUp);
  const bool right = right_shift ? key.Is('6') : key.IsScan(key::kRight);
  const bool left = right_shift ? key.Is('4') : key.IsScan(key::kLeft);
  if (down && y2 < 191) return Step{0, distance};
  if (up && y > 16) return Step{0, -distance};
  if (right && x2 < 303) return Step{distance, 0};
  if (left && x > 16) return Step{-distance, 0};
  return Step{};
}

// The image in the ScreenSnapshot block stands at the box by exclusive or; before each move
// it is taken off (and, if it was placed, put back to stay), and after it drawn again.
void DragLoop(Editor& editor) {
  Machine& machine = editor.machine;
  int16_t& drag_state = editor.line_style.line_flag;
  for (;;) {
    const KeyText key = machine.WaitKey();
    const bool right_shift = (machine.ShiftState() & shift::kRightShift) != 0;
    XorSelection(editor);
    HidePositionTicks(editor);
    if (drag_state == kDragPlaced) {
      XorSelection(editor);
      drag_state = kDragLoose;
    }
    const Step step = DragStep(editor, key, right_shift);
    MoveBox(editor, step.dx, step.dy);
    XorSelection(editor);
    ShowPositionTicks(editor);
    if (right_shift) continue;
    if (key.Is(key::CtrlLetter('P'))) {
      drag_state = kDragPlaced;
      PutSelection(editor);
    }
    if (key.Is(key::kEsc)) {
      SaveUnderSelectBox(editor);
      return;
    }
  }
}

}  // namespace

void CopyObject(Editor& editor) {
  BlankSelectFrame(editor);
  RestoreUnderSelectBox(editor);
  GrabSelection(editor);
  editor.line_style.line_flag = kDragPlaced;
  DragLoop(editor);
}

void ShiftObject(Editor& editor) {
  HidePositionTicks(editor);
  ShowPositionTicks(editor);
  BlankSelectFrame(editor);
  RestoreUnderSelectBox(editor);
  GrabSelection(editor);
  editor.line_style.line_flag = kDragLoose;
  DragLoop(editor);
}

}  // namespace korvidex
