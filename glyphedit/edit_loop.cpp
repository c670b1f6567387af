#include "glyphedit/edit_loop.h"

#include "bitmap/cursor_routines.h"
#include "bitmap/pixel_history.h"
#include "core/screen.h"
#include "glyphedit/object_operations.h"
#include "glyphedit/select_box.h"
#include "ui/help.h"

namespace korvidex {

namespace {

// Entry: the "edit" label, the 8 x 8 box at the bitmap cursor in place of the cursor.
void EnterEditMode(Editor& editor) {
  ShowModeLabel(editor, "edit");
  CellFromPixelCursor(editor);
  HidePositionTicks(editor);
  HideCursorImage(editor);
  ResetSelectBox(editor);
  SaveUnderSelectBox(editor);
  DrawSelectFrame(editor);
  ShowPositionTicks(editor);
}

struct BoxEdges {
  int16_t& x;
  int16_t& y;
  int16_t& x2;
  int16_t& y2;

  void Move(int dx, int dy) {
    Add(x, dx);
    Add(x2, dx);
    Add(y, dy);
    Add(y2, dy);
  }
  void Resize(int dw, int dh) {
    Add(x2, dw);
    Add(y2, dh);
  }
  static void Add(int16_t& edge, int amount) { edge = static_cast<int16_t>(edge + amount); }
};

// Steps the box by a cell, or grows or shrinks it, within the window.
void StepOrResize(BoxEdges box, KeyText key) {
  if (key.IsScan(key::kDown)) {
    if (box.y2 < 183) box.Move(0, 8);
  } else if (key.IsScan(key::kUp)) {
    if (box.y > 19) box.Move(0, -8);
  } else if (key.IsScan(key::kRight)) {
    if (box.x2 < 303) box.Move(8, 0);
  } else if (key.IsScan(key::kLeft)) {
    if (box.x > 19) box.Move(-8, 0);
  } else if (key.IsScan(key::kPgDn)) {
    if (box.y2 < 183 && box.x2 < 303) box.Resize(8, 8);
  } else if (key.IsScan(key::kHome)) {
    if (box.x + 8 < box.x2 && box.y + 8 < box.y2) box.Resize(-8, -8);
  }
}

// With right Shift held: the arrows change the size by a cell, the keypad digits move the
// box by a pixel.
void ResizeOrNudge(BoxEdges box, KeyText key) {
  if (key.IsScan(key::kDown)) {
    if (box.y2 < 191) box.Resize(0, 8);
  } else if (key.IsScan(key::kUp)) {
    if (box.y + 8 < box.y2) box.Resize(0, -8);
  } else if (key.IsScan(key::kRight)) {
    if (box.x2 < 303) box.Resize(8, 0);
  } else if (key.IsScan(key::kLeft)) {
    if (box.x + 8 < box.x2) box.Resize(-8, 0);
  } else if (key.Is('2')) {
    if (box.y2 < 190) box.Move(0, 1);
  } else if (key.Is('4')) {
    if (box.x > 12) box.Move(-1, 0);
  } else if (key.Is('6')) {
    if (box.x2 < 303) box.Move(1, 0);
  } else if (key.Is('8')) {
    if (box.y > 12) box.Move(0, -1);
  }
}

// Any key that is no command: the frame is taken off, the box moves if the key says so,
// and the frame is drawn again (in place for a key that moves nothing).
void MoveSelectBox(Editor& editor, KeyText key) {
  BoxEdges box{editor.bitmap.pixel_cursor.x, editor.bitmap.pixel_cursor.y, editor.select_box.right,
               editor.select_box.bottom};
  BlankSelectFrame(editor);
  if ((editor.machine.ShiftState() & shift::kRightShift) != 0) {
    HidePositionTicks(editor);
    RestoreUnderSelectBox(editor);
    ResizeOrNudge(box, key);
  } else {
    RestoreUnderSelectBox(editor);
    HidePositionTicks(editor);
    StepOrResize(box, key);
  }
  SaveUnderSelectBox(editor);
  DrawSelectFrame(editor);
  ShowPositionTicks(editor);
}

// Esc: the picture as it was, and the bitmap cursor's cell nearest the box's corner.
void LeaveEditMode(Editor& editor) {
  BlankSelectFrame(editor);
  HidePositionTicks(editor);
  RestoreUnderSelectBox(editor);
  const PixelPoint corner = editor.bitmap.pixel_cursor;
  editor.cursor_cell.row = static_cast<int16_t>(RoundHalfEven(corner.y / 8.0));
  editor.cursor_cell.column = static_cast<int16_t>(RoundHalfEven(corner.x / 8.0));
}

enum class Outcome : uint8_t { Poll, Help, Leave };

// The picture without the ticks and the select frame, taken off a copy of the screen in the
// opposite order to the one they were laid on in.
void RecordEditPicture(Editor& editor) {
  Screen& picture = editor.screen_history.Scratch(editor.screen());
  TakeOffPositionTicks(editor, picture);
  TakeOffSelectFrame(editor, picture);
  editor.screen_history.RecordStep(picture);
}

void StepEditPicture(Editor& editor, HistoryDirection direction) {
  if (!editor.screen_history.CanMove(direction)) {
    editor.machine.Beep();
    return;
  }
  HidePositionTicks(editor);
  BlankSelectFrame(editor);
  RestoreUnderSelectBox(editor);
  (void)editor.screen_history.Move(editor.screen(), direction);
  SaveUnderSelectBox(editor);
  DrawSelectFrame(editor);
  ShowPositionTicks(editor);
}

Outcome Dispatch(Editor& editor, KeyText key) {
  // Each key ends a step of both histories: the install and the turn change drawing cells.
  EndCommand(editor);
  RecordEditPicture(editor);
  if (const auto direction = HistoryKey(key)) {
    StepEditPicture(editor, *direction);
    return Outcome::Poll;
  }
  if (key.Is(key::kEsc)) return Outcome::Leave;
  if (key.Is(key::CtrlLetter('Z'))) {
    EnlargeObject(editor);
  } else if (key.Is(key::CtrlLetter('X'))) {
    MagnifyObject(editor);
  } else if (key.Is(key::CtrlLetter('T'))) {
    TurnObject(editor);
  } else if (key.Is(key::kTab)) {  // Ctrl-I gives the same character
    InstallObject(editor);
  } else if (key.IsScan(key::kDel)) {
    EraseObject(editor);
  } else if (key.IsScan(key::kF1)) {
    return Outcome::Help;
  } else if (key.Is(key::CtrlLetter('C')) || key.Is(key::CtrlLetter('S'))) {
    key.Is(key::CtrlLetter('C')) ? CopyObject(editor) : ShiftObject(editor);
    // The drag ends on Esc, which goes on through the dispatch as the current key: it
    // matches no command, so the frame is drawn where the box now stands.
    MoveSelectBox(editor, KeyText::Character(key::kEsc));
  } else {
    MoveSelectBox(editor, key);
  }
  return Outcome::Poll;
}

}  // namespace

Resume EditLoop(Editor& editor) {
  for (;;) {
    EnterEditMode(editor);
    Outcome outcome = Outcome::Poll;
    while (outcome == Outcome::Poll) outcome = Dispatch(editor, editor.machine.WaitKey());
    if (outcome == Outcome::Leave) {
      LeaveEditMode(editor);
      return Resume::BitmapTop;
    }
    // The outline is painted over in colour 0 so that the help does not keep it with the
    // picture; the entry then starts the box afresh at its corner.
    BlankSelectFrame(editor);
    ShowBitmapEditHelp(editor);
  }
}

}  // namespace korvidex
