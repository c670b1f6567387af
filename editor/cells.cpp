#include "editor/cells.h"

#include <algorithm>
#include <cassert>
#include <array>
#include <cstdint>
#include <span>

namespace korvidex {

namespace {

constexpr int kPaletteX = 311;
constexpr int kLastScreenColumn = 39;
constexpr int kLastScreenRow = 24;
constexpr int kCellBlockUsedWords = 2 + kGlyphRows;

// A code without a glyph shows this checkerboard of foreground and background pixels. It is
// built here, not taken from a glyph set, so that it looks the same whatever the character
// files hold and a damaged drawing file is plain to see.
constexpr std::array<uint16_t, kCellBlockUsedWords> kBadCellBlock{
    16, 8, 0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333, 0xCCCC, 0x3333};

std::span<const uint16_t> CellSpan(const CellBlock& block) {
  return std::span<const uint16_t>(block.data(), kCellBlockUsedWords);
}

// Fills the glyph drawing block with a main-set or user-set glyph and returns it.
std::span<const uint16_t> LoadGlyphBlock(Editor& editor, int code) {
  const uint16_t* rows = editor.glyphs.CellPicture(code);
  std::copy(rows, rows + kGlyphRows, editor.glyph_block.begin() + 2);
  return CellSpan(editor.glyph_block);
}

bool IsBlank(int code) { return code == 0 || code == 32; }

// Puts one cell picture. Cell drawing clips by whole cells: a cell off the 40 x 25 grid is
// refused by the screen and simply not drawn, and a cell on it never is.
void PutCell(Screen& screen, int column, int row, std::span<const uint16_t> block) {
  [[maybe_unused]] const ImageResult put = screen.PutImage(8 * column, 8 * row, block, PutMode::Replace);
  assert(put == ImageResult::Done || column < 0 || column > kLastScreenColumn || row < 0 || row > kLastScreenRow);
}

}  // namespace

CellRows BadCellRows() { return CellRows{kBadCellBlock.data() + 2, 1}; }

void DrawCellRun(Editor& editor, std::span<const CellRows> cells, int column, int row) {
  // A run off the screen (or a screen in the other mode) is drawn cell by cell, so that each
  // cell is refused or put exactly as on its own.
  if (editor.screen().PutCellRow(8 * column, 8 * row, cells) == ImageResult::Done) return;
  for (size_t i = 0; i < cells.size(); ++i) {
    CellBlock& block = editor.glyph_block;
    for (int glyph_row = 0; glyph_row < kGlyphRows; ++glyph_row) {
      block[2 + glyph_row] = cells[i].first[cells[i].step * glyph_row];
    }
    PutCell(editor.screen(), column + static_cast<int>(i), row, CellSpan(block));
  }
}

void DrawCell(Editor& editor, int code, int column, int row) {
  if (editor.screen().Mode() == ScreenMode::Graphics320) {
    const CellRows cell = CellRowsFor(editor, code);
    DrawCellRun(editor, std::span<const CellRows>(&cell, 1), column, row);
    return;
  }
  std::span<const uint16_t> block;
  if (IsBlank(code)) {
    block = CellSpan(editor.blank_cell_block);
  } else if (!GlyphLookup::HasGlyph(code)) {
    block = kBadCellBlock;
  } else {
    block = LoadGlyphBlock(editor, code);
  }
  PutCell(editor.screen(), column, row, block);
}

void DrawPaletteEntry(Editor& editor, int code, int palette_row) {
  if (code == 0) code = 32;
  // The palette always shows main-set pictures, the blank among them.
  const std::span<const uint16_t> block =
      code > 0 && code < kGlyphsPerSet ? LoadGlyphBlock(editor, code) : std::span<const uint16_t>(kBadCellBlock);
  ExpectDone(editor.screen().PutImage(kPaletteX, 9 * palette_row + 1, block, PutMode::Replace));
}

void DrawPaletteColumn(Editor& editor) {
  const int first = 128 + 84 * editor.palette_cursor.column;
  for (int row = 0; row <= 20; ++row) DrawPaletteEntry(editor, first + 4 * row, row);
}

void DrawGlyphText(Editor& editor, std::string_view text, int column, int row) {
  if (editor.screen().Mode() == ScreenMode::Graphics320 && column >= 0) {
    std::array<CellRows, kLastScreenColumn + 1> cells;  // filled before use
    const size_t count = std::min(text.size(), static_cast<size_t>(std::max(kLastScreenColumn + 1 - column, 0)));
    for (size_t i = 0; i < count; ++i) cells[i] = CellRowsFor(editor, static_cast<unsigned char>(text[i]));
    DrawCellRun(editor, std::span<const CellRows>(cells.data(), count), column, row);
    return;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    const int cell_column = column + static_cast<int>(i);
    if (cell_column > kLastScreenColumn) break;
    const int ch = static_cast<unsigned char>(text[i]);
    const std::span<const uint16_t> block = IsBlank(ch) ? CellSpan(editor.blank_cell_block) : LoadGlyphBlock(editor, ch);
    PutCell(editor.screen(), cell_column, row, block);
  }
}

void DrawPromptLine(Editor& editor) { DrawGlyphText(editor, editor.prompt_line, 0, 24); }

void ApplyMonitorColours(Editor& editor, ScreenMode mode) {
  ApplyMonitorColours(editor.screen(), editor.settings.monitor_type, mode);
}

void ApplyMonitorColours(Screen& screen, std::string_view monitor_type, ScreenMode mode) {
  if (monitor_type != "C") return;
  screen.SetPalette(0, 1);
  screen.SetPalette(mode == ScreenMode::Graphics320 ? 3 : 1, 15);
}

}  // namespace korvidex
