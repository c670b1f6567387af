#include <array>
#include <cstdio>
#include <optional>
#include <span>

#include "bitmap/cursor_routines.h"
#include "glyphedit/object_geometry.h"
#include "glyphedit/object_operations.h"
#include "glyphedit/select_box.h"

namespace korvidex {

namespace {

constexpr int kCellSize = 8;
constexpr GlyphCode kBlankCode = 32;
constexpr int kBlockHeaderWords = 2;
constexpr int kCellBlockUsedWords = kBlockHeaderWords + kGlyphRows;

struct DrawingCell {
  int row;
  int column;
};

// The drawing cell under screen cell (column, row) in the current view, or nothing when
// the box reaches below the drawing's last row (the prompt line under the last page).
std::optional<DrawingCell> DrawingCellUnder(const Editor& editor, int column, int row) {
  const int drawing_row = editor.view_origin.row + row;
  const int drawing_column = editor.view_origin.column + column;
  if (drawing_row < 0 || drawing_row > kLastRow || drawing_column < 0 || drawing_column >= kDrawingColumns) {
    return std::nullopt;
  }
  return DrawingCell{drawing_row, drawing_column};
}

// The turn's slot for the block whose top-left corner is in screen cell (column, row).
std::span<uint16_t> BlockSlot(Editor& editor, int column, int row) {
  const size_t index = static_cast<size_t>(column + kCellImageColumns * row) * kCellImageWords;
  return std::span<uint16_t>(editor.cell_image_table).subspan(index, kCellImageWords);
}

bool IsEmpty(const GlyphImage& image) {
  for (const uint16_t row : image) {
    if (row != 0) return false;
  }
  return true;
}

// The first user code whose glyph is empty or equal to `image`; 0 when every glyph is in
// use by another picture.
int FindUserGlyph(const GlyphLookup& glyphs, const GlyphImage& image) {
  for (int code = kFirstUserCode; code <= kLastUserCode; ++code) {
    const GlyphImage glyph = glyphs.Image(code);
    if (IsEmpty(glyph) || glyph == image) return code;
  }
  return 0;
}

void ShowHighestInstalledCode(Editor& editor) {
  std::array<char, 8> text{};
  std::snprintf(text.data(), text.size(), "%4d", static_cast<int>(editor.document.HighestInstalledCode()));
  editor.screen().PrintAt(25, 37, text.data(), Newline::No);
}

}  // namespace

void TurnObject(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  BlankSelectFrame(editor);
  RestoreUnderSelectBox(editor);
  Screen& screen = editor.screen();
  const ObjectEdges object = CurrentObject(editor);
  const std::span<const uint16_t> blank(editor.blank_cell_block.data(), kCellBlockUsedWords);

  // Every block is kept and cleared before any is drawn turned, so a turned block may land
  // on a block that is still to be read.
  for (int block_top = object.top; block_top <= object.bottom; block_top += kCellSize) {
    for (int block_left = object.left; block_left <= object.right; block_left += kCellSize) {
      ExpectDone(screen.GetImage(block_left, block_top, block_left + kCellSize - 1, block_top + kCellSize - 1,
                                 BlockSlot(editor, block_left / kCellSize, block_top / kCellSize)));
      ExpectDone(screen.PutImage(block_left, block_top, blank, PutMode::Replace));
      if (const auto cell = DrawingCellUnder(editor, block_left / kCellSize, block_top / kCellSize)) {
        editor.document.SetCell(editor.active_drawing, cell->row, cell->column, kBlankCode);
      }
    }
  }
  // Pixel (u, v) of the object lands at (W - 1 - v, u). Only colours with the low bit set
  // are drawn, in the foreground colour; what falls off the screen is clipped.
  for (int block_top = object.top; block_top <= object.bottom; block_top += kCellSize) {
    for (int block_left = object.left; block_left <= object.right; block_left += kCellSize) {
      const std::span<const uint16_t> slot = BlockSlot(editor, block_left / kCellSize, block_top / kCellSize);
      for (int row = 0; row < kGlyphRows; ++row) {
        const uint16_t row_word = slot[static_cast<size_t>(kBlockHeaderWords + row)];
        for (int pixel = kCellSize - 1; pixel >= 0; --pixel) {
          if ((RowPixel(row_word, pixel) & 1) == 0) continue;
          screen.PlotPixel(object.right + object.top - (block_top + row), object.top + (block_left + pixel) - object.left);
        }
      }
    }
  }
  editor.cursor_cell = editor.saved_cursor_cell;
  SaveUnderSelectBox(editor);
  DrawSelectFrame(editor);
}

void InstallObject(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  BlankSelectFrame(editor);
  RestoreUnderSelectBox(editor);
  Screen& screen = editor.screen();
  const ObjectEdges object = CurrentObject(editor);
  std::span<uint16_t> cell_block(editor.work_block_a.data(), kCellBlockUsedWords);

  bool set_full = false;
  // Whole screen cells, aligned to the cell grid rather than to the box.
  for (int row = object.top / kCellSize; row <= object.bottom / kCellSize && !set_full; ++row) {
    for (int column = object.left / kCellSize; column <= object.right / kCellSize; ++column) {
      ExpectDone(screen.GetImage(kCellSize * column, kCellSize * row, kCellSize * column + kCellSize - 1,
                                 kCellSize * row + kCellSize - 1, cell_block));
      GlyphImage image{};
      for (int glyph_row = 0; glyph_row < kGlyphRows; ++glyph_row) {
        image[static_cast<size_t>(glyph_row)] = cell_block[static_cast<size_t>(kBlockHeaderWords + glyph_row)];
      }
      const std::optional<DrawingCell> drawing_cell = DrawingCellUnder(editor, column, row);
      // A blank cell keeps its drawing cell; a cell below the drawing's last row stores no
      // glyph that no drawing cell could name.
      if (!IsEmpty(image) && drawing_cell) {
        const int code = FindUserGlyph(editor.glyphs, image);
        if (code == 0) {
          // Every user glyph holds another picture: this cell and the rest stay as they are.
          editor.machine.Beep();
          set_full = true;
          break;
        }
        Document& document = editor.document;
        if (code > document.HighestInstalledCode()) document.SetHighestInstalledCode(static_cast<int16_t>(code));
        document.SetCell(editor.active_drawing, drawing_cell->row, drawing_cell->column, static_cast<GlyphCode>(code));
        // An equal glyph stays as it is: only a new one is stored.
        if (editor.glyphs.Image(code) != image) document.SetUserGlyph(code, image);
      }
      ShowHighestInstalledCode(editor);
    }
  }
  ShowModeLabel(editor, "10ex");
  DrawSelectFrame(editor);
  editor.cursor_cell = editor.saved_cursor_cell;
}

}  // namespace korvidex
