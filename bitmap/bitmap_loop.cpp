#include "bitmap/bitmap_loop.h"

#include "bitmap/blink.h"
#include "bitmap/cursor_routines.h"
#include "bitmap/fills.h"
#include "bitmap/pixel_history.h"
#include "bitmap/submodes.h"
#include "editor/editor_screen.h"
#include "editor/key_route.h"
#include "ui/help.h"

namespace korvidex {

namespace {

// The cross shows for the first 0.3 s of each half-second cycle.
constexpr float kCrossShownSeconds = 0.3F;

// Cell moves keep the cross within the drawing window (x 8 to 296, y 8 to 184) when it
// starts there; from a cell outside it they refuse the way out and step back in.
constexpr int kCellStep = 8;
constexpr int kRightLimit = 295;
constexpr int kDownLimit = 183;
constexpr int kLeftLimit = 8;
constexpr int kUpLimit = 8;

enum class Outcome : uint8_t { KeepPolling, LoopTop, EditMode, Leave };

void StartAtLoopTop(Editor& editor) {
  BitmapState& bitmap = editor.bitmap;
  bitmap.pixel_cursor = PixelPoint{static_cast<int16_t>(editor.cursor_cell.column * 8),
                                   static_cast<int16_t>(editor.cursor_cell.row * 8)};
  ShowPositionTicks(editor);
  // The label goes up before the block under the cross is saved: a submode may hand the
  // cursor back on a label cell, and the first move would otherwise put back a letter of the
  // submode's label.
  ShowModeLabel(editor, "btmp");
  SaveUnderCursor(editor);
  editor.cursor_cell = Cell{static_cast<int16_t>(bitmap.pixel_cursor.x / 8),
                            static_cast<int16_t>(bitmap.pixel_cursor.y / 8)};
}

// A click on a cell of the drawing window is the arrow route that takes the cross there; the
// wheel and clicks elsewhere mean nothing here.
KeyRoute CrossRoute(const Editor& editor, PointerEvent event) {
  KeyRoute route;
  const int column = event.x_px / 8;
  const int row = event.y_px / 8;
  if (event.action != PointerAction::Click || editor.machine.screen.Mode() != ScreenMode::Graphics320) return route;
  if (column < kLeftLimit / kCellStep || column > (kRightLimit + 1) / kCellStep || row < kUpLimit / kCellStep ||
      row > (kDownLimit + 1) / kCellStep) {
    return route;
  }
  const PixelPoint cross = editor.bitmap.pixel_cursor;
  AddArrowMoves(route, column - cross.x / kCellStep, row - cross.y / kCellStep);
  return route;
}

// The next key: the rest of a click's route first, then whatever the user does next.
KeyText NextKey(Editor& editor, KeyRoute& route) {
  if (route.Empty()) {
    const UserInput input = editor.machine.ReadInput();
    if (!input.pointer) return input.key;
    route = CrossRoute(editor, *input.pointer);
  }
  return route.Next();
}

KeyText WaitKeyBlinkingCross(Editor& editor, KeyRoute& route) {
  Machine& machine = editor.machine;
  for (;;) {
    const KeyText key = NextKey(editor, route);
    switch (PollBlink(editor, kCrossShownSeconds, CycleReset::AtHalfSecond)) {
      case BlinkPhase::Shown: ShowCursorImage(editor); break;
      case BlinkPhase::Hidden: HideCursorImage(editor); break;
      case BlinkPhase::Unchanged: break;
    }
    if (!key.Empty()) return key;
    machine.Idle(SecondsToBlinkChange(editor.blink, kCrossShownSeconds));
  }
}

void MoveByCell(PixelPoint& cursor, KeyText key) {
  if (!key.IsExtended()) return;
  switch (key.Scan()) {
    case key::kRight: if (cursor.x < kRightLimit) cursor.x = static_cast<int16_t>(cursor.x + kCellStep); break;
    case key::kLeft: if (cursor.x > kLeftLimit) cursor.x = static_cast<int16_t>(cursor.x - kCellStep); break;
    case key::kDown: if (cursor.y < kDownLimit) cursor.y = static_cast<int16_t>(cursor.y + kCellStep); break;
    case key::kUp: if (cursor.y > kUpLimit) cursor.y = static_cast<int16_t>(cursor.y - kCellStep); break;
    default: break;
  }
}

// Movement, the exit, and every key without a command of its own.
Outcome MoveOrLeave(Editor& editor, KeyText key) {
  // The cross is already off. Hiding it once more before the ticks matters in row 1 and
  // column 1, where a tick lies inside the cross's square: the block under the cross may hold
  // the tick, and putting it back after the ticks were taken off would leave the tick behind.
  HideCursorImage(editor);
  HidePositionTicks(editor);
  MoveByCell(editor.bitmap.pixel_cursor, key);
  if (key.Is(key::kEsc)) {
    ShowModeLabel(editor, "10ex");
    CellFromPixelCursor(editor);
    ExpectDone(editor.screen().GetImage(0, 0, 319, 199, editor.bitmap.screen_snapshot));
    return Outcome::Leave;
  }
  SaveUnderCursor(editor);
  ShowPositionTicks(editor);
  ShowCursorImage(editor);
  CellFromPixelCursor(editor);
  return Outcome::KeepPolling;
}

Outcome Dispatch(Editor& editor, KeyText key) {
  RestartBlink(editor);
  HideCursorImage(editor);
  RecordDrawLoopPicture(editor);
  if (const auto direction = HistoryKey(key)) {
    return StepDrawLoopPicture(editor, *direction) ? Outcome::LoopTop : Outcome::KeepPolling;
  }
  if (key.Is(key::CtrlLetter('O'))) {
    ExpectDone(editor.screen().PutImage(0, 0, editor.bitmap.screen_snapshot, PutMode::Replace));
    SaveUnderCursor(editor);
    return Outcome::LoopTop;
  }
  if (key.Is(key::CtrlLetter('L'))) {
    HideCursorImage(editor);
    LineSubmode(editor);
    return Outcome::LoopTop;
  }
  // The edit mode runs from the driver and comes back to this loop's top.
  if (key.Is(key::CtrlLetter('E'))) return Outcome::EditMode;
  if (key.Is(key::CtrlLetter('R'))) {
    RectangleSubmode(editor);
    return Outcome::LoopTop;
  }
  if (key.Is(key::CtrlLetter('C'))) {
    CircleSubmode(editor);
    return Outcome::LoopTop;
  }
  if (key.IsScan(key::kF1)) {
    // The help screen keeps the picture without the draw loop's marks.
    HidePositionTicks(editor);
    ShowBitmapDrawHelp(editor);
    return Outcome::LoopTop;
  }
  if (const auto tile = FillTileForKey(key, editor.machine.ShiftState())) {
    FillAtCursor(editor, *tile);
    return Outcome::KeepPolling;
  }
  return MoveOrLeave(editor, key);
}

}  // namespace

Resume BitmapLoop(Editor& editor) {
  for (;;) {
    StartAtLoopTop(editor);
    Outcome outcome = Outcome::KeepPolling;
    KeyRoute route;
    while (outcome == Outcome::KeepPolling) {
      outcome = Dispatch(editor, WaitKeyBlinkingCross(editor, route));
    }
    if (outcome == Outcome::EditMode) return Resume::EditEntry;
    if (outcome == Outcome::Leave) return Resume::LoopTop;
  }
}

}  // namespace korvidex
