/*
 * Runs character mode: waits for a key, blinks the cursor meanwhile, and turns the key into a
 * change of the drawing, cursor, palette or view. CommandLoop gets keys through NextKey and gives
 * them to HandleKey, whose Outcome either starts another pass or returns a Resume to the caller.
 * HandleKey tests in a fixed order, from the function keys down to OtherKey, so an earlier branch
 * takes a key away from the later ones. The position is shared state in the Editor: a drawing cell
 * is the view origin plus the cursor's window cell. Many keys only store into the document; the
 * next pass reads the cell afresh.
 */
#include "editor/command_loop.h"

#include <algorithm>

#include "editor/cell_commands.h"
#include "editor/cells.h"
#include "editor/editor_screen.h"
#include "editor/error_handlers.h"
#include "editor/key_route.h"
#include "editor/mark_corner.h"
#include "editor/paging.h"

namespace korvidex {

namespace {

// Keys without a command of their own leave the loop running; everything else says where
// control goes.
enum class Step : uint8_t { Continue, Leave };

// `resume` counts only when `step` is Leave; CommandLoop does not look at it otherwise.
struct Outcome {
  Step step = Step::Continue;
  Resume resume = Resume::LoopTop;
};

constexpr Outcome kContinue{};
constexpr Outcome Leave(Resume resume) { return Outcome{Step::Leave, resume}; }
// LoopTop stays inside the running loop instead of returning, which keeps the rest of a click's
// route; the route is local to CommandLoop and is lost when it returns.
Outcome FromCommand(Resume resume) { return resume == Resume::LoopTop ? kContinue : Leave(resume); }

constexpr int kLastPaletteRow = 20;
constexpr int kLastPaletteColumn = 3;

// The view origin is added to the window cell: with origin row 10 and cursor row 5 this reads
// drawing row 15.
GlyphCode CursorCode(const Editor& editor) {
  return editor.document.Cell(editor.active_drawing, editor.view_origin.row + editor.cursor_cell.row,
                              editor.view_origin.column + editor.cursor_cell.column);
}

// Changes the document only. A caller that wants the glyph on the screen at once must call
// DrawCell too.
void StoreAtCursor(Editor& editor, GlyphCode code) {
  editor.document.SetCell(editor.active_drawing, editor.view_origin.row + editor.cursor_cell.row,
                          editor.view_origin.column + editor.cursor_cell.column, code);
}

// Takes the column before the row, as DrawCell does, while Document::Cell takes the row first.
GlyphCode WindowCellCode(const Editor& editor, int column, int row) {
  return editor.document.Cell(editor.active_drawing, editor.view_origin.row + row, editor.view_origin.column + column);
}

void SetColumn(Editor& editor, int column) { editor.cursor_cell.column = static_cast<int16_t>(column); }
void SetRow(Editor& editor, int row) { editor.cursor_cell.row = static_cast<int16_t>(row); }

// The bitmap modes hand the cursor back from the pixel cursor, which may stand on a ruler,
// the palette column or the prompt line. Every move and store below assumes a window cell.
void KeepCursorInWindow(Editor& editor) {
  Cell& cursor = editor.cursor_cell;
  cursor.column = static_cast<int16_t>(std::clamp<int>(cursor.column, kWindowFirstColumn, kWindowLastColumn));
  cursor.row = static_cast<int16_t>(std::clamp<int>(cursor.row, kWindowFirstRow, kWindowLastRow));
}

// Runs 0, 1, 2, 3 and back to 0. The variant keys advance before they store, so from 0 the first
// press gives variant 1. All of them share this one counter.
void VariantAdvance(Editor& editor) { editor.variant_counter = static_cast<int16_t>((editor.variant_counter + 1) & 3); }

// The Alt-W, Alt-E and Alt-T pieces: one base per group of palette columns.
GlyphCode GroupVariant(const Editor& editor, int base0, int base12, int base3) {
  // Columns 1 and 2 share a base. For example Alt-W in palette column 1 with the counter at 2
  // gives 216 + 2 = 218.
  const int column = editor.palette_cursor.column;
  const int base = column == 0 ? base0 : (column == 3 ? base3 : base12);
  return static_cast<GlyphCode>(base + editor.variant_counter);
}

// ---- Function keys ----

Outcome FunctionKey(Editor& editor, int number) {
  // Help leaves before the directory handler is designated; every other function key designates it
  // first.
  if (number == 1) return Leave(Resume::CharacterHelp);
  DesignateDirectoryHandler(editor);
  switch (number) {
    case 2: return Leave(Resume::Directory);
    case 3: return Leave(Resume::LoadDrawing);
    case 4: ShiftDrawingLeft(editor); return kContinue;
    case 5: ShiftDrawingDown(editor); return kContinue;
    case 6: ShiftDrawingUp(editor); return kContinue;
    case 7: ShiftDrawingRight(editor); return kContinue;
    case 8: return Leave(Resume::PrintDrawing);
    case 9: return Leave(Resume::SaveDrawing);
    case 10: return Leave(Resume::ExitSequence);
    default: return kContinue;
  }
}

// ---- Right-Shift keypad drawing ----

enum class Direction : uint8_t { Down, Up, Right, Left, None };

// Reads both the current key and the stored last_direction. The '0' that HandleKey stores there
// gives None, which means that no line is under way.
Direction DirectionOf(KeyText key) {
  if (!key.IsCharacter()) return Direction::None;
  switch (key.Char()) {
    case '2': return Direction::Down;
    case '8': return Direction::Up;
    case '6': return Direction::Right;
    case '4': return Direction::Left;
    default: return Direction::None;
  }
}

bool Vertical(Direction direction) { return direction == Direction::Down || direction == Direction::Up; }

struct Step2D {
  int columns;
  int rows;
};

// Rows grow downwards, so Down is +1.
Step2D Delta(Direction direction) {
  switch (direction) {
    case Direction::Down: return {0, 1};
    case Direction::Up: return {0, -1};
    case Direction::Right: return {1, 0};
    case Direction::Left: return {-1, 0};
    case Direction::None: break;
  }
  return {0, 0};
}

// The palette entries that choose a line style show its first piece; they also raise the
// line flag, so that a turn draws a corner.
void TakeLineStyle(Editor& editor) {
  // The offset is the chosen entry's code less 216, the code of the plain horizontal piece in
  // TurnFor. Palette codes run 128 + 84 column + 4 row, so column 3, row 3 is 392 and its offset
  // 176.
  const PaletteCursor palette = editor.palette_cursor;
  LineStyle& style = editor.line_style;
  if (palette.column == 0 && palette.row == 5) {
    style.offset = -68;
  } else if (palette.column == 0 && palette.row == 1) {
    style.offset = -84;
    style.adjustment = 0;
  } else if (palette.column == 1 && palette.row == 1) {
    style.offset = 0;
    style.adjustment = 0;
  } else if (palette.column == 3 && palette.row == 3) {
    style.offset = 176;
    style.adjustment = 2;
  } else {
    // Other entries leave the style as last chosen and do not raise the flag.
    return;
  }
  style.line_flag = 1;
}

// At the window's inner edge a press pages the view instead, with the cursor kept on its
// drawing cell. Returns true when it did.
bool PageAtEdge(Editor& editor, Direction direction) {
  // The new cursor cell must make up for the distance the view moves: 22 to 3 is 19 rows and 36 to
  // 5 is 31 columns. Changing the paging distance means changing these numbers and those in
  // CursorKey. The shifts are named for the drawing, which goes up when the view goes down.
  const Cell cursor = editor.cursor_cell;
  switch (direction) {
    case Direction::Down:
      if (cursor.row != 22 || !CanShiftUp(editor)) return false;
      SetRow(editor, 3);
      ShiftDrawingUp(editor);
      return true;
    case Direction::Up:
      if (cursor.row != 2 || !CanShiftDown(editor)) return false;
      SetRow(editor, 21);
      ShiftDrawingDown(editor);
      return true;
    case Direction::Right:
      if (cursor.column != 36 || !CanShiftLeft(editor)) return false;
      SetColumn(editor, 5);
      ShiftDrawingLeft(editor);
      return true;
    case Direction::Left:
      if (cursor.column != 2 || !CanShiftRight(editor)) return false;
      SetColumn(editor, 33);
      ShiftDrawingRight(editor);
      return true;
    case Direction::None:
      break;
  }
  return false;
}

// `corner` replaces the piece under the cursor; `next` goes into the cell one step along the new
// heading.
struct TurnPieces {
  int corner;
  int next;
};

// Corner and first piece of the new heading, by heading and previous heading.
TurnPieces TurnFor(Direction heading, Direction previous, int offset, int adjustment) {
  // Called only for perpendicular headings, so the second choice of each case stands for the one
  // other direction possible. Going right and then down with offset 0 gives corner 222 and next
  // piece 217. Going down and then right with offset 176 and adjustment 2 gives corner 396 and
  // next piece 392.
  const int l = offset;
  const int a = adjustment;
  switch (heading) {
    case Direction::Down: return previous == Direction::Left ? TurnPieces{l + 221, l + 219 - a} : TurnPieces{l + 222, l + 217};
    case Direction::Up: return previous == Direction::Left ? TurnPieces{l + 220, l + 219 - a} : TurnPieces{l + 223, l + 217};
    case Direction::Right: return previous == Direction::Down ? TurnPieces{l + 220, l + 218 - a} : TurnPieces{l + 221, l + 216};
    case Direction::Left: return previous == Direction::Down ? TurnPieces{l + 223, l + 218 - a} : TurnPieces{l + 222, l + 216};
    case Direction::None: break;
  }
  return {0, 0};
}

bool InWindow(int column, int row) {
  return column >= kWindowFirstColumn && column <= kWindowLastColumn && row >= kWindowFirstRow &&
         row <= kWindowLastRow;
}

// The extending copy keeps one cell clear of the window edge, where the paging acts.
bool MayExtend(const Editor& editor, Direction direction) {
  // The limits are the cells where PageAtEdge acts: from row 21 a line still extends to 22, and
  // the next press there pages or, if the view cannot move, leaves the line where it is.
  const Cell cursor = editor.cursor_cell;
  switch (direction) {
    case Direction::Down: return cursor.row < 22;
    case Direction::Up: return cursor.row > 2;
    case Direction::Right: return cursor.column < 36;
    case Direction::Left: return cursor.column > 2;
    case Direction::None: break;
  }
  return false;
}

// Makes no bounds check; both callers test with InWindow or MayExtend first.
void MoveCursor(Editor& editor, Step2D delta) {
  SetColumn(editor, editor.cursor_cell.column + delta.columns);
  SetRow(editor, editor.cursor_cell.row + delta.rows);
}

void KeypadDrawing(Editor& editor, KeyText key) {
  // A heading key pages the view, turns the line, extends it, or just sets the heading. The first
  // press after another kind of key only sets it, as there is no previous heading. A key that is
  // no heading ends the line, because it is stored as last_direction all the same.
  const Direction heading = DirectionOf(key);
  if (heading != Direction::None) {
    GlyphCode start_code = CursorCode(editor);
    TakeLineStyle(editor);
    // A zero start code rules out a turn below, so with palette column 2 a line can be extended
    // but gets no corner.
    if (editor.palette_cursor.column == 2) start_code = 0;
    // On a space, Left neither pages nor moves; it only records the heading.
    const bool blank_going_left = heading == Direction::Left && CursorCode(editor) == 32;
    if (!blank_going_left) {
      // A page move ends the key: nothing stored, the heading and the flag kept.
      if (PageAtEdge(editor, heading)) return;
      const Direction previous = DirectionOf(editor.last_direction);
      const Step2D delta = Delta(heading);
      // A reversal, such as Up after Down, is neither perpendicular nor the same heading, so it
      // changes no cell.
      const bool perpendicular = previous != Direction::None && Vertical(previous) != Vertical(heading);
      if (editor.line_style.line_flag != 0 && start_code != 0 && perpendicular) {
        // A turn from the window's outer cells would put the cursor on a ruler, the palette
        // or the prompt line, and the new piece outside the view (or the grid): it is not
        // made, and the key only sets the heading.
        if (InWindow(editor.cursor_cell.column + delta.columns, editor.cursor_cell.row + delta.rows)) {
          const TurnPieces pieces =
              TurnFor(heading, previous, editor.line_style.offset, editor.line_style.adjustment);
          // The corner has to be stored and drawn before the cursor moves on, since the draw at
          // the end shows only the cell where the cursor finishes.
          StoreAtCursor(editor, static_cast<GlyphCode>(pieces.corner));
          DrawCell(editor, pieces.corner, editor.cursor_cell.column, editor.cursor_cell.row);
          MoveCursor(editor, delta);
          StoreAtCursor(editor, static_cast<GlyphCode>(pieces.next));
        }
      } else if (previous == heading && MayExtend(editor, heading)) {
        // The piece is read before the move and copied into the next cell, so a line repeats
        // whatever glyph it started from.
        const GlyphCode code = CursorCode(editor);
        MoveCursor(editor, delta);
        StoreAtCursor(editor, code);
      }
    }
  }
  DrawCell(editor, CursorCode(editor), editor.cursor_cell.column, editor.cursor_cell.row);
  // The heading is what the next press compares with. The flag is lowered so that each press has
  // to earn its corner again through TakeLineStyle.
  editor.last_direction = key;
  editor.line_style.line_flag = 0;
}

// ---- Cursor keys ----

bool CursorKey(Editor& editor, uint8_t scan) {
  // Returns true for every cursor key, even when the cursor is at the drawing's limit and cannot
  // move, so that HandleKey looks no further.
  const Cell cursor = editor.cursor_cell;
  switch (scan) {
    case key::kDown:
      if (cursor.row < kWindowLastRow) {
        SetRow(editor, cursor.row + 1);
      } else if (CanShiftUp(editor)) {
        // Two rows further than PageAtEdge's 3, because the cursor also steps onto a new cell:
        // with pages of 19 rows, the cell below row 23 comes to row 5. The other three landing
        // places follow the same way.
        SetRow(editor, 5);
        ShiftDrawingUp(editor);
      }
      return true;
    case key::kUp:
      if (cursor.row > kWindowFirstRow) {
        SetRow(editor, cursor.row - 1);
      } else if (CanShiftDown(editor)) {
        SetRow(editor, 19);
        ShiftDrawingDown(editor);
      }
      return true;
    case key::kRight:
      if (cursor.column < kWindowLastColumn) {
        SetColumn(editor, cursor.column + 1);
      } else if (CanShiftLeft(editor)) {
        SetColumn(editor, 7);
        ShiftDrawingLeft(editor);
      }
      return true;
    case key::kLeft:
      if (cursor.column > kWindowFirstColumn) {
        SetColumn(editor, cursor.column - 1);
      } else if (CanShiftRight(editor)) {
        SetColumn(editor, 31);
        ShiftDrawingRight(editor);
      }
      return true;
    default:
      return false;
  }
}

// ---- The remaining keys ----

void PaletteDown(Editor& editor) {
  // From the bottom entry it goes on to the top of the next column, which needs the whole column
  // drawn again. At the last entry of the last column nothing happens.
  PaletteCursor& palette = editor.palette_cursor;
  if (palette.row < kLastPaletteRow) {
    ++palette.row;
  } else if (palette.column < kLastPaletteColumn) {
    ++palette.column;
    DrawPaletteColumn(editor);
    palette.row = 0;
  }
}

// The mirror of PaletteDown: from row 0 to row 20 of the column before, stopping at the first
// entry.
void PaletteUp(Editor& editor) {
  PaletteCursor& palette = editor.palette_cursor;
  if (palette.row > 0) {
    --palette.row;
  } else if (palette.column > 0) {
    --palette.column;
    DrawPaletteColumn(editor);
    palette.row = kLastPaletteRow;
  }
}

// Without a mark the key is ignored, since these commands take the mark as one corner of their
// rectangle.
Outcome AreaCommandIfMarked(Editor& editor, CellCommand command) {
  return MarkIsSet(editor) ? FromCommand(RunCellCommand(editor, command)) : kContinue;
}

Outcome OtherKey(Editor& editor, KeyText key, uint8_t shift_state) {
  // Space, the function keys, the cursor keys and characters 33 to 127 have been dealt with by
  // HandleKey and do not arrive here.
  const int palette_column = editor.palette_cursor.column;
  const GlyphCode selected = editor.palette_cursor.SelectedCode();
  if (key.IsCharacter()) {
    switch (key.Char()) {
      case key::kEnter:
        // The stored glyph is not drawn here; the next pass reads it as its cursor code.
        if ((shift_state & shift::kCtrl) == 0) {
          StoreAtCursor(editor, selected);
          DrawPaletteEntry(editor, selected, editor.palette_cursor.row);
        }
        return kContinue;
      case key::kTab:
        // Wraps from column 3 to column 0 and keeps the palette row.
        editor.palette_cursor.column = static_cast<int16_t>((palette_column + 1) % 4);
        DrawPaletteColumn(editor);
        return kContinue;
      case key::CtrlLetter('B'): return Leave(Resume::BitmapTop);
      case key::CtrlLetter('C'): return AreaCommandIfMarked(editor, CellCommand::CopyArea);
      case key::CtrlLetter('S'): return AreaCommandIfMarked(editor, CellCommand::CutArea);
      // Pasting needs no mark, as it works from the buffer and the cursor.
      case key::CtrlLetter('P'): return FromCommand(RunCellCommand(editor, CellCommand::PasteArea));
      case key::CtrlLetter('X'): return FromCommand(RunCellCommand(editor, CellCommand::TransferPads));
      case key::CtrlLetter('Z'): return FromCommand(RunCellCommand(editor, CellCommand::TogglePreview));
      case key::CtrlLetter('U'): return FromCommand(RunCellCommand(editor, CellCommand::UndoStep));
      case key::CtrlLetter('Y'): return FromCommand(RunCellCommand(editor, CellCommand::RedoStep));
      case key::kBackspace:
        // Moves without erasing, and stops at column 2 without paging.
        if (editor.cursor_cell.column > 2) SetColumn(editor, editor.cursor_cell.column - 1);
        return kContinue;
      default: return kContinue;
    }
  }
  if (!key.IsExtended()) return kContinue;
  const uint8_t scan = key.Scan();
  switch (scan) {
    case key::kPgDn: PaletteDown(editor); return kContinue;
    case key::kPgUp: PaletteUp(editor); return kContinue;
    case key::kAltR:
      VariantAdvance(editor);
      // The palette shows every fourth code, and the counter reaches the three between: entry 148
      // gives 149, 150, 151 and then 148 itself.
      StoreAtCursor(editor, static_cast<GlyphCode>(selected + editor.variant_counter));
      return kContinue;
    case key::kAltW: VariantAdvance(editor); StoreAtCursor(editor, GroupVariant(editor, 132, 216, 392)); return kContinue;
    case key::kAltE: VariantAdvance(editor); StoreAtCursor(editor, GroupVariant(editor, 136, 220, 396)); return kContinue;
    case key::kAltT: VariantAdvance(editor); StoreAtCursor(editor, GroupVariant(editor, 140, 224, 400)); return kContinue;
    case key::kAltG:
      VariantAdvance(editor);
      if (palette_column == 0 || palette_column == 3) {
        // These columns have a single piece here, so the counter is reset and the next variant key
        // starts from 1.
        editor.variant_counter = 0;
        StoreAtCursor(editor, 131);
      } else {
        StoreAtCursor(editor, static_cast<GlyphCode>(228 + editor.variant_counter));
      }
      return kContinue;
    case key::kAltX: VariantAdvance(editor); StoreAtCursor(editor, GroupVariant(editor, 212, 212, 392)); return kContinue;
    // A store for one cell, apart from the area buffer, so the two kinds of copy do not overwrite
    // each other.
    case key::kAltC: editor.copied_cell = CursorCode(editor); return kContinue;
    case key::kAltP:
      StoreAtCursor(editor, editor.copied_cell);
      DrawCell(editor, editor.copied_cell, editor.cursor_cell.column, editor.cursor_cell.row);
      return kContinue;
    case key::kDel: return AreaCommandIfMarked(editor, CellCommand::EraseArea);
    // Home and End go to the inner edge columns, where keypad drawing pages, and not to the
    // window's outermost cells.
    case key::kHome: SetColumn(editor, 2); return kContinue;
    case key::kEnd: SetColumn(editor, 36); return kContinue;
    default:
      // Alt-1 to Alt-8 stand for drawings 0 to 7.
      if (scan >= key::kAlt1 && scan <= key::kAlt8) ShowDrawing(editor, scan - key::kAlt1);
      return kContinue;
  }
}

// Handles one key after the poll; the loop's steps in their order.
Outcome HandleKey(Editor& editor, KeyText key, uint8_t shift_state, GlyphCode cursor_code, GlyphCode selected) {
  if (key.IsExtended() && key.Scan() >= key::kF1 && key.Scan() <= key::kF10) {
    return FunctionKey(editor, key.Scan() - key::kF1 + 1);
  }
  if (key.IsScan(key::kAltF9)) return Leave(Resume::PcxExport);

  // The key starts a new blink cycle with the screen put right.
  editor.blink.blink_start = editor.machine.SecondsSinceMidnight();
  // Kept from before the key acts, so the repaint and the tests below use the cell where the key
  // was pressed.
  const Cell cursor = editor.cursor_cell;
  DrawCell(editor, cursor_code, cursor.column, cursor.row);
  DrawPaletteEntry(editor, selected, editor.palette_cursor.row);
  // Puts back the drawing's own cells under the two position markers that CommandLoop drew in row
  // 1 and column 1.
  DrawCell(editor, WindowCellCode(editor, cursor.column, 1), cursor.column, 1);
  DrawCell(editor, WindowCellCode(editor, 1, cursor.row), 1, cursor.row);

  if (key.Is(key::kSpace)) {
    // Read before the store overwrites it. Over text or an empty cell the cursor advances as in
    // typing; over a graphic glyph such as 148 it stays, so the space just erases.
    const GlyphCode previous = CursorCode(editor);
    StoreAtCursor(editor, 32);
    DrawCell(editor, 32, cursor.column, cursor.row);
    const bool text_before = previous == 0 || (previous >= 32 && previous <= 126);
    if (text_before && cursor.column < kWindowLastColumn) SetColumn(editor, cursor.column + 1);
    return kContinue;
  }
  // Has to come before the typed characters, or the digits 2, 4, 6 and 8 would be stored as text.
  if ((shift_state & shift::kRightShift) != 0) {
    KeypadDrawing(editor, key);
    return kContinue;
  }
  // Any key that gets this far breaks off a keypad line. A space returns earlier and leaves the
  // heading standing.
  editor.last_direction = KeyText::Character('0');

  if ((shift_state & shift::kCtrl) != 0) {
    // Other Ctrl letters fall through to OtherKey, as their codes lie below 33.
    if (key.Is(key::CtrlLetter('E'))) return FromCommand(RunCellCommand(editor, CellCommand::EraseGlyphDefinition));
    if (key.Is(key::CtrlLetter('M'))) {
      MarkCorner(editor);
      return kContinue;
    }
  }

  if (key.IsCharacter() && key.Char() >= 33 && key.Char() <= 127) {
    StoreAtCursor(editor, static_cast<GlyphCode>(key.Char()));
    DrawCell(editor, key.Char(), cursor.column, cursor.row);
    if (cursor.column < kWindowLastColumn) {
      // Typing past the last column pages on to the same landing column as the Right key. When the
      // view cannot move, the cursor stays and the next character replaces this one.
      SetColumn(editor, cursor.column + 1);
    } else if (CanShiftLeft(editor)) {
      SetColumn(editor, 7);
      ShiftDrawingLeft(editor);
    }
    return kContinue;
  }
  if (key.IsExtended() && CursorKey(editor, key.Scan())) return kContinue;
  return OtherKey(editor, key, shift_state);
}

// The next key and the shift state it came with: the rest of a click's route first (keys
// with no modifier held), then whatever the user does next, a pointer report becoming its
// route.
KeyText NextKey(Editor& editor, KeyRoute& route, uint8_t& shift_state) {
  Machine& machine = editor.machine;
  // A waiting route is used up before new input is read, so the keys of one click are not mixed
  // with later ones.
  if (route.Empty()) {
    const UserInput input = machine.ReadInput();
    if (!input.pointer) {
      shift_state = machine.ShiftState();
      return input.key;
    }
    route = CharacterModeRoute(editor, *input.pointer);
  }
  shift_state = machine.keyboard.LockState();
  return route.Next();
}

}  // namespace

Resume CommandLoop(Editor& editor) {
  Machine& machine = editor.machine;
  // Lives outside the passes because one click may need several keys, and each key takes a pass of
  // its own.
  KeyRoute route;
  for (;;) {
    // Each pass ends the command of the pass before in the undo history, and the pictures of
    // bitmap mode are gone.
    EndCommand(editor);
    editor.screen_history.Restart();
    KeepCursorInWindow(editor);
    const Cell cursor = editor.cursor_cell;
    // The markers exist on the screen only; the document keeps its own codes in these cells.
    DrawCell(editor, 9, cursor.column, 1);
    DrawCell(editor, 10, 1, cursor.row);

    // Taken after the cursor was clamped, and used for every blink of this pass and for
    // HandleKey's repaint.
    const GlyphCode cursor_code = CursorCode(editor);
    const GlyphCode selected = editor.palette_cursor.SelectedCode();
    KeyText key;
    uint8_t shift_state = 0;
    for (;;) {
      key = NextKey(editor, route, shift_state);
      editor.last_key = key;
      BlinkStep(editor, cursor, cursor_code, selected);
      if (!key.Empty()) break;
      // Waits with the time left to the next blink change, so that the loop does not spin while no
      // key comes and the blink still runs on time.
      machine.Idle(SecondsToBlinkChange(editor.blink, kCursorShownSeconds));
    }

    const Outcome outcome = HandleKey(editor, key, shift_state, cursor_code, selected);
    if (outcome.step == Step::Leave) return outcome.resume;
  }
}

}  // namespace korvidex
