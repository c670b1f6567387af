#pragma once

#include <span>
#include <string_view>

#include "core/screen.h"
#include "editor/editor.h"

namespace korvidex {

// Cell drawing on the 320 x 200 editor screen; cells counted from 0.

// The marker that a code without a glyph shows.
CellRows BadCellRows();
// Where the picture of a cell showing `code` is, as DrawCell draws it: 0 and 32 blank without
// looking at the sets, a code without a glyph the bad-cell marker. Inline, as a full redraw
// asks for a thousand of them.
inline CellRows CellRowsFor(const Editor& editor, int code) {
  if (code == 0 || code == 32) return CellRows{editor.blank_cell_block.data() + 2, 1};
  if (!GlyphLookup::HasGlyph(code)) return BadCellRows();
  return CellRows{editor.glyphs.CellPicture(code), 1};
}
// Cells side by side from (column, row), each as DrawCell would draw it on its own; the
// editor's rows of cells are drawn this way.
void DrawCellRun(Editor& editor, std::span<const CellRows> cells, int column, int row);
// One glyph into one cell: 0 and 32 blank without looking at the sets; a code without a
// glyph (outside 0..8191) shows the bad-cell marker. Never fails.
void DrawCell(Editor& editor, int code, int column, int row);
// A main-set glyph at palette row 0..20 (pixel x 311, y 9 row + 1); code 0 is taken as 32.
void DrawPaletteEntry(Editor& editor, int code, int palette_row);
// The 21 entries of the current palette column.
void DrawPaletteColumn(Editor& editor);
// Text as main-set glyphs from (column, row); characters beyond column 39 are not drawn.
void DrawGlyphText(Editor& editor, std::string_view text, int column, int row);
// `prompt_line` as glyph text at row 24 from column 0.
void DrawPromptLine(Editor& editor);
// Blue background and bright white foreground for a colour monitor; nothing otherwise.
void ApplyMonitorColours(Editor& editor, ScreenMode mode);
// The same for a screen in `mode` and a monitor type ("C" for a colour monitor).
void ApplyMonitorColours(Screen& screen, std::string_view monitor_type, ScreenMode mode);

}  // namespace korvidex
