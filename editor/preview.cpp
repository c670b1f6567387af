#include "editor/preview.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace korvidex {

namespace {

constexpr int kLeftX = 16;  // the dark pixel before each picture row
constexpr int kTopY = 16;   // drawing row r covers pixel rows 2 r + 16 and 2 r + 17
constexpr uint8_t kLit = 3;

// Both pixel rows of one drawing row, as an ImageBlock of 2 x ColumnLimit + 1 pixels from
// x = 16: the dark pixel, then the left and right pixel of each cell.
constexpr int kMostPixels = 2 * kLargeColumnLimit + 1;
constexpr int kMostRowBytes = (2 * kMostPixels + 7) / 8;
using PictureRows = std::array<uint8_t, 2 * kMostRowBytes>;
using PictureBlock = std::array<uint16_t, 2 + kMostRowBytes>;

void LightPixel(PictureRows& bytes, int row_start, int pixel) {
  bytes[static_cast<size_t>(row_start + pixel / 4)] |= static_cast<uint8_t>(kLit << (6 - 2 * (pixel % 4)));
}

}  // namespace

Quarters GlyphQuarters(const GlyphLookup& glyphs, int code) {
  if (!GlyphLookup::HasGlyph(code)) return Quarters{true, true, true, true};
  unsigned upper = 0;
  unsigned lower = 0;
  for (int row = 0; row < 4; ++row) upper |= glyphs.Row(code, row);
  for (int row = 4; row < kGlyphRows; ++row) lower |= glyphs.Row(code, row);
  return Quarters{(upper & 0x00FFU) != 0, (upper & 0xFF00U) != 0, (lower & 0x00FFU) != 0, (lower & 0xFF00U) != 0};
}

void DrawPreviewPicture(Editor& editor) {
  Screen& screen = editor.screen();
  const CellGrid& drawing = editor.document.Drawing(editor.active_drawing);
  const int column_limit = std::clamp(editor.column_limit, 1, kLargeColumnLimit);
  const int width_px = 2 * column_limit + 1;
  const int row_bytes = (2 * width_px + 7) / 8;
  const size_t block_words = 2 + static_cast<size_t>(row_bytes);  // two rows of row_bytes bytes
  PictureBlock block{};
  block[0] = static_cast<uint16_t>(2 * width_px);
  block[1] = 2;
  for (int row = 1; row <= kLastRow; ++row) {
    PictureRows bytes{};
    for (int column = 1; column <= column_limit; ++column) {
      const Quarters quarters = GlyphQuarters(editor.glyphs, drawing.At(row, column));
      if (quarters.upper_left) LightPixel(bytes, 0, 2 * column - 1);
      if (quarters.upper_right) LightPixel(bytes, 0, 2 * column);
      if (quarters.lower_left) LightPixel(bytes, row_bytes, 2 * column - 1);
      if (quarters.lower_right) LightPixel(bytes, row_bytes, 2 * column);
    }
    for (size_t word = 0; word + 2 < block_words; ++word) {
      block[2 + word] = static_cast<uint16_t>(bytes[2 * word] | (bytes[2 * word + 1] << 8));
    }
    ExpectDone(screen.PutImage(kLeftX, 2 * row + kTopY, std::span<const uint16_t>(block.data(), block_words),
                               PutMode::Replace));
  }
  // The picture ends with its last pixel as the graphics' last point, as plotting it pixel
  // by pixel would leave it.
  const int last_x = kLeftX + width_px - 1;
  const int last_y = 2 * kLastRow + kTopY + 1;
  screen.PlotPixel(last_x, last_y, screen.Pixel(last_x, last_y));
}

Resume DrawingPreview(Editor& editor) {
  editor.saved_cursor_cell = editor.cursor_cell;
  DrawPreviewPicture(editor);
  while (!editor.machine.WaitKey().Is(key::CtrlLetter('Z'))) {
  }
  editor.cursor_cell = editor.saved_cursor_cell;
  return Resume::Redraw;
}

}  // namespace korvidex
