#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/glyph_sets.h"
#include "core/zeroed_table.h"

namespace korvidex {

inline constexpr int kDrawingRows = 81;     // rows 0..80
inline constexpr int kDrawingColumns = 132;  // columns 0..131
inline constexpr int kDrawingWords = kDrawingRows * kDrawingColumns;  // 10692
inline constexpr int kDrawingCount = 8;
inline constexpr int kLargeColumnLimit = 131;
inline constexpr int kSmallColumnLimit = 99;
inline constexpr int kLastRow = 80;

// A grid of cells stored column by column (the row index varies fastest), the layout that
// drawing files are images of. The area buffer has the same shape.
struct CellGrid {
  std::array<GlyphCode, kDrawingWords> cells{};

  GlyphCode& At(int row, int column) { return cells[row + kDrawingRows * column]; }
  GlyphCode At(int row, int column) const { return cells[row + kDrawingRows * column]; }
};

// The eight drawings, on the heap: the drawings that are never written take no memory.
struct DrawingStore {
  ZeroedTable<CellGrid, kDrawingCount> drawings;

  GlyphCode& Cell(int drawing, int row, int column) { return drawings[drawing].At(row, column); }
  GlyphCode Cell(int drawing, int row, int column) const { return drawings[drawing].At(row, column); }
};

// Which part of the active drawing the window shows. Window cell (c, r), c 1..37, r 1..23,
// shows drawing cell (row + r, column + c).
struct ViewOrigin {
  int16_t column = 0;
  int16_t row = 0;
  friend bool operator==(const ViewOrigin&, const ViewOrigin&) = default;
};

inline constexpr int kWindowFirstColumn = 1, kWindowLastColumn = 37;
inline constexpr int kWindowFirstRow = 1, kWindowLastRow = 23;
inline constexpr int kLastRowOrigin = 57;
inline constexpr int LastColumnOrigin(int column_limit) { return column_limit == kSmallColumnLimit ? 62 : 93; }

}  // namespace korvidex
