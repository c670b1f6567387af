/*
 * Puts the whole editor state back to its start-up values, in place. RunStartup calls it once,
 * before the title screen is drawn; the questions that follow overwrite the drive letter, column
 * limit, set letters and settings. When a start-up handler asks the questions again, this does not
 * run a second time.
 */
#include "startup/initial_state.h"

#include <algorithm>
#include <span>

#include "editor/editor.h"

namespace korvidex {

namespace {

// A cell block with its header and blank rows.
void ResetCellBlock(CellBlock& block) {
  // The fill has to come first, as it would wipe the two header words.
  block.fill(0);
  block[0] = 16;
  block[1] = 8;
}

}  // namespace

void SetInitialState(Editor& editor) {
  // The large tables are cleared in place: they are far too big for temporaries.
  editor.main_glyphs.Clear();
  editor.document.Reset();
  editor.area_buffer.cells.fill(0);
  editor.cell_image_table.fill(0);
  editor.active_drawing = 0;
  editor.column_limit = kLargeColumnLimit;
  editor.view_origin = ViewOrigin{};
  editor.area_mark = AreaMark{};
  editor.area_extent = AreaExtent{};
  editor.user_set_load_failed = false;

  editor.settings = Settings{};
  // These letters, like the large column limit above, match what StartupQuestions chooses for
  // empty answers.
  editor.drive_letter = "A";
  editor.main_set_letter = "E";
  editor.user_set_letter = "E";

  editor.cursor_cell = Cell{18, 11};
  editor.saved_cursor_cell = Cell{18, 11};
  editor.palette_cursor = PaletteCursor{};
  editor.prompt_line.clear();
  editor.blink = BlinkState{};
  editor.last_key = KeyText{};
  editor.copied_cell = 0;
  editor.line_style = LineStyle{};
  editor.last_direction = KeyText{};
  editor.variant_counter = 0;
  editor.pad_target = 0;

  ResetCellBlock(editor.glyph_block);
  ResetCellBlock(editor.blank_cell_block);
  ResetCellBlock(editor.work_block_a);
  ResetCellBlock(editor.work_block_b);

  BitmapState& bitmap = editor.bitmap;
  bitmap.pixel_cursor = PixelPoint{};
  bitmap.mark_point = PixelPoint{};
  bitmap.saved_pixel_colour = 0;
  ResetCellBlock(bitmap.under_cursor_block);
  bitmap.top_tick_block.fill(0);
  bitmap.left_tick_block.fill(0);
  bitmap.cursor_image = CellBlock{16, 8, 0xC000, 0xC000, 0xC000, 0x3F3F, 0xC000, 0xC000, 0xC000, 0};
  bitmap.screen_snapshot.fill(0);
  // The snapshot starts with the 640 x 200 size of the graphics screen, followed by blank
  // contents.
  bitmap.screen_snapshot[0] = 640;
  bitmap.screen_snapshot[1] = 200;
  bitmap.circle_start_angle = 0;
  editor.select_box = SelectBox{};

  editor.document_history.Restart();
  editor.running_command = CommandKind::Step;
  editor.screen_history.Restart();
  RemoveHandler(editor);
}

}  // namespace korvidex
